-- Customers (cv.mdb). A new row relies on the defaults: Bal 0, yes/no columns No, texts Null.
-- The *Find columns are search copies: BPcFind is BPc without blanks, BTelFind and BMobFind
-- the digits of BTel and BMob.
CREATE TABLE Customers (
  CustomersNo COUNTER PRIMARY KEY,
  CuRef TEXT(10),
  CustomerRef TEXT(10),
  AcType TEXT(1),
  AcCustRef TEXT(10),
  AcNomCode TEXT(6),
  Account YESNO,
  OnHold YESNO,
  CreditLimit TEXT(20),
  Bal DOUBLE DEFAULT 0,
  PymType LONG DEFAULT 0,
  VATCode TEXT(10),
  PrBand TEXT(1),
  PriceBand TEXT(1),
  UseWB YESNO,
  PremiseLic TEXT(20),
  Msg TEXT(100),
  TxfrID TEXT(30),
  LastSO LONG DEFAULT 0,
  Created TEXT(20),
  Upd TEXT(20),
  BContact TEXT(50),
  BName TEXT(50),
  BAdr TEXT(255),
  BAdr1 TEXT(60),
  BAdr2 TEXT(60),
  BAdr3 TEXT(60),
  BPc TEXT(10),
  BPcFind TEXT(10),
  BTel TEXT(20),
  BTelFind TEXT(20),
  BMob TEXT(20),
  BMobFind TEXT(20),
  BFax TEXT(20),
  BEmail TEXT(60),
  BA2Z TEXT(50),
  BDist DOUBLE DEFAULT 0,
  BNotes TEXT(255),
  DiffDel YESNO,
  DDAdr YESNO,
  DContact TEXT(50),
  DName TEXT(50),
  DAdr TEXT(255),
  DAdr1 TEXT(60),
  DAdr2 TEXT(60),
  DAdr3 TEXT(60),
  DPc TEXT(10),
  DTel TEXT(20),
  DMob TEXT(20),
  DFax TEXT(20),
  DEmail TEXT(60),
  DA2Z TEXT(50),
  DDist DOUBLE DEFAULT 0,
  SmLorry YESNO
);
CREATE INDEX CustomersCuRef ON Customers (CuRef);
CREATE INDEX CustomersCustomerRef ON Customers (CustomerRef);
CREATE INDEX CustomersBPcFind ON Customers (BPcFind);
CREATE INDEX CustomersBTelFind ON Customers (BTelFind);

-- Suppliers (cv.mdb): the partners of weighbridge tickets of partner type "S". PcFind is Pc
-- without blanks, TelFind and MobFind the digits of Tel and Mob (search copies). Bal is the
-- turnover to date, added to by the weighbridge ticket save only.
CREATE TABLE Suppliers (
  SupplierNo COUNTER PRIMARY KEY,
  SupplierRef TEXT(10),
  Contact TEXT(50),
  Name TEXT(50),
  Adr TEXT(255),
  Pc TEXT(10),
  PcFind TEXT(10),
  Tel TEXT(20),
  TelFind TEXT(20),
  Fax TEXT(20),
  Mob TEXT(20),
  MobFind TEXT(20),
  CreditLimit DOUBLE DEFAULT 0,
  Bal DOUBLE DEFAULT 0,
  Msg TEXT(255),
  TxfrID TEXT(30),
  PrBand TEXT(1),
  Created TEXT(20),
  Upd TEXT(20)
);
CREATE INDEX SuppliersSupplierRef ON Suppliers (SupplierRef);
