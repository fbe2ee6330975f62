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

-- Weighbridge tickets, one row per load weighed: goods in ("I") or out ("O"), a customer ("C")
-- or supplier ("S") partner, units "K" (kg) or "Y" (cubic yards; NetWeight then holds the
-- volume). TChrg, DChrg and VATAmt are the charges the partner's balance was moved by.
-- LWAudit and TWAudit point at the WAudit rows of the first and second weight (0 for none).
-- InvNo, ItemNo and InvDate are written by invoicing; InvNo below 1 means not invoiced.
CREATE TABLE Tipping (
  ID COUNTER PRIMARY KEY,
  [Date] TEXT(10),
  Created TEXT(20),
  Updated TEXT(20),
  InOut TEXT(1),
  PType TEXT(1),
  PartnerRef TEXT(10),
  PartnerDtl TEXT(255),
  PremiseLicNo TEXT(20),
  PremisePC TEXT(10),
  RegNo TEXT(20),
  RegFind TEXT(20),
  CarrierRef TEXT(30),
  CarrierDtl TEXT(255),
  ConsignmentNo TEXT(30),
  SM TEXT(1),
  Location TEXT(100),
  Comments TEXT(255),
  MatCode TEXT(10),
  MatDesc TEXT(255),
  Haz TEXT(1),
  Hazards TEXT(100),
  PhysicalForm TEXT(100),
  Disposal TEXT(20),
  Units TEXT(1),
  [1stWeight] DOUBLE DEFAULT 0,
  [2ndWeight] DOUBLE DEFAULT 0,
  NetWeight DOUBLE DEFAULT 0,
  ChargeRef TEXT(20),
  ChargeDesc TEXT(255),
  TChrg DOUBLE DEFAULT 0,
  DocDesc TEXT(100),
  DChrg DOUBLE DEFAULT 0,
  VATAmt DOUBLE DEFAULT 0,
  Total DOUBLE DEFAULT 0,
  DisposalSite TEXT(100),
  SiteLicense TEXT(50),
  CompLink LONG DEFAULT 1,
  LWAudit LONG DEFAULT 0,
  TWAudit LONG DEFAULT 0,
  InvNo LONG DEFAULT 0,
  ItemNo SHORT DEFAULT 0,
  InvDate TEXT(10)
);
CREATE INDEX TippingPartnerRef ON Tipping (PartnerRef);

-- Every weight keyed in on a ticket: type "M" by hand ("A" would be an automatic reading).
CREATE TABLE WAudit (
  ID COUNTER PRIMARY KEY,
  [DateTime] DATETIME,
  Type TEXT(1),
  Weight LONG DEFAULT 0,
  Ticket LONG DEFAULT 0
);

-- The values of the last ticket saved for each partner, lorry (registration without blanks)
-- and waste code, recalled into a new goods-in ticket. TR_ID is that ticket's number; Count
-- how many saves wrote the row.
CREATE TABLE Tip_History (
  TR_ID LONG DEFAULT 0,
  CustRef TEXT(10),
  LorryReg TEXT(20),
  EWCCode TEXT(10),
  SM TEXT(1),
  [1stWeight] DOUBLE DEFAULT 0,
  [2ndWeight] DOUBLE DEFAULT 0,
  CarrierRef TEXT(30),
  CarrierDtl TEXT(255),
  Supplier TEXT(1),
  PremiseLic TEXT(20),
  ProdPC TEXT(10),
  Consignment TEXT(30),
  Location TEXT(100),
  Hazards TEXT(100),
  PhysicalForm TEXT(100),
  Disposal TEXT(20),
  TipChrg TEXT(20),
  [Count] LONG DEFAULT 0
);
CREATE INDEX Tip_HistoryKey ON Tip_History (CustRef, LorryReg, EWCCode);

-- The Environment Agency's hazard codes, delivered with the database; No gives the list order.
CREATE TABLE EA_Hazard (
  [No] LONG PRIMARY KEY,
  Code TEXT(10),
  Description TEXT(255)
);

-- The Environment Agency's physical forms and modes of disposal (recovery R, disposal D),
-- delivered with the database: the ticket screen offers them for a ticket's waste.
CREATE TABLE EA_Physical (
  Code TEXT(10),
  Description TEXT(100)
);
CREATE TABLE EA_ModeOfDisposal (
  Code TEXT(20),
  Description TEXT(255)
);

-- What a weighbridge entry (an order of type "W") records beyond its order row: the vehicle
-- weighed and the operator who brought it in, one row per entry.
CREATE TABLE SO_WBEntry (
  SoNo LONG PRIMARY KEY,
  VReg TEXT(20),
  Operator TEXT(50)
);
