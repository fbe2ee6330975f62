-- Invoices (cv.mdb): one Inv_Hdr row per invoice, numbered by its counter, and its
-- Inv_Items lines. A line taken off its invoice has InvoiceNumber negated.
CREATE TABLE Inv_Hdr (
  InvoiceNumber COUNTER PRIMARY KEY,
  InvoiceDate TEXT(10),
  Address1 TEXT(100),
  Address2 TEXT(100),
  Address3 TEXT(100),
  Address4 TEXT(100),
  Address5 TEXT(100),
  PostCode TEXT(10),
  ACRef TEXT(10),
  SageACRef TEXT(10),
  CompLink SHORT DEFAULT 0,
  Custom TEXT(100),
  SoNo LONG DEFAULT 0,
  Status SHORT DEFAULT 0,
  Printed YESNO,
  Exported YESNO,
  Paid YESNO,
  PaidDate TEXT(10)
);
CREATE INDEX Inv_HdrACRef ON Inv_Hdr (ACRef);
CREATE INDEX Inv_HdrPaid ON Inv_Hdr (Paid);
-- The invoice date's value, for date ranges and date order on the dd/MM/yyyy text.
CREATE INDEX Inv_HdrInvoiceDate ON Inv_Hdr (CDate(InvoiceDate));

-- Skip carries a price line's Description (as wide as SOItems.Description); Custom may carry
-- the custom label in front of the order's value, as the header's Custom does.
CREATE TABLE Inv_Items (
  InvoiceNumber LONG DEFAULT 0,
  ItemNo SHORT DEFAULT 0,
  [Date] TEXT(10),
  Skip TEXT(150),
  SoNo LONG DEFAULT 0,
  Address TEXT(255),
  Amount DOUBLE DEFAULT 0,
  VAT DOUBLE DEFAULT 0,
  Custom TEXT(100),
  AmtPaid DOUBLE DEFAULT 0,
  OldInvNo LONG DEFAULT 0,
  WriteOffBal YESNO
);
CREATE INDEX Inv_ItemsInvoiceNumber ON Inv_Items (InvoiceNumber);
CREATE INDEX Inv_ItemsSoNo ON Inv_Items (SoNo);
