-- Rows every new cv.mdb is delivered with: the lorry row that stands for "no lorry", the
-- ten VAT codes and the ten payment types (the configuration dialog edits these rows but
-- never adds them). Payment type 4 is the one that makes a new customer an account customer.

-- The save lock's one row, free.
INSERT INTO [LOCK] (iD) VALUES ('');

INSERT INTO Lorries (LorriesNo, Reg, [In], [Name], OffRoad, CompLink) VALUES (1, '', '', '', False, 1);
INSERT INTO Lorries2 (LorriesNo, Reg, [In], [Name], OffRoad, CompLink) VALUES (1, '', '', '', False, 1);

-- UK codes: T0 zero-rated, T1 standard, T2 exempt, T4 sales to EC customers, T5 reduced,
-- T7 zero-rated EC purchases, T8 standard-rated EC purchases, T9 outside the scope of VAT.
INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (1, 'T0', 0);
INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (2, 'T1', 20);
INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (3, 'T2', 0);
INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (4, 'T3', 0);
INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (5, 'T4', 0);
INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (6, 'T5', 5);
INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (7, 'T6', 0);
INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (8, 'T7', 0);
INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (9, 'T8', 20);
INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (10, 'T9', 0);

INSERT INTO PmtTypes (PmtTypesNo, [Desc], CompLink) VALUES (1, 'Cash', 1);
INSERT INTO PmtTypes (PmtTypesNo, [Desc], CompLink) VALUES (2, 'Cheque', 1);
INSERT INTO PmtTypes (PmtTypesNo, [Desc], CompLink) VALUES (3, 'Card', 1);
INSERT INTO PmtTypes (PmtTypesNo, [Desc], CompLink) VALUES (4, 'Account', 1);
INSERT INTO PmtTypes (PmtTypesNo, [Desc], CompLink) VALUES (5, 'BACS', 1);
INSERT INTO PmtTypes (PmtTypesNo, [Desc], CompLink) VALUES (6, 'Direct Debit', 1);
INSERT INTO PmtTypes (PmtTypesNo, [Desc], CompLink) VALUES (7, 'Standing Order', 1);
INSERT INTO PmtTypes (PmtTypesNo, [Desc], CompLink) VALUES (8, 'Online', 1);
INSERT INTO PmtTypes (PmtTypesNo, [Desc], CompLink) VALUES (9, 'Other', 1);
INSERT INTO PmtTypes (PmtTypesNo, [Desc], CompLink) VALUES (10, 'Not Known', 1);
