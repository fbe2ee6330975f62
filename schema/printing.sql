-- Document printing (cv.mdb): the merge-field catalogue. One row per value a text template can
-- show: a marker names it by Ref, the ticket data holds it in the column DataField. Rebuilt from
-- the live tables by the developer menu's "Rebuild MM_Fields"; readers take the rows whose
-- DispOrd is above 0, in DispOrd order.
CREATE TABLE MM_Fields (
  [Field] SHORT DEFAULT 0,
  Ref TEXT(64),
  Description TEXT(255),
  TableName TEXT(50),
  FieldName TEXT(64),
  DataField TEXT(64),
  [Type] TEXT(20),
  Width LONG DEFAULT 0,
  DispOrd SHORT DEFAULT 0,
  DefW LONG DEFAULT 0,
  DefFmt TEXT(20)
);
CREATE INDEX MM_FieldsDispOrd ON MM_Fields (DispOrd);

-- Document printing (cv.mdb): the printer drivers the Template Editor writes a template's
-- printer block from. S_Name and F_Name are the printer's short and full names; ESCCodes holds
-- up to ten ";"-separated byte lists (reset, form feed, 6 lines per inch, 10 characters per
-- inch, condensed on, off, bold on, off, double width on, off), an empty one where the printer
-- has no such code.
CREATE TABLE DOS_Prn (
  ID COUNTER PRIMARY KEY,
  S_Name TEXT(50),
  F_Name TEXT(100),
  ESCCodes TEXT(255)
);
