-- Application shell: station register, thoughts for the day, users and rights, company
-- details, VAT codes and payment types (cv.mdb).

-- One row per station running the program on this company.
CREATE TABLE Connections (
  StnID TEXT(50)
);
CREATE INDEX ConnectionsStnID ON Connections (StnID);

-- Thoughts for the day, read only.
CREATE TABLE TFTD (
  ID LONG PRIMARY KEY,
  F1 TEXT(255)
);

-- Users: rows with ID above 9 hold one scrambled "login~password~rights" text each.
CREATE TABLE Sec (
  ID COUNTER PRIMARY KEY,
  A MEMO
);

-- What a rights string can grant: position A in the string, name B, menu control M,
-- toolbar caption K, hidden flag H.
CREATE TABLE Modules (
  A SHORT DEFAULT 0,
  B TEXT(100),
  M TEXT(100),
  K TEXT(100),
  H YESNO
);
CREATE INDEX ModulesA ON Modules (A);

-- The company row. Invoice reports join on CompLink.
CREATE TABLE Comp (
  Company TEXT(100),
  ShortName TEXT(50),
  Address1 TEXT(60),
  Address2 TEXT(60),
  Address3 TEXT(60),
  Address4 TEXT(60),
  PostCode TEXT(10),
  [1LineAddr] TEXT(255),
  Notes1 TEXT(80),
  Notes2 TEXT(80),
  Notes3 TEXT(80),
  Telephone TEXT(20),
  Fax TEXT(20),
  Mobile TEXT(20),
  CoRegNo TEXT(20),
  VATRegNo TEXT(20),
  DelBottomLine TEXT(255),
  DelTerms MEMO,
  ColBottomLine TEXT(255),
  ColTerms MEMO,
  InvFooter TEXT(250),
  WTxfrID TEXT(20),
  WMgmtPermit TEXT(20),
  CompLink SHORT DEFAULT 1
);

-- The ten VAT codes T0 to T9, listed in VATNo order; rates in percent.
CREATE TABLE VAT (
  VATNo LONG PRIMARY KEY,
  VATCode TEXT(10),
  VATRate DOUBLE DEFAULT 0
);

-- The ten payment types, numbered 1 to 10; orders and customers store PmtTypesNo.
CREATE TABLE PmtTypes (
  PmtTypesNo LONG PRIMARY KEY,
  [Desc] TEXT(50),
  CompLink SHORT DEFAULT 0
);
