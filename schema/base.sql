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

-- The Environment Agency's hazard codes (the hazard picker of the weighbridge ticket).
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (1, 'H1', 'Explosive');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (2, 'H2', 'Oxidising');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (3, 'H3-A', 'Highly flammable');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (4, 'H3-B', 'Flammable');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (5, 'H4', 'Irritant');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (6, 'H5', 'Harmful');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (7, 'H6', 'Toxic');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (8, 'H7', 'Carcinogenic');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (9, 'H8', 'Corrosive');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (10, 'H9', 'Infectious');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (11, 'H10', 'Toxic for reproduction');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (12, 'H11', 'Mutagenic');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (13, 'H12', 'Releases toxic or very toxic gases in contact with water, air or an acid');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (14, 'H13', 'Capable of yielding another hazardous substance after disposal');
INSERT INTO EA_Hazard ([No], Code, Description) VALUES (15, 'H14', 'Ecotoxic');

-- The Environment Agency's physical forms and modes of disposal (the weighbridge ticket).
INSERT INTO EA_Physical (Code, Description) VALUES ('1', 'Solid');
INSERT INTO EA_Physical (Code, Description) VALUES ('2', 'Liquid');
INSERT INTO EA_Physical (Code, Description) VALUES ('3', 'Sludge');
INSERT INTO EA_Physical (Code, Description) VALUES ('4', 'Powder');
INSERT INTO EA_Physical (Code, Description) VALUES ('5', 'Gas');
INSERT INTO EA_Physical (Code, Description) VALUES ('6', 'Mixed');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('D1', 'Deposit into or on to land (landfill)');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('D5', 'Specially engineered landfill');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('D9', 'Physico-chemical treatment');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('D10', 'Incineration on land');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('D13', 'Blending or mixing before disposal');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('D14', 'Repackaging before disposal');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('D15', 'Storage pending disposal');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('R1', 'Use principally as a fuel');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('R3', 'Recycling of organic substances');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('R4', 'Recycling of metals');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('R5', 'Recycling of other inorganic materials');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('R10', 'Land treatment for agricultural or ecological benefit');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('R12', 'Exchange of wastes for recovery');
INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('R13', 'Storage pending recovery');

-- Printer drivers of the Template Editor: the common dot-matrix command sets.
INSERT INTO DOS_Prn (ID, S_Name, F_Name, ESCCodes) VALUES (1, 'EPSON', 'Epson ESC/P (FX, LX, LQ)', '27,64;12;27,50;27,80;15;18;27,69;27,70;27,87,1;27,87,0');
INSERT INTO DOS_Prn (ID, S_Name, F_Name, ESCCodes) VALUES (2, 'IBMPRO', 'IBM Proprinter', ';12;27,50;18;15;18;27,69;27,70;27,87,1;27,87,0');
INSERT INTO DOS_Prn (ID, S_Name, F_Name, ESCCodes) VALUES (3, 'TEXT', 'Plain Text (no codes)', ';12;;;;;;;;');
