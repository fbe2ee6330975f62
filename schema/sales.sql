-- Sales orders (cv.mdb): one So row per ticket, its price lines (SOItems), waste lines
-- (So_Waste), the delivery addresses used per customer (PrevAddr) and the typed address
-- texts offered again by the order forms (AddrHist).

-- Active: the ticket number while live, minus it once the skip is back, 0 on a cleared row.
-- Dates are text "dd/MM/yyyy"; Created and Updated are date-time values.
-- Stored as SO, SOItems and SO_Waste (queries name them in any case): the merge-field
-- catalogue takes the order tables by these exact names.
CREATE TABLE SO (
  SoNo COUNTER PRIMARY KEY,
  Ty TEXT(1),
  [Date] TEXT(10),
  Active LONG DEFAULT 0,
  Cleared TEXT(1),
  Created DATETIME,
  Updated DATETIME,
  CuRef TEXT(10),
  BContact TEXT(50),
  BName TEXT(50),
  BAdr TEXT(255),
  BPc TEXT(10),
  BPcFind TEXT(10),
  BA2Z TEXT(50),
  BDist DOUBLE DEFAULT 0,
  BTel TEXT(20),
  BTelFind TEXT(20),
  BFax TEXT(20),
  BMob TEXT(20),
  BMobFind TEXT(20),
  BEmail TEXT(60),
  PrBand TEXT(1),
  DDAdr YESNO,
  DContact TEXT(50),
  DName TEXT(50),
  DAdr TEXT(255),
  DPc TEXT(10),
  DA2Z TEXT(50),
  DDist DOUBLE DEFAULT 0,
  DTel TEXT(20),
  DFax TEXT(20),
  DMob TEXT(20),
  DEmail TEXT(60),
  DNotes TEXT(225),
  CNotes TEXT(255),
  Exch LONG DEFAULT 0,
  ExcSkipType TEXT(50),
  TypesNo LONG DEFAULT 0,
  SkipSNo TEXT(20),
  DisposalSite TEXT(100),
  LicenseNo TEXT(50),
  OnRoad YESNO,
  OnRdPermit TEXT(15),
  SmLorry YESNO,
  DDate TEXT(10),
  DTime TEXT(15),
  DLorry LONG DEFAULT 0,
  [CDate] TEXT(10),
  CTime TEXT(15),
  CLorry LONG DEFAULT 0,
  ColReq LONG DEFAULT 0,
  TWRef TEXT(20),
  TWDesc TEXT(50),
  TWt LONG DEFAULT 0,
  Lwt LONG DEFAULT 0,
  Status SHORT DEFAULT 0,
  PmtTypesNo LONG DEFAULT 0,
  Paid YESNO,
  PaidDate TEXT(10),
  PaidAmt DOUBLE DEFAULT 0,
  PmtStatus SHORT DEFAULT 0,
  Custom TEXT(15),
  InvNo LONG DEFAULT 0,
  InvDate TEXT(10),
  OldInvNo LONG DEFAULT 0,
  OldInvDate TEXT(10),
  SkipPr DOUBLE DEFAULT 0,
  CustomersNo LONG DEFAULT 0,
  CustRef TEXT(10),
  -- Follow-up and payment notes the diary pages show; nothing in the program writes them.
  C2BConfirmed YESNO,
  PhoneIn LONG,
  PaidText TEXT(50)
);
CREATE INDEX SoCuRef ON So (CuRef);
CREATE INDEX SoActive ON So (Active);
CREATE INDEX SoInvNo ON So (InvNo);
CREATE INDEX SoStatus ON So (Status);
CREATE INDEX SoTypesNo ON So (TypesNo);
CREATE INDEX SoCleared ON So (Cleared);
CREATE INDEX SoCustRef ON So (CustRef);
CREATE INDEX SoCreated ON So (Created);
-- The dates' values, not their texts: a period of orders by order, delivery or collection date
-- reads only that period's rows.
CREATE INDEX SoDate ON So (CDate([Date]));
CREATE INDEX SoDDate ON So (CDate(DDate));
CREATE INDEX SoCDate ON So (CDate([CDate]));
-- Despatch: the schedule reads these columns of every order; the index holds them all, so the
-- read never touches the wide order rows.
CREATE INDEX SoSchedule ON So (Status, DDate, [CDate], [Date], ColReq);
-- The exchanges among the orders not retired, read from the index alone: the drivers' day
-- list leaves out the collections an exchange makes, whatever the years behind it.
CREATE INDEX SoExch ON So (Exch, Active);
-- Orders not invoiced, by customer and ticket with the columns the listing shows: it reads
-- them in its order from the index alone, its first lines at once whatever the years behind.
CREATE INDEX SoNotInvoiced ON So (CuRef, SoNo, InvNo, DDate, TypesNo, Status, BAdr);
-- Partial indexes of the orders by the date they fall in for Batch Edit, the day they are due
-- (live orders) or were collected: a period's orders of either kind are found in them whatever the
-- years behind. An order with no such date falls back to its order date: the Undated ones. The
-- collected are most of the orders past the closed ones, so their status leads (a search by it
-- finds these, not SoSchedule's run of every collected order).
CREATE INDEX SoLive ON So (CDate(DDate)) WHERE Status <= 15;
CREATE INDEX SoLiveUndated ON So (CDate([Date])) WHERE Status <= 15 AND (DDate = '' Or DDate Is Null);
CREATE INDEX SoCollected ON So (Status, CDate([CDate])) WHERE Status = 25;
CREATE INDEX SoCollectedUndated ON So (Status, CDate([Date])) WHERE Status = 25 AND ([CDate] = '' Or [CDate] Is Null);

-- Price lines, at most four per order; Type is one of "123456789ADOS", or "F" on a
-- free-text order's one line, whose Description is the order's free text (up to 150), or "W"
-- on a weighbridge entry's tipping and document charges.
CREATE TABLE SOItems (
  id COUNTER PRIMARY KEY,
  SoNo LONG DEFAULT 0,
  ItemNo SHORT DEFAULT 0,
  [Type] TEXT(1),
  Description TEXT(150),
  Qty SHORT DEFAULT 0,
  Net DOUBLE DEFAULT 0,
  VATCd TEXT(10),
  VATRate DOUBLE DEFAULT 0,
  VATAmt DOUBLE DEFAULT 0
);
CREATE INDEX SOItemsSoNo ON SOItems (SoNo);

-- Waste lines, at most three per order, LineNo 1, 2, 3. Per stays Null on line 1 (the rest).
CREATE TABLE SO_Waste (
  SoNo LONG DEFAULT 0,
  LineNo SHORT DEFAULT 0,
  Code TEXT(10),
  [Desc] TEXT(255),
  Per DOUBLE,
  Wt LONG DEFAULT 0,
  Net DOUBLE DEFAULT 0,
  VATCd TEXT(10),
  VATRate DOUBLE DEFAULT 0,
  VATAmt DOUBLE DEFAULT 0
);
CREATE INDEX So_WasteSoNo ON So_Waste (SoNo);

-- Delivery addresses used in orders, per customer.
CREATE TABLE PrevAddr (
  CuRef TEXT(10),
  Contact TEXT(50),
  Company TEXT(50),
  AddressLn1 TEXT(60),
  AddressLn2 TEXT(60),
  AddressLn3 TEXT(60),
  PostCode TEXT(10),
  Telephone TEXT(20),
  Fax TEXT(20),
  Mobile TEXT(20)
);
CREATE INDEX PrevAddrCuRef ON PrevAddr (CuRef);

-- Typed address texts: Ln 2 for the second billing line, 3 for the town.
CREATE TABLE AddrHist (
  Ln SHORT DEFAULT 0,
  [Text] TEXT(100)
);

-- Field settings of the order forms, read only: Form is "frmBilling" or "frmBFreeTxt"; Control a
-- control name, "SST<n>" for tab n of the form's tabs or "Me" for the form's caption; Value the
-- caption or text, HelpText the field help, ToolTip the tooltip (each may be Null).
CREATE TABLE FS (
  Form TEXT(50),
  Control TEXT(50),
  [Value] TEXT(255),
  HelpText TEXT(255),
  ToolTip TEXT(255)
);
CREATE INDEX FSForm ON FS (Form);

-- The waste codes the order form offers on its waste lines.
CREATE TABLE WasteTxfr (
  EEC TEXT(10)
);

-- ---- Despatch: the diary work table's template ----
-- The structure of each station's diary work table DD_<station> of cv_misc.mdb, which the
-- schedule diary and skips-hired-out runs make as an empty copy of it; it holds no rows.
CREATE TABLE DiaryTmp (
  SkipType TEXT(50),
  [Day] LONG DEFAULT 0,
  DelCount LONG DEFAULT 0,
  DelCountNL LONG DEFAULT 0,
  ColCount LONG DEFAULT 0,
  ColCountNL LONG DEFAULT 0,
  ColCountOR LONG DEFAULT 0,
  ColCountORNL LONG DEFAULT 0,
  DelDetails MEMO,
  DelDetailsNL MEMO,
  ColDetails MEMO,
  ColDetailsNL MEMO,
  ColDetailsOR MEMO,
  ColDetailsORNL MEMO,
  RecNo LONG DEFAULT 0
);
