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
