-- Rows every new cv.mdb is delivered with for users and access rights.
--
-- Modules: the catalogue of what a rights string can grant. Position A is the letter of the
-- rights string; B the name in the user form's list (empty: not listed); M the main-window
-- menu control and K the toolbar caption (without "&") that the right enables; H hidden
-- (neither listed nor applied). Positions run 1..77 without a gap, so a string as long as the
-- catalogue covers every row. 16..21 are the first six tabs of System Configuration (18 also
-- the Clear button of the free-text order form) and 69..76 the sales order form's buttons
-- B1..B8; those forms read them themselves. A menu name containing "mnuHelp" is always
-- enabled, so the help rows are not listed. A position added later goes at the end (77, the
-- Tipping Summary report): the strings stored before it keep their meaning and deny it.

INSERT INTO Modules (A, B, M, K, H) VALUES (1, 'Customers', 'mnuModules_Cust', 'Customers', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (2, 'Sales Orders / Skip Hire', 'mnuModules_SalesOrders', 'Sales', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (3, 'Free-Text Orders', 'mnuModules_FreeText', 'Text', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (4, 'Collect Skips', 'mnuModules_Col', 'Collect', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (5, 'Batch Data Entry', 'mnuModules_Batch', 'Batch', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (6, 'Tickets', 'mnuModules_Tickets', 'Tickets', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (7, 'Tipping', 'mnuModules_Tipping', 'Tipping', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (8, 'Skips Overview', 'mnuModules_Overview', 'Overview', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (9, 'Despatch Manager', 'mnuModules_Despatch', 'Despatch', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (10, 'Suppliers', 'mnuModules_Supp', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (11, 'PO Batch Entry', 'mnuModulesPOBatch', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (12, 'Weigh Bridge Entries', 'mnuModules_WeighB', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (13, 'Waste Transfer to Transfer Station', 'mnuModules_Txfr', 'Transfer', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (14, 'Select Company', 'mnuFile_SelectCompany', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (15, 'System Configuration', 'mnuCfg_Config', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (16, 'Configuration: Company Tab', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (17, 'Configuration: Global Tab', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (18, 'Configuration: Station Tab, Free-Text Clear', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (19, 'Configuration: Lists Tab', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (20, 'Configuration: Delivery Note Tab', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (21, 'Configuration: Collection Note Tab', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (22, 'Printing Options', 'mnuCfg_PrnOpt', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (23, 'Sales Buttons Config', 'mnuCfg_SalesButtonsConfig', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (24, 'User Access', 'mnuCfg_UserAccess', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (25, 'Disposal Sites', 'mnuSDispSites', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (26, 'Skip Types', 'mnuCfg_SkipTypes', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (27, 'Lorries', 'mnuCfg_Lorries', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (28, 'Products', 'mnuCfg_Products', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (29, 'Waste Types', 'mnuCfg_WasteTypes', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (30, 'Tipping Charges', 'mnuCfg_TippingCharges', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (31, 'Tare Weights', 'mnuCfg_TareWeights', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (32, 'Waste Stations', 'mnuCfg_WasteStations', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (33, 'Re-count Skips', 'mnuSettings_RecSTy', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (34, 'Backup', 'mnuTools_Backup', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (35, 'Database Maintenance', 'mnuTools_CompactDatabase', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (36, 'Copy Live Data to Demo Co', 'mnuTools_CL2Demo', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (37, 'Account Mark', 'mnuTools_AccMark', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (38, 'Clear Logged Users', 'mnuTools_ClrLU', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (39, 'Template Editor', 'mnuTools_TEd', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (40, 'Create Template - All Fields', 'mnuTools_Tmpl', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (41, 'Edit .Ini File', 'mnuTools_EditIni', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (42, 'Re-calculate Balances', 'mnuTools_RecalcBal', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (43, 'Update Database', 'mnuTools_UpdDB', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (44, 'Re-build Previous Addresses', 'mnuTools_RBPreAdr', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (45, 'Generate Invoices', 'mnuInvGenInv2', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (46, 'Invoice by Delivery Address', 'mnuInvoicingNew', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (47, 'Browse Invoiced Tickets', 'mnuInv_BrowInv', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (48, 'Print Invoices', 'mnuInv_PrnInv', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (49, 'Export Invoices', 'mnuInv_ExpInv', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (50, 'SO Tickets Not Invoiced', 'mnuInv_SONotInv', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (51, 'Re-build Invoice', 'mnuInv_Rebuild', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (52, 'Pay Invoices', 'mnuInvPayments', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (53, 'Generate Invoices - Tipping', 'mnuInv_InvTip', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (54, 'Day Book', 'mnuReports_DB', 'Day Book', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (55, 'Orders NOT Paid', 'mnuReports_OrdNP', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (56, 'Deliveries & Collections by Driver by Day', 'mnuReports_ByDByD', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (57, 'Environment Agency Waste Return', 'mnuReports_EAWR', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (58, 'Weighbridge Tipping Report', 'mnuReports_Tipping', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (59, 'Skips Out List', 'mnuReportsSOL', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (60, 'Skips Hired Out', 'mnuReports_Out', 'Out', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (61, 'Diary Schedule', 'mnuReports_Diary', 'Diary', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (62, 'Invoice List', 'mnuRptInvLst', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (63, 'Weekly Customer Balance Sheet', 'mnuReportWeekCustBal', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (64, '', 'mnuHelp_Help', 'Help', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (65, '', 'mnuHelp_About', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (66, '', 'mnuHelpEADoc', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (67, 'VAT Report', 'mnuReportVATReport', '', True);
INSERT INTO Modules (A, B, M, K, H) VALUES (68, 'Quick Update', 'mnuModulesQuickUpdate', '', True);
INSERT INTO Modules (A, B, M, K, H) VALUES (69, 'Sales Order Button B1', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (70, 'Sales Order Button B2', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (71, 'Sales Order Button B3', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (72, 'Sales Order Button B4', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (73, 'Sales Order Button B5', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (74, 'Sales Order Button B6', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (75, 'Sales Order Button B7', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (76, 'Sales Order Button B8', '', '', False);
INSERT INTO Modules (A, B, M, K, H) VALUES (77, 'Tipping Summary Report', 'mnuReports_TipSum', '', False);

-- The passwords the built-in accounts MANAGER and SYSTEM are created with: the default row of
-- the setting BuiltInPwds, "MANAGER~<hash>~SYSTEM~<hash>" scrambled (mode 2), each hash a slow
-- salted one (Argon2id), never the password. Read only when an account is created.
INSERT INTO Opts (Stn, Form, Opts) VALUES ('#', 'BuiltInPwds', 'HcC#t*nT)YTI~o84JHG]pgZjVfON0KB,8EP,R=s+TZ%#n&xZEfl<SQ]UiJ-r~>Ws*utR$r1x7]9YM*RC2STb]-Yl[szBR0mzCtgySjMYw-k6zRfFSxPS2(@!&u5X+vBwK69GQ8Ob,!e~,La)YslH)92$HD%K72:?8b~>LM3B8sWO9%JRTtrmc?akH+:e4wsnBVTdo!G[Hn!bv7]SpU9');
