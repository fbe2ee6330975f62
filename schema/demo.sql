-- The demonstration company: a small skip-hire firm with its reference lists and a few
-- customers, so a new user sees a working system. Names, addresses, telephone numbers
-- (the 01632 960 range is kept for fiction) and registration numbers are made up.

INSERT INTO Comp (Company, ShortName, Address1, Address2, Address3, Address4, PostCode, [1LineAddr], Notes1, Notes2, Notes3, Telephone, Fax, Mobile, CoRegNo, VATRegNo, DelBottomLine, DelTerms, ColBottomLine, ColTerms, InvFooter, WTxfrID, WMgmtPermit, CompLink)
VALUES ('Demo Skip Hire Ltd', 'DemoSkip', 'Unit 4 Riverside Estate', 'Mill Lane', 'Northbridge', 'Westshire', 'NB4 7QT', 'Unit 4 Riverside Estate, Mill Lane, Northbridge, Westshire, NB4 7QT',
 'Skips must not be filled above the level of the sides.', 'No tyres, batteries, paint, asbestos or gas bottles.', 'Skips on the road need a council permit and lights at night.',
 '01632 960100', '01632 960101', '07700 900123', '01234567', 'GB 123 4567 89',
 'Thank you for your order - Demo Skip Hire Ltd, 01632 960100',
 'The hirer is responsible for the skip while it is on site. Overloaded skips will not be moved. Charges apply for wasted journeys and for items that cannot go to landfill.',
 'Thank you for using Demo Skip Hire Ltd',
 'The waste described has been collected under the duty of care. Please keep this note for two years.',
 'Payment due within 30 days. Bank: Northbridge Bank, sort code 00-00-00, account 12345678.',
 'WTS/NB/0001', 'EPR/DS1234AB', 1);

INSERT INTO TFTD (ID, F1) VALUES (1, 'A skip well loaded is a journey saved.');
INSERT INTO TFTD (ID, F1) VALUES (2, 'Measure twice, order once: the right size skip costs less.');
INSERT INTO TFTD (ID, F1) VALUES (3, 'Every tonne recycled is a tonne kept out of the ground.');
INSERT INTO TFTD (ID, F1) VALUES (4, 'Call the customer before the lorry leaves, not after.');
INSERT INTO TFTD (ID, F1) VALUES (5, 'A tidy yard is a safe yard.');

INSERT INTO Types (TypesNo, [Desc], Description, Cost, CostB, CostC, InYard, OnRoad, OffRoad, Stock, UA, AcNomCode, DelCol, HirePrd, VATCode, TippChrgID, TippChrgRef)
VALUES (1, '2yd', '2 Yard Mini Skip', 120, 130, 140, 12, 0, 0, 12, 0, '4000', 'Y', 14, 'T1', 0, '');
INSERT INTO Types (TypesNo, [Desc], Description, Cost, CostB, CostC, InYard, OnRoad, OffRoad, Stock, UA, AcNomCode, DelCol, HirePrd, VATCode, TippChrgID, TippChrgRef)
VALUES (2, '4yd', '4 Yard Midi Skip', 165, 175, 190, 15, 0, 0, 15, 0, '4000', 'Y', 14, 'T1', 0, '');
INSERT INTO Types (TypesNo, [Desc], Description, Cost, CostB, CostC, InYard, OnRoad, OffRoad, Stock, UA, AcNomCode, DelCol, HirePrd, VATCode, TippChrgID, TippChrgRef)
VALUES (3, '6yd', '6 Yard Builders Skip', 205, 220, 235, 20, 0, 0, 20, 0, '4000', 'Y', 14, 'T1', 0, '');
INSERT INTO Types (TypesNo, [Desc], Description, Cost, CostB, CostC, InYard, OnRoad, OffRoad, Stock, UA, AcNomCode, DelCol, HirePrd, VATCode, TippChrgID, TippChrgRef)
VALUES (4, '8yd', '8 Yard Builders Skip', 240, 255, 270, 25, 0, 0, 25, 0, '4000', 'Y', 14, 'T1', 0, '');
INSERT INTO Types (TypesNo, [Desc], Description, Cost, CostB, CostC, InYard, OnRoad, OffRoad, Stock, UA, AcNomCode, DelCol, HirePrd, VATCode, TippChrgID, TippChrgRef)
VALUES (5, '12yd', '12 Yard Maxi Skip', 320, 340, 360, 8, 0, 0, 8, 0, '4000', 'Y', 14, 'T1', 0, '');
INSERT INTO Types (TypesNo, [Desc], Description, Cost, CostB, CostC, InYard, OnRoad, OffRoad, Stock, UA, AcNomCode, DelCol, HirePrd, VATCode, TippChrgID, TippChrgRef)
VALUES (6, 'RoRo 20yd', '20 Yard Roll-on Roll-off', 450, 475, 500, 4, 0, 0, 4, 0, '4010', 'Y', 28, 'T1', 0, '');

