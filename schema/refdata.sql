-- Reference data: skip types, lorries, tare weights, common products, the waste catalogue,
-- waste transfer stations, disposal sites and combo-box history (cv.mdb).

-- Skip types. Desc is the short name the order forms list; Cost, CostB and CostC are the
-- hire charges of price bands A, B and C; InYard + OnRoad + OffRoad = Stock after a recount.
CREATE TABLE Types (
  TypesNo COUNTER PRIMARY KEY,
  [Desc] TEXT(10),
  Description TEXT(50),
  Cost DOUBLE DEFAULT 0,
  CostB DOUBLE DEFAULT 0,
  CostC DOUBLE DEFAULT 0,
  InYard LONG DEFAULT 0,
  OnRoad LONG DEFAULT 0,
  OffRoad LONG DEFAULT 0,
  Stock LONG DEFAULT 0,
  UA DOUBLE DEFAULT 0,
  AcNomCode TEXT(6),
  DelCol TEXT(1),
  AddTipChrg TEXT(50),
  HirePrd SHORT DEFAULT 0,
  VATCode TEXT(10),
  TippChrgID LONG DEFAULT 0,
  TippChrgRef TEXT(50)
);
CREATE INDEX TypesDesc ON Types ([Desc]);

-- Lorries; row 1 (empty registration) stands for "no lorry".
CREATE TABLE Lorries (
  LorriesNo COUNTER PRIMARY KEY,
  Reg TEXT(20),
  [In] TEXT(10),
  [Name] TEXT(50),
  OffRoad YESNO,
  CompLink SHORT DEFAULT 0
);
CREATE INDEX LorriesReg ON Lorries (Reg);

-- The copy of Lorries that queries naming both lorries of an order join. Start-up and the
-- lorry form drop it and make it again with SELECT ... INTO, which gives the counter as a Long.
CREATE TABLE Lorries2 (
  LorriesNo LONG,
  Reg TEXT(20),
  [In] TEXT(10),
  [Name] TEXT(50),
  OffRoad YESNO,
  CompLink SHORT DEFAULT 0
);

-- Known empty weights of lorries, in kilograms.
CREATE TABLE TareWeights (
  ID COUNTER PRIMARY KEY,
  Ref TEXT(20),
  [Desc] TEXT(50),
  Lorry TEXT(20),
  Weight LONG DEFAULT 0
);

-- The ten common products, ID 0 to 9 (product codes 1 to 9 and A).
CREATE TABLE Prods (
  ID LONG PRIMARY KEY,
  [Desc] TEXT(50),
  Cost DOUBLE DEFAULT 0,
  VATCd TEXT(10)
);

-- The waste catalogue. WRef is the European Waste Catalogue code written without blanks
-- ("170101"), so a typed prefix narrows it; Haz is "Y" for a hazardous waste.
CREATE TABLE WasteList (
  ID LONG PRIMARY KEY,
  WRef TEXT(10),
  [Desc] TEXT(255),
  EEC YESNO,
  Haz TEXT(1),
  Notes1 TEXT(255),
  Notes2 TEXT(255),
  NoteID LONG DEFAULT 0
);
CREATE INDEX WasteListWRef ON WasteList (WRef);

-- Waste transfer stations.
CREATE TABLE WTS (
  ID COUNTER PRIMARY KEY,
  WTSTNRef TEXT(20),
  Description TEXT(100),
  PrBand TEXT(1),
  TxfrID TEXT(30)
);

-- Disposal sites (tips) with their licence numbers.
CREATE TABLE DisposalSites (
  ID COUNTER PRIMARY KEY,
  DisposalSite TEXT(100),
  LicenseNo TEXT(50)
);

-- Remembered combo-box values: cbo is "<form>.<combo box>", valu one value.
CREATE TABLE CBOHistory (
  cbo TEXT(100),
  valu TEXT(100)
);
CREATE INDEX CBOHistoryCbo ON CBOHistory (cbo);
