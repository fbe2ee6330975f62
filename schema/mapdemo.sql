-- The demonstration map database: a made-up grid around the demonstration company's yard
-- (NB4 7QT, Northbridge), two made-up map books and their pages. The grid is delivered
-- encoded; each row is preceded by its plain point (metres east, north).

-- Books on offer; System Configuration ticks them into MapBookList ("NB;WS;").
INSERT INTO Books (ID, Pub, Area, Book) VALUES (1, 'Westshire Maps', 'WS', 'Westshire County Atlas');
INSERT INTO Books (ID, Pub, Area, Book) VALUES (2, 'Northbridge Press', 'NB', 'Northbridge Street Atlas');

-- County atlas: 2 km squares, pages of 5 x 6 squares, two strips of five pages.
INSERT INTO Pg (X0, X1, Y0, PgW, PgH, GridSz, Pg0, Col1, Area) VALUES (430000, 479999, 370000, 5, 6, 2000, 1, 0, 'WS');
INSERT INTO Pg (X0, X1, Y0, PgW, PgH, GridSz, Pg0, Col1, Area) VALUES (430000, 479999, 382000, 5, 6, 2000, 11, 0, 'WS');

-- Street atlas: 500 m squares, pages of 6 x 8 squares, three strips of eight pages. Listed after
-- the county atlas, so where both books are ticked the street atlas gives the reference.
INSERT INTO Pg (X0, X1, Y0, PgW, PgH, GridSz, Pg0, Col1, Area) VALUES (440000, 463999, 376000, 6, 8, 500, 11, 0, 'NB');
INSERT INTO Pg (X0, X1, Y0, PgW, PgH, GridSz, Pg0, Col1, Area) VALUES (440000, 463999, 380000, 6, 8, 500, 21, 0, 'NB');
INSERT INTO Pg (X0, X1, Y0, PgW, PgH, GridSz, Pg0, Col1, Area) VALUES (440000, 463999, 384000, 6, 8, 500, 31, 0, 'NB');

-- The grid, encoded.
INSERT INTO GridInfo (Encoded, EncodedOn) VALUES (True, 'demonstration data');

-- NB4 7QT: 452300 381700 (the yard, Riverside Estate)
INSERT INTO Grid (PC, X, Y) VALUES ('NB4 7QT', 648741, 446709);
-- NB4 1JL: 452900 382400
INSERT INTO Grid (PC, X, Y) VALUES ('NB4 1JL', 643350, 441418);
-- NB1 1AA: 449500 384500 (town centre)
INSERT INTO Grid (PC, X, Y) VALUES ('NB1 1AA', 469097, 472665);
-- NB1 2AB: 449800 384200
INSERT INTO Grid (PC, X, Y) VALUES ('NB1 2AB', 470359, 473327);
-- NB1 3DE: 450100 383800
INSERT INTO Grid (PC, X, Y) VALUES ('NB1 3DE', 471716, 473984);
-- NB2 1EF: 454900 385600
INSERT INTO Grid (PC, X, Y) VALUES ('NB2 1EF', 598147, 397415);
-- NB2 6GW: 455600 386900
INSERT INTO Grid (PC, X, Y) VALUES ('NB2 6GW', 603731, 403599);
-- NB3 2GH: 447200 379600
INSERT INTO Grid (PC, X, Y) VALUES ('NB3 2GH', 514993, 515961);
-- NB3 8RJ: 446400 378900
INSERT INTO Grid (PC, X, Y) VALUES ('NB3 8RJ', 520302, 521370);
-- NB5 4NP: 451000 388300 (north of the street atlas: county atlas only)
INSERT INTO Grid (PC, X, Y) VALUES ('NB5 4NP', 567982, 573850);
-- NB6 2QR: 444300 385100
INSERT INTO Grid (PC, X, Y) VALUES ('NB6 2QR', 482976, 492344);
-- NB7 9ST: 460100 383900
INSERT INTO Grid (PC, X, Y) VALUES ('NB7 9ST', 629088, 421456);
-- NB8 3UW: 456700 379200
INSERT INTO Grid (PC, X, Y) VALUES ('NB8 3UW', 543508, 534576);
-- NB9 5HF: 458200 376300
INSERT INTO Grid (PC, X, Y) VALUES ('NB9 5HF', 470031, 456699);
