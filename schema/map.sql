-- The map database (its own file, named in corvane.ini Locations / Map File): the postcode grid,
-- the page geometry of the map books and the books on offer. Only the grid re-coding pass writes
-- to it; everything else reads.

-- One row per postcode. X and Y are metres east and north, stored with the per-postcode offset
-- once the grid has been encoded.
CREATE TABLE Grid (
  PC TEXT(10),
  X LONG DEFAULT 0,
  Y LONG DEFAULT 0
);
CREATE INDEX GridPC ON Grid (PC);

-- One row per horizontal strip of pages of one book area; pages run west to east from Pg0.
-- The strip is PgH squares of GridSz metres high, from Y0 northwards.
CREATE TABLE Pg (
  PgNo COUNTER PRIMARY KEY,
  X0 LONG DEFAULT 0,
  X1 LONG DEFAULT 0,
  Y0 LONG DEFAULT 0,
  PgW SHORT DEFAULT 0,
  PgH SHORT DEFAULT 0,
  GridSz SHORT DEFAULT 0,
  Pg0 LONG DEFAULT 0,
  Col1 SHORT DEFAULT 0,
  Area TEXT(10)
);

CREATE TABLE Books (
  ID COUNTER PRIMARY KEY,
  Pub TEXT(50),
  Area TEXT(10),
  Book TEXT(100)
);

-- A row here means Grid holds encoded points, so the re-coding pass never encodes them twice.
CREATE TABLE GridInfo (
  Encoded YESNO,
  EncodedOn TEXT(30)
);
