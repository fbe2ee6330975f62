-- Core services: the settings store and the system save lock (cv.mdb).

-- One row per setting: Stn is a station ID, "#Global" (company-wide) or "#" (the key's default).
-- Several rows may match one (Stn, Form); readers take the first.
CREATE TABLE Opts (
  Stn TEXT(50),
  Form TEXT(50),
  Opts TEXT(255)
);
CREATE INDEX OptsStnForm ON Opts (Stn, Form);

-- The save lock: only the first row counts; iD holds the saving station's ID, empty when free.
-- Every new company gets its one row (base.sql), so stations never race to add it.
CREATE TABLE [LOCK] (
  iD TEXT(50)
);
