-- Weighbridge and tipping (cv.mdb).

-- Tipping tariffs: a document charge and, per price band A, B and C, round-up and
-- round-down thresholds, a weight increment (kg), a minimum charge and a rate per 1000 kg.
-- SAMCWt, SBMCWt and SCMCWt are carried but unused.
CREATE TABLE TippChrg (
  ID COUNTER PRIMARY KEY,
  Ref TEXT(20),
  EEC TEXT(10),
  [Desc] TEXT(255),
  Haz TEXT(1),
  VCd TEXT(10),
  VRate DOUBLE DEFAULT 0,
  DChrg DOUBLE DEFAULT 0,
  DVCd TEXT(10),
  DVRate DOUBLE DEFAULT 0,
  DDesc TEXT(100),
  SARoundD SHORT DEFAULT 0,
  SBRoundD SHORT DEFAULT 0,
  SCRoundD SHORT DEFAULT 0,
  SARoundU SHORT DEFAULT 0,
  SBRoundU SHORT DEFAULT 0,
  SCRoundU SHORT DEFAULT 0,
  SAMinChrg DOUBLE DEFAULT 0,
  SBMinChrg DOUBLE DEFAULT 0,
  SCMinChrg DOUBLE DEFAULT 0,
  SAWtIncr SHORT DEFAULT 0,
  SBWtIncr SHORT DEFAULT 0,
  SCWtIncr SHORT DEFAULT 0,
  SAProRata DOUBLE DEFAULT 0,
  SBProRata DOUBLE DEFAULT 0,
  SCProRata DOUBLE DEFAULT 0,
  SAMCWt LONG DEFAULT 0,
  SBMCWt LONG DEFAULT 0,
  SCMCWt LONG DEFAULT 0
);