INSERT INTO Lorries (LorriesNo, Reg, [In], [Name], OffRoad, CompLink) VALUES (2, 'WX19 KLM', 'JB', 'John Barker', False, 1);
INSERT INTO Lorries (LorriesNo, Reg, [In], [Name], OffRoad, CompLink) VALUES (3, 'YK68 PTR', 'SM', 'Sarah Mills', False, 1);
INSERT INTO Lorries (LorriesNo, Reg, [In], [Name], OffRoad, CompLink) VALUES (4, 'BD21 HXN', 'DT', 'Dave Turner', False, 1);
DELETE * FROM Lorries2;
INSERT INTO Lorries2 SELECT * FROM Lorries;

INSERT INTO TareWeights (ID, Ref, [Desc], Lorry, Weight) VALUES (1, 'WX19', 'Skip loader WX19 with chains', 'WX19 KLM', 7850);
INSERT INTO TareWeights (ID, Ref, [Desc], Lorry, Weight) VALUES (2, 'YK68', 'Skip loader YK68 with chains', 'YK68 PTR', 8120);
INSERT INTO TareWeights (ID, Ref, [Desc], Lorry, Weight) VALUES (3, 'BD21', 'Roll-on roll-off BD21 empty', 'BD21 HXN', 11400);

INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (0, 'Wait and load (per 15 minutes)', 25, 'T1');
INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (1, 'Mattress disposal', 25, 'T1');
INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (2, 'Plasterboard surcharge', 30, 'T1');
INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (3, 'Tyre disposal (each)', 12.5, 'T1');
INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (4, 'Fridge or freezer disposal', 40, 'T1');
INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (5, 'Sharp sand, bulk bag', 55, 'T1');
INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (6, 'Topsoil, bulk bag', 60, 'T1');
INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (7, '', 0, 'T1');
INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (8, '', 0, 'T1');
INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (9, '', 0, 'T1');

INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (1, '150101', 'Paper and cardboard packaging', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (2, '150102', 'Plastic packaging', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (3, '150103', 'Wooden packaging', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (4, '150106', 'Mixed packaging', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (5, '150107', 'Glass packaging', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (6, '170101', 'Concrete', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (7, '170102', 'Bricks', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (8, '170107', 'Mixtures of concrete, bricks, tiles and ceramics other than those mentioned in 17 01 06', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (9, '170201', 'Wood', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (10, '170202', 'Glass', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (11, '170203', 'Plastic', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (12, '170302', 'Bituminous mixtures other than those mentioned in 17 03 01', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (13, '170405', 'Iron and steel', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (14, '170504', 'Soil and stones other than those mentioned in 17 05 03', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz, Notes1) VALUES (15, '170605', 'Construction materials containing asbestos', True, 'Y', 'Hazardous: consignment note required.');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (16, '170802', 'Gypsum-based construction materials other than those mentioned in 17 08 01', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (17, '170904', 'Mixed construction and demolition wastes other than those mentioned in 17 09 01, 17 09 02 and 17 09 03', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (18, '200201', 'Biodegradable waste', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (19, '200202', 'Soil and stones', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (20, '200301', 'Mixed municipal waste', True, '');
INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz) VALUES (21, '200307', 'Bulky waste', True, '');

INSERT INTO WTS (ID, WTSTNRef, Description, PrBand, TxfrID) VALUES (1, 'NBWTS', 'Northbridge Waste Transfer Station, Canal Road', 'A', 'WTS/NB/0042');

INSERT INTO DisposalSites (ID, DisposalSite, LicenseNo) VALUES (1, 'Westshire Landfill, Quarry Lane', 'EPR/WL4417KM');
INSERT INTO DisposalSites (ID, DisposalSite, LicenseNo) VALUES (2, 'Northbridge Recycling Centre', 'EPR/NR2201AB');

INSERT INTO TippChrg (ID, Ref, EEC, [Desc], Haz, VCd, VRate, DChrg, DVCd, DVRate, DDesc, SARoundD, SARoundU, SAWtIncr, SAMinChrg, SAProRata, SBRoundD, SBRoundU, SBWtIncr, SBMinChrg, SBProRata, SCRoundD, SCRoundU, SCWtIncr, SCMinChrg, SCProRata)
VALUES (1, 'MIXED C&D', '170904', 'Mixed construction and demolition waste', '', 'T1', 20, 10, 'T1', 20, 'Waste transfer note', 0, 0, 100, 50, 95, 0, 0, 100, 55, 100, 0, 0, 100, 60, 105);
INSERT INTO TippChrg (ID, Ref, EEC, [Desc], Haz, VCd, VRate, DChrg, DVCd, DVRate, DDesc, SARoundD, SARoundU, SAWtIncr, SAMinChrg, SAProRata, SBRoundD, SBRoundU, SBWtIncr, SBMinChrg, SBProRata, SCRoundD, SCRoundU, SCWtIncr, SCMinChrg, SCProRata)
VALUES (2, 'SOIL', '170504', 'Soil and stones', '', 'T1', 20, 10, 'T1', 20, 'Waste transfer note', 200, 700, 0, 30, 25, 200, 700, 0, 35, 28, 200, 700, 0, 40, 30);
INSERT INTO TippChrg (ID, Ref, EEC, [Desc], Haz, VCd, VRate, DChrg, DVCd, DVRate, DDesc, SARoundD, SARoundU, SAWtIncr, SAMinChrg, SAProRata, SBRoundD, SBRoundU, SBWtIncr, SBMinChrg, SBProRata, SCRoundD, SCRoundU, SCWtIncr, SCMinChrg, SCProRata)
VALUES (3, 'WOOD', '170201', 'Wood', '', 'T1', 20, 10, 'T1', 20, 'Waste transfer note', 0, 0, 250, 40, 70, 0, 0, 250, 45, 75, 0, 0, 250, 50, 80);

INSERT INTO Customers (CuRef, CustomerRef, AcType, AcCustRef, AcNomCode, Account, OnHold, CreditLimit, Bal, PymType, VATCode, PrBand, UseWB, Msg, LastSO, Created, Upd, BContact, BName, BAdr, BPc, BPcFind, BTel, BTelFind, BMob, BMobFind, BEmail, DiffDel, DDAdr, SmLorry)
VALUES ('ACME01', 'ACME01', 'T', 'ACME01', '4000', True, False, '2500', 0, 4, 'T1', 'A', True, '', 0, '08/01/2024 09:15', '08/01/2024 09:15', 'Peter Shaw', 'Acme Building Services Ltd', '12 Station Road, Northbridge, Westshire', 'NB1 2AB', 'NB12AB', '01632 960234', '01632960234', '07700 900234', '07700900234', 'accounts@acme-building.example', False, False, False);
INSERT INTO Customers (CuRef, CustomerRef, AcType, AcCustRef, AcNomCode, Account, OnHold, CreditLimit, Bal, PymType, VATCode, PrBand, UseWB, Msg, LastSO, Created, Upd, BContact, BName, BAdr, BPc, BPcFind, BTel, BTelFind, BMob, BMobFind, BEmail, DiffDel, DDAdr, SmLorry)
VALUES ('HILLF01', 'HILLF01', 'T', 'HILLF01', '4000', True, False, '1000', 0, 4, 'T1', 'B', False, 'Ring the farm office before delivery.', 0, '15/01/2024 11:40', '15/01/2024 11:40', 'Mary Hill', 'Hill Farm Ltd', 'Hill Farm, Long Drove, Eastmere', 'NB9 5HF', 'NB95HF', '01632 960345', '01632960345', '', '', 'office@hillfarm.example', False, False, True);
INSERT INTO Customers (CuRef, CustomerRef, AcType, AcCustRef, AcNomCode, Account, OnHold, CreditLimit, Bal, PymType, VATCode, PrBand, UseWB, Msg, LastSO, Created, Upd, BContact, BName, BAdr, BPc, BPcFind, BTel, BTelFind, BMob, BMobFind, BEmail, DiffDel, DDAdr, SmLorry)
VALUES ('JONESR', 'JONESR', 'T', 'JONESR', '', False, False, '', 0, 1, 'T1', 'A', False, '', 0, '02/02/2024 14:05', '02/02/2024 14:05', 'Robert Jones', '', '27 Orchard Close, Northbridge', 'NB3 8RJ', 'NB38RJ', '01632 960456', '01632960456', '07700 900456', '07700900456', '', False, False, False);
INSERT INTO Customers (CuRef, CustomerRef, AcType, AcCustRef, AcNomCode, Account, OnHold, CreditLimit, Bal, PymType, VATCode, PrBand, UseWB, Msg, LastSO, Created, Upd, BContact, BName, BAdr, BPc, BPcFind, BTel, BTelFind, BMob, BMobFind, BEmail, DiffDel, DDAdr, SmLorry)
VALUES ('OAKWOOD', 'OAKWOOD', 'T', 'OAKWOOD', '4000', True, True, '500', 0, 5, 'T1', 'A', True, 'Account on hold: payment overdue.', 0, '19/02/2024 08:30', '19/02/2024 08:30', 'Lucy Green', 'Oakwood Gardens', 'The Nursery, Oak Lane, Northbridge', 'NB2 6GW', 'NB26GW', '01632 960567', '01632960567', '', '', 'lucy@oakwood-gardens.example', False, False, False);
INSERT INTO Customers (CuRef, CustomerRef, AcType, AcCustRef, AcNomCode, Account, OnHold, CreditLimit, Bal, PymType, VATCode, PrBand, UseWB, Msg, LastSO, Created, Upd, BContact, BName, BAdr, BPc, BPcFind, BTel, BTelFind, BMob, BMobFind, BEmail, DiffDel, DDAdr, SmLorry)
VALUES ('HOUSE', 'HOUSE', 'H', 'HOUSE', '4000', False, False, '', 0, 1, 'T1', 'A', False, '', 0, '02/01/2024 08:00', '02/01/2024 08:00', '', 'Cash Sales', '', '', '', '', '', '', '', '', False, False, False);

-- Map references from the demonstration map database: Ordnance-Survey style, both books in
-- use, distances measured from the yard.
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'MapBooks', 'OS');
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'MapBookList', 'NB;WS;');
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'BasePC', 'NB4 7QT');
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'Distance', 'Units=Miles;FudgeFactor=1.2;');

-- The order form's action buttons: caption;password;close;clear form;save;print delivery;
-- print collection;print exchange;clear ticket. Buttons without a definition are hidden.
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'B0_Cfg', 'Sa&ve;;0;0;1;0;0;0;0');
-- The print buttons: save, then the delivery note, the collection note, or both for an exchange.
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'B1_Cfg', 'Del&ivery;;0;0;1;1;0;0;0');
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'B2_Cfg', 'Collec&tion;;0;0;1;0;1;0;0');
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'B3_Cfg', 'Ex&change;;0;0;1;0;0;1;0');
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'B5_Cfg', 'C&ancel;;0;1;0;0;0;0;0');
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'B6_Cfg', 'C&lose;;1;0;0;0;0;0;0');
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#Global', 'B7_Cfg', 'Cl&ear;;0;1;0;0;0;0;1');
