// What a server database holds for the layer besides the company's tables: the schema "main" the
// translator names every table in, the case-blind collation Jet's text compares need, the
// catalogue tables, and Jet's functions written in SQL and PL/pgSQL.
#include "db/pgcatalogue.h"

namespace db::detail {

namespace {

// Date texts read as a file reads them (day first and lenient, as vb::ParseDate, then a number
// as a serial); CREATE OR REPLACE, as a database made earlier gets it at open.
QString ServerDateReaderSql()
{
    // Returns the date reader. main.cv_readdate trims Unicode blanks and takes DD/MM/YYYY at once.
    // Otherwise it lifts out one clock time (a second one refuses) and reads number, month-name
    // and weekday tokens; any other word or mark refuses. The count of numbers picks the reading,
    // and a two-digit year is 2000+ below 30, else 1900+. Example: '12/31/24' gives d=12, mo=31,
    // y=2024; 31 is no month, so the swap gives 31 December 2024, serial 45657. A refused text
    // falls to the number forms (£, parentheses, trailing sign, D exponent), then NaN, or Null if
    // blank.
    return QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION main.cv_isday(y integer, m integer, d integer) RETURNS boolean LANGUAGE sql IMMUTABLE AS
  $$SELECT y BETWEEN 100 AND 9999 AND m BETWEEN 1 AND 12
           AND d BETWEEN 1 AND extract(day FROM make_date(y, m, 1) + interval '1 month - 1 day')$$;
-- A text's date serial: Null for Null and a text of blanks, NaN for a text that is no date. A
-- date without a year is of this_year, or Null when yearless_null.
CREATE OR REPLACE FUNCTION main.cv_readdate(t text, this_year integer, yearless_null boolean)
RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  sp constant text COLLATE "C" := '[[:space:]\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]';
  clock constant text COLLATE "C" := '(?<![0-9])([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?(?:[[:space:]]*([AaPp])\.?(?:[Mm]\.?)?(?![A-Za-z]))?';
  months constant text[] COLLATE "C" := ARRAY['january', 'february', 'march', 'april', 'may', 'june', 'july', 'august',
                                  'september', 'october', 'november', 'december'];
  days constant text[] COLLATE "C" := ARRAY['sunday', 'monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday'];
  s text COLLATE "C"; w text COLLATE "C"; tm text[]; tok text[]; at integer;
  h integer; mi integer; sc integer; secs integer := 0; has_time boolean := false;
  nv integer[] := '{}'; nd integer[] := '{}'; mon integer := 0; k integer; x integer;
  y integer; mo integer; d integer; yearless boolean := false; neg boolean := false; n numeric;
BEGIN
  IF t IS NULL THEN RETURN NULL; END IF;
  s := regexp_replace(t COLLATE "C", '^' || sp || '+|' || sp || '+$', '', 'g');
  -- The form dates are stored in, at once.
  IF s ~ '^[0-9]{2}/[0-9]{2}/[0-9]{4}$' THEN
    d := substr(s, 1, 2)::integer; mo := substr(s, 4, 2)::integer; y := substr(s, 7, 4)::integer;
    IF main.cv_isday(y, mo, d) THEN RETURN main.cv_serial(make_date(y, mo, d)); END IF;
  END IF;
  <<reading>>
  BEGIN
    IF s = '' THEN EXIT reading; END IF;
    -- The time of day: h:mm[:ss] [AM|PM], once.
    tm := regexp_match(s, clock);
    IF tm IS NOT NULL THEN
      h := tm[1]::integer; mi := tm[2]::integer; sc := coalesce(tm[3]::integer, 0);
      IF tm[4] IS NOT NULL THEN
        IF h < 1 OR h > 12 THEN EXIT reading; END IF;
        IF upper(tm[4]) = 'A' AND h = 12 THEN h := 0; ELSIF upper(tm[4]) = 'P' AND h <> 12 THEN h := h + 12; END IF;
      END IF;
      IF h > 23 OR mi > 59 OR sc > 59 THEN EXIT reading; END IF;
      has_time := true;
      secs := h * 3600 + mi * 60 + sc;
      at := regexp_instr(s, clock);
      s := substr(s, 1, at - 1) || ' ' || substr(s, at + length(regexp_substr(s, clock)));
      IF s ~ clock THEN EXIT reading; END IF;
    END IF;
    -- The date: numbers, at most one month name, weekday names, separators / - . , and blanks.
    FOR tok IN SELECT regexp_matches(s, '([0-9]+)|([A-Za-z]+)|(.)', 'g') LOOP
      IF tok[1] IS NOT NULL THEN
        IF length(tok[1]) > 4 THEN EXIT reading; END IF;
        nv := nv || tok[1]::integer;
        nd := nd || length(tok[1]);
      ELSIF tok[2] IS NOT NULL THEN
        w := lower(tok[2]);
        x := 0;
        IF length(w) >= 3 THEN
          FOR k IN 1..12 LOOP
            IF left(months[k], length(w)) = w OR (w = 'sept' AND k = 9) THEN x := k; EXIT; END IF;
          END LOOP;
        END IF;
        IF x > 0 THEN
          IF mon > 0 THEN EXIT reading; END IF;
          mon := x;
        ELSIF NOT ((length(w) >= 3 AND EXISTS (SELECT 1 FROM unnest(days) AS dn WHERE left(dn, length(w)) = w))
                   OR (w = 't' AND has_time)) THEN
          EXIT reading;
        END IF;
      ELSIF NOT (tok[3] IN ('/', '-', '.', ',') OR (tok[3] COLLATE "C") ~ ('^' || sp || '$')) THEN
        EXIT reading;
      END IF;
    END LOOP;
    k := coalesce(array_length(nv, 1), 0);
    IF mon > 0 THEN
      mo := mon;
      IF k = 2 THEN
        IF nd[1] >= 3 THEN y := nv[1]; d := nv[2];
        ELSE d := nv[1]; y := CASE WHEN nd[2] <= 2 THEN CASE WHEN nv[2] < 30 THEN 2000 ELSE 1900 END ELSE 0 END + nv[2];
        END IF;
      ELSIF k = 1 THEN
        IF nd[1] >= 3 OR nv[1] > 31 THEN
          y := CASE WHEN nd[1] <= 2 THEN CASE WHEN nv[1] < 30 THEN 2000 ELSE 1900 END ELSE 0 END + nv[1]; d := 1;
        ELSE d := nv[1]; y := this_year; yearless := true;
        END IF;
      ELSE EXIT reading;
      END IF;
      IF NOT main.cv_isday(y, mo, d) THEN EXIT reading; END IF;
    ELSIF k = 3 THEN
      IF nd[1] >= 3 THEN
        y := nv[1]; mo := nv[2]; d := nv[3];
        IF NOT main.cv_isday(y, mo, d) THEN EXIT reading; END IF;
      ELSE
        d := nv[1]; mo := nv[2];
        y := CASE WHEN nd[3] <= 2 THEN CASE WHEN nv[3] < 30 THEN 2000 ELSE 1900 END ELSE 0 END + nv[3];
        -- Day first; month first where only that is a day.
        IF NOT main.cv_isday(y, mo, d) THEN
          IF NOT main.cv_isday(y, d, mo) THEN EXIT reading; END IF;
          x := d; d := mo; mo := x;
        END IF;
      END IF;
    ELSIF k = 2 THEN
      IF nd[1] >= 3 THEN y := nv[1]; mo := nv[2]; d := 1;
      ELSIF nd[2] >= 3 OR nv[2] > 31 THEN
        mo := nv[1]; d := 1;
        y := CASE WHEN nd[2] <= 2 THEN CASE WHEN nv[2] < 30 THEN 2000 ELSE 1900 END ELSE 0 END + nv[2];
      ELSE
        d := nv[1]; mo := nv[2]; y := this_year; yearless := true;
        IF NOT main.cv_isday(y, mo, d) AND main.cv_isday(y, d, mo) THEN x := d; d := mo; mo := x; END IF;
      END IF;
      IF NOT main.cv_isday(y, mo, d) THEN EXIT reading; END IF;
    ELSIF k = 0 AND has_time THEN
      RETURN secs / 86400.0;
    ELSE EXIT reading;
    END IF;
    IF yearless AND yearless_null THEN RETURN NULL; END IF;
    x := make_date(y, mo, d) - date '1899-12-30';
    RETURN CASE WHEN x >= 0 THEN x + secs / 86400.0 ELSE x - secs / 86400.0 END;
  END reading;
  -- Not a date: a number is a serial.
  s := regexp_replace(t COLLATE "C", '^' || sp || '+|' || sp || '+$', '', 'g');
  IF s ~ '^([+-] *(£ *)?|£ *[+-] *|(£ *)?)([0-9][0-9,]*(\.[0-9]*)?|\.[0-9]+)([eEdD][+-]?[0-9]+)? *$'
     OR s ~ '^(£ *)?([0-9][0-9,]*(\.[0-9]*)?|\.[0-9]+)([eEdD][+-]?[0-9]+)? *[+-] *$'
     OR s ~ '^\( *(£ *)?([0-9][0-9,]*(\.[0-9]*)?|\.[0-9]+)([eEdD][+-]?[0-9]+)? *\)$' THEN
    IF s ~ '^\(' THEN neg := true; s := substr(s, 2, length(s) - 2); END IF;
    s := translate(s, ',£ ', '');
    IF s ~ '-$' THEN neg := NOT neg; s := left(s, -1); ELSIF s ~ '\+$' THEN s := left(s, -1); END IF;
    n := translate(s, 'dD', 'ee')::numeric;
    RETURN CASE WHEN neg THEN -n ELSE n END;
  END IF;
  RETURN CASE WHEN btrim(t, ' ') = '' THEN NULL ELSE 'NaN' END;
END $$;
-- A text as a date where a date is asked for: a text that is no date is the type error, and a
-- date without a year is of this year, or Null when yearless_null.
CREATE OR REPLACE FUNCTION main.cv_date(t text, yearless_null boolean) RETURNS double precision LANGUAGE plpgsql STABLE AS $$
DECLARE v double precision := main.cv_readdate(t, extract(year FROM current_date)::integer, yearless_null);
BEGIN
  IF v = 'NaN' THEN RAISE EXCEPTION 'Data type mismatch in criteria expression.'; END IF;
  RETURN v;
END $$;
-- A stored text read as a date: a text without a year gives Null.
CREATE OR REPLACE FUNCTION main.jet_textdate(t text) RETURNS double precision LANGUAGE sql STABLE AS 'SELECT main.cv_date(t, true)';
-- CDate of a text: a date without a year is of this year.
CREATE OR REPLACE FUNCTION main.jet_cdate(t text) RETURNS double precision LANGUAGE sql STABLE AS 'SELECT main.cv_date(t, false)';
)SQL");
}

} // namespace

// Builds the script for a new server database: schema main, the case-blind ICU collation, the
// catalogue tables with MSysVersion starting at 0, then Jet's operators, functions and aggregates.
// Plain CREATE statements fail where these already exist, so the script suits only a database
// without them. The pieces are joined in this order because a SQL-language body is checked against
// the functions it calls when it is created (by default): main.jet_datevalue(text),
// main.jet_year(text) and main.jet_format(text) need the date reader's main.jet_textdate.
// ServerLaterFunctionsSql comes last and replaces several text overloads made here with ones that
// read through main.jet_cdate.
QString ServerCatalogueSql()
{
    // The yes/no operators make b = 5 true where b is True, as 5 is non-zero.
    // main.cv_counter_follow is a trigger given the counter column's name and the sequence, and it
    // sets the sequence to the row's value. main.cv_like_regex turns 'A*#' into '^A.*[0-9]$' and
    // '[!a-c]x' into '^[^a-c]x$', and jet_like matches with ~*, ignoring case. jet_first and
    // jet_last have STRICT steps and no initial state, so Nulls are skipped and the first non-Null
    // becomes the state. jet_onerow raises on a second row.
    return QStringLiteral(R"SQL(
CREATE SCHEMA main;
SET LOCAL search_path = main, public;
CREATE COLLATION main.cv_nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
CREATE TABLE main."MSysFields" (TableName text COLLATE main.cv_nocase NOT NULL, FieldName text COLLATE main.cv_nocase NOT NULL,
  Ordinal integer, Type smallint, Size integer, Attributes integer, AllowZeroLength boolean NOT NULL DEFAULT false,
  Required boolean NOT NULL DEFAULT false, DefaultValue text, DefaultType smallint, Description text,
  PRIMARY KEY (TableName, FieldName));
CREATE TABLE main."MSysLinks" (Name text COLLATE main.cv_nocase PRIMARY KEY, Connect text, SourceTableName text COLLATE main.cv_nocase);
CREATE TABLE main."MSysVersion" (version bigint NOT NULL);
INSERT INTO main."MSysVersion" VALUES (0);

-- A counter given a value by hand moves its sequence past it, as a file's counter does.
CREATE FUNCTION main.cv_counter_follow() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM setval(TG_ARGV[1]::regclass, (to_jsonb(NEW) ->> TG_ARGV[0])::bigint);
  RETURN NULL;
END $$;

-- Yes/no against Jet's numbers: any non-zero number is True.
CREATE FUNCTION main.cv_bool_eq_int(boolean, integer) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT $1 = ($2 <> 0)';
CREATE FUNCTION main.cv_bool_ne_int(boolean, integer) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT $1 <> ($2 <> 0)';
CREATE FUNCTION main.cv_int_eq_bool(integer, boolean) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT ($1 <> 0) = $2';
CREATE FUNCTION main.cv_int_ne_bool(integer, boolean) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT ($1 <> 0) <> $2';
CREATE OPERATOR main.= (LEFTARG = boolean, RIGHTARG = integer, FUNCTION = main.cv_bool_eq_int);
CREATE OPERATOR main.<> (LEFTARG = boolean, RIGHTARG = integer, FUNCTION = main.cv_bool_ne_int);
CREATE OPERATOR main.= (LEFTARG = integer, RIGHTARG = boolean, FUNCTION = main.cv_int_eq_bool);
CREATE OPERATOR main.<> (LEFTARG = integer, RIGHTARG = boolean, FUNCTION = main.cv_int_ne_bool);

-- Dates are day serials (days since 30 December 1899); texts are read day first.
CREATE FUNCTION main.cv_serial(d date) RETURNS double precision LANGUAGE sql IMMUTABLE STRICT AS
  $$SELECT (d - date '1899-12-30')::double precision$$;
CREATE FUNCTION main.cv_day(s double precision) RETURNS date LANGUAGE sql IMMUTABLE STRICT AS
  $$SELECT date '1899-12-30' + floor(s)::integer$$;
)SQL") + ServerDateReaderSql() + QStringLiteral(R"SQL(
CREATE FUNCTION main.jet_cdate(s double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT s';
CREATE FUNCTION main.jet_cdatefn(s double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT s';
CREATE FUNCTION main.jet_datevalue(t text) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT floor(main.jet_textdate(t))';
CREATE FUNCTION main.jet_datevalue(s double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT floor(s)';
CREATE FUNCTION main.jet_date() RETURNS double precision LANGUAGE sql STABLE AS 'SELECT main.cv_serial(current_date)';
CREATE FUNCTION main.jet_now() RETURNS double precision LANGUAGE sql STABLE AS
  $$SELECT extract(epoch FROM localtimestamp - timestamp '1899-12-30')::double precision / 86400$$;
CREATE FUNCTION main.jet_year(s double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT extract(year FROM main.cv_day(s))::integer';
CREATE FUNCTION main.jet_month(s double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT extract(month FROM main.cv_day(s))::integer';
CREATE FUNCTION main.jet_day(s double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT extract(day FROM main.cv_day(s))::integer';
CREATE FUNCTION main.jet_year(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT main.jet_year(main.jet_textdate(t))';
CREATE FUNCTION main.jet_month(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT main.jet_month(main.jet_textdate(t))';
CREATE FUNCTION main.jet_day(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT main.jet_day(main.jet_textdate(t))';
CREATE FUNCTION main.jet_weekday(s double precision, first bigint DEFAULT 1) RETURNS integer LANGUAGE sql IMMUTABLE AS
  'SELECT ((extract(dow FROM main.cv_day(s))::integer - first::integer + 8) % 7) + 1';
CREATE FUNCTION main.jet_dateadd(iv text, n double precision, s double precision) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF iv IS NULL OR n IS NULL OR s IS NULL THEN RETURN NULL; END IF;
  CASE lower(iv)
    WHEN 'd', 'y', 'w' THEN RETURN s + trunc(n);
    WHEN 'ww' THEN RETURN s + 7 * trunc(n);
    WHEN 'h' THEN RETURN s + trunc(n) / 24.0;
    WHEN 'n' THEN RETURN s + trunc(n) / 1440.0;
    WHEN 's' THEN RETURN s + trunc(n) / 86400.0;
    WHEN 'm' THEN RETURN main.cv_serial((main.cv_day(s) + make_interval(months => trunc(n)::integer))::date) + (s - floor(s));
    WHEN 'q' THEN RETURN main.cv_serial((main.cv_day(s) + make_interval(months => 3 * trunc(n)::integer))::date) + (s - floor(s));
    WHEN 'yyyy' THEN RETURN main.cv_serial((main.cv_day(s) + make_interval(years => trunc(n)::integer))::date) + (s - floor(s));
    ELSE RAISE EXCEPTION 'Invalid procedure call or argument';
  END CASE;
END $$;
CREATE FUNCTION main.jet_dateadd(iv text, n double precision, t text) RETURNS double precision LANGUAGE sql IMMUTABLE AS
  'SELECT main.jet_dateadd(iv, n, main.jet_textdate(t))';
CREATE FUNCTION main.jet_datediff(iv text, a double precision, b double precision, f1 bigint DEFAULT 1, f2 bigint DEFAULT 1)
RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF iv IS NULL OR a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  CASE lower(iv)
    WHEN 'd', 'y' THEN RETURN (floor(b) - floor(a))::integer;
    WHEN 'w' THEN RETURN trunc((floor(b) - floor(a)) / 7)::integer;
    WHEN 'ww' THEN RETURN ((floor(b) - floor(a) + ((extract(dow FROM main.cv_day(a))::integer - f1::integer + 8) % 7)) / 7)::integer;
    WHEN 'm' THEN RETURN ((extract(year FROM main.cv_day(b)) - extract(year FROM main.cv_day(a))) * 12
                          + extract(month FROM main.cv_day(b)) - extract(month FROM main.cv_day(a)))::integer;
    WHEN 'q' THEN RETURN ((extract(year FROM main.cv_day(b)) - extract(year FROM main.cv_day(a))) * 4
                          + extract(quarter FROM main.cv_day(b)) - extract(quarter FROM main.cv_day(a)))::integer;
    WHEN 'yyyy' THEN RETURN (extract(year FROM main.cv_day(b)) - extract(year FROM main.cv_day(a)))::integer;
    WHEN 'h' THEN RETURN (floor(b * 24) - floor(a * 24))::integer;
    WHEN 'n' THEN RETURN (floor(b * 1440) - floor(a * 1440))::integer;
    WHEN 's' THEN RETURN (round(b * 86400) - round(a * 86400))::integer;
    ELSE RAISE EXCEPTION 'Invalid procedure call or argument';
  END CASE;
END $$;
CREATE FUNCTION main.jet_datediff(iv text, a text, b text, f1 bigint DEFAULT 1, f2 bigint DEFAULT 1) RETURNS integer LANGUAGE sql IMMUTABLE AS
  'SELECT main.jet_datediff(iv, main.jet_textdate(a), main.jet_textdate(b), f1, f2)';
CREATE FUNCTION main.jet_datediff(iv text, a double precision, b text, f1 bigint DEFAULT 1, f2 bigint DEFAULT 1) RETURNS integer LANGUAGE sql IMMUTABLE AS
  'SELECT main.jet_datediff(iv, a, main.jet_textdate(b), f1, f2)';
CREATE FUNCTION main.jet_datediff(iv text, a text, b double precision, f1 bigint DEFAULT 1, f2 bigint DEFAULT 1) RETURNS integer LANGUAGE sql IMMUTABLE AS
  'SELECT main.jet_datediff(iv, main.jet_textdate(a), b, f1, f2)';

-- Texts.
CREATE FUNCTION main.jet_left(t text, n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT left(t, n::integer)';
CREATE FUNCTION main.jet_right(t text, n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT right(t, n::integer)';
CREATE FUNCTION main.jet_mid(t text, s bigint) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT substr(t, s::integer)';
CREATE FUNCTION main.jet_mid(t text, s bigint, n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT substr(t, s::integer, n::integer)';
CREATE FUNCTION main.jet_len(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT char_length(t)';
CREATE FUNCTION main.jet_instr(t text, f text) RETURNS integer LANGUAGE sql IMMUTABLE AS
  'SELECT strpos(lower(t) COLLATE "C", lower(f) COLLATE "C")';
CREATE FUNCTION main.jet_instr(s bigint, t text, f text) RETURNS integer LANGUAGE sql IMMUTABLE AS
  $$SELECT CASE WHEN strpos(lower(substr(t, s::integer)) COLLATE "C", lower(f) COLLATE "C") = 0 THEN 0
           ELSE strpos(lower(substr(t, s::integer)) COLLATE "C", lower(f) COLLATE "C") + s::integer - 1 END$$;
CREATE FUNCTION main.jet_ucase(t text) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT upper(t)';
CREATE FUNCTION main.jet_lcase(t text) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT lower(t)';
CREATE FUNCTION main.jet_trim(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$SELECT btrim(t, ' ')$$;
CREATE FUNCTION main.jet_ltrim(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$SELECT ltrim(t, ' ')$$;
CREATE FUNCTION main.jet_rtrim(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$SELECT rtrim(t, ' ')$$;
CREATE FUNCTION main.jet_space(n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $$SELECT repeat(' ', n::integer)$$;
CREATE FUNCTION main.jet_chr(n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT chr(n::integer)';
CREATE FUNCTION main.jet_asc(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT ascii(t)';
CREATE FUNCTION main.jet_replace(t text, f text, r text) RETURNS text LANGUAGE sql IMMUTABLE AS
  'SELECT replace(t COLLATE "C", f COLLATE "C", r)';
CREATE FUNCTION main.jet_strcomp(a text, b text, mode bigint DEFAULT 1) RETURNS integer LANGUAGE sql IMMUTABLE AS
  $$SELECT CASE WHEN a IS NULL OR b IS NULL THEN NULL
           WHEN mode = 0 THEN sign(CASE WHEN a COLLATE "C" < b COLLATE "C" THEN -1 WHEN a COLLATE "C" > b COLLATE "C" THEN 1 ELSE 0 END)::integer
           ELSE (CASE WHEN lower(a) COLLATE "C" < lower(b) COLLATE "C" THEN -1 WHEN lower(a) COLLATE "C" > lower(b) COLLATE "C" THEN 1 ELSE 0 END) END$$;
-- Jet's LIKE: * any run, ? one character, # one digit, [..] and [!..] sets; letter case ignored.
CREATE FUNCTION main.cv_like_regex(p text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE r text COLLATE "C" := '^'; i int := 1; c text COLLATE "C"; q text COLLATE "C" := p; n int := char_length(p); inset boolean := false;
BEGIN
  WHILE i <= n LOOP
    c := substr(q, i, 1);
    IF inset THEN
      IF c = ']' THEN r := r || ']'; inset := false;
      ELSIF c = '\' OR c = '^' THEN r := r || '\' || c;
      ELSE r := r || c; END IF;
    ELSIF c = '*' THEN r := r || '.*';
    ELSIF c = '?' THEN r := r || '.';
    ELSIF c = '#' THEN r := r || '[0-9]';
    ELSIF c = '[' THEN
      inset := true; r := r || '[';
      IF substr(q, i + 1, 1) = '!' THEN r := r || '^'; i := i + 1; END IF;
    ELSIF c ~ '[.+(){}|\\^$]' THEN r := r || '\' || c;
    ELSE r := r || c; END IF;
    i := i + 1;
  END LOOP;
  RETURN r || '$';
END $$;
CREATE FUNCTION main.jet_like(t text, p text) RETURNS boolean LANGUAGE sql IMMUTABLE AS
  'SELECT (t COLLATE "C") ~* (main.cv_like_regex(p) COLLATE "C")';

-- Numbers and conversions.
CREATE FUNCTION main.jet_val(t text) RETURNS double precision LANGUAGE sql IMMUTABLE AS
  $$SELECT coalesce((regexp_match(replace(t COLLATE "C", ' ', ''), '^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?'))[1]::double precision
           * CASE WHEN ltrim(t COLLATE "C") LIKE '-%' THEN -1 ELSE 1 END, 0)$$;
CREATE FUNCTION main.jet_val(n double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT coalesce(n, 0)';
CREATE FUNCTION main.jet_round(n double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT round(n)';
CREATE FUNCTION main.jet_round(n double precision, d bigint) RETURNS double precision LANGUAGE sql IMMUTABLE AS
  $$SELECT round((n * 10 ^ d)::numeric(40, 10)::double precision) / 10 ^ d$$;
CREATE FUNCTION main.jet_clng(n double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT round(n)::integer';
CREATE FUNCTION main.jet_clng(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT round(t::double precision)::integer';
CREATE FUNCTION main.jet_clng(b boolean) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN b THEN -1 ELSE 0 END';
CREATE FUNCTION main.jet_cint(n double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT round(n)::smallint::integer';
CREATE FUNCTION main.jet_cint(t text) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT round(t::double precision)::smallint::integer';
CREATE FUNCTION main.jet_cdbl(n double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT n';
CREATE FUNCTION main.jet_cdbl(t text) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT t::double precision';
CREATE FUNCTION main.jet_cstr(t text) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT t';
CREATE FUNCTION main.jet_cstr(n double precision) RETURNS text LANGUAGE sql IMMUTABLE AS
  $$SELECT CASE WHEN n = trunc(n) AND abs(n) < 1e15 THEN trunc(n)::bigint::text ELSE n::text END$$;
CREATE FUNCTION main.jet_cstr(b boolean) RETURNS text LANGUAGE sql IMMUTABLE AS $$SELECT CASE WHEN b THEN 'True' ELSE 'False' END$$;
CREATE FUNCTION main.jet_str(n double precision) RETURNS text LANGUAGE sql IMMUTABLE AS
  $$SELECT CASE WHEN n >= 0 THEN ' ' ELSE '' END || main.jet_cstr(n)$$;
CREATE FUNCTION main.jet_abs(n double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT abs(n)';
CREATE FUNCTION main.jet_int(n double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT floor(n)';
CREATE FUNCTION main.jet_fix(n double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT trunc(n)';
CREATE FUNCTION main.jet_sgn(n double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT sign(n)::integer';
CREATE FUNCTION main.jet_nz(v anycompatible, d anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS 'SELECT coalesce(v, d)';
CREATE FUNCTION main.jet_nz(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$SELECT coalesce(t, '')$$;
CREATE FUNCTION main.jet_nz(n double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS 'SELECT coalesce(n, 0)';
CREATE FUNCTION main.jet_isnull(v anyelement) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT v IS NULL';
CREATE FUNCTION main.jet_isnull(t text) RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT t IS NULL';
CREATE FUNCTION main.jet_iif(c boolean, a anycompatible, b anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS
  'SELECT CASE WHEN c THEN a ELSE b END';
CREATE FUNCTION main.jet_iif(c double precision, a anycompatible, b anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS
  'SELECT CASE WHEN coalesce(c, 0) <> 0 THEN a ELSE b END';
-- Format: the date and number patterns the system writes.
CREATE FUNCTION main.jet_format(v double precision, f text DEFAULT '') RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE p text COLLATE "C"; ip text COLLATE "C"; q text COLLATE "C"; z integer;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  p := lower(coalesce(f, ''));
  IF p = '' OR p = 'general number' THEN RETURN main.jet_cstr(v); END IF;
  IF p = 'general date' THEN
    IF v = floor(v) THEN RETURN to_char(main.cv_day(v), 'DD/MM/YYYY'); END IF;
    RETURN to_char(timestamp '1899-12-30' + v * interval '1 day', 'DD/MM/YYYY HH24:MI:SS');
  END IF;
  IF p = 'short date' THEN p := 'dd/mm/yyyy'; END IF;
  IF p ~ '^[dmyhns/:. -]+$' AND p ~ '[dy]' THEN
    p := replace(replace(replace(replace(p, 'yyyy', 'YYYY'), 'dd', 'DD'), 'mm', 'MM'), 'yy', 'YY');
    p := replace(replace(p, 'hh', 'HH24'), 'nn', 'MI');
    RETURN to_char(timestamp '1899-12-30' + v * interval '1 day', p);
  END IF;
  IF p IN ('currency') THEN RETURN to_char(v, 'FML999,999,999,990.00'); END IF;
  IF p IN ('fixed') THEN RETURN to_char(v, 'FM999999999999990.00'); END IF;
  IF p IN ('standard') THEN RETURN to_char(v, 'FM999,999,999,999,990.00'); END IF;
  IF p ~ '^[#,0]*0(\.0+)?$' OR p ~ '^[#,0]*(\.0+)?$' THEN
    -- As many digits before the point as the number has: the pattern's zeros are only the fewest.
    ip := split_part(p, '.', 1);
    z := length(ip) - length(replace(ip, '0', ''));
    q := '';
    FOR i IN 1..15 LOOP
      q := CASE WHEN i <= z THEN '0' ELSE '9' END || q;
      IF i % 3 = 0 AND i < 15 AND position(',' IN ip) > 0 THEN q := ',' || q; END IF;
    END LOOP;
    IF position('.' IN p) > 0 THEN q := q || 'D' || split_part(p, '.', 2); END IF;
    RETURN btrim(to_char(v, 'FM' || q));
  END IF;
  RETURN main.jet_cstr(v);
END $$;
CREATE FUNCTION main.jet_format(t text, f text DEFAULT '') RETURNS text LANGUAGE sql IMMUTABLE AS
  $$SELECT CASE WHEN coalesce(f, '') = '' THEN t ELSE main.jet_format(main.jet_textdate(t), f) END$$;

-- Aggregates: First and Last take the first and last value that is not Null; a subquery's value
-- is its one row.
CREATE FUNCTION main.cv_first_step(s anyelement, v anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE STRICT AS 'SELECT s';
CREATE FUNCTION main.cv_last_step(s anyelement, v anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE STRICT AS 'SELECT v';
CREATE AGGREGATE main.jet_first(anyelement) (SFUNC = main.cv_first_step, STYPE = anyelement);
CREATE AGGREGATE main.jet_last(anyelement) (SFUNC = main.cv_last_step, STYPE = anyelement);
CREATE FUNCTION main.cv_onerow_step(s anycompatiblearray, v anycompatible) RETURNS anycompatiblearray LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF s IS NOT NULL THEN RAISE EXCEPTION 'At most one record can be returned by this subquery.'; END IF;
  RETURN ARRAY[v];
END $$;
CREATE FUNCTION main.cv_onerow_final(s anycompatiblearray) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS 'SELECT s[1]';
CREATE AGGREGATE main.jet_onerow(anycompatible) (SFUNC = main.cv_onerow_step, STYPE = anycompatiblearray, FINALFUNC = main.cv_onerow_final);
)SQL") + ServerLaterFunctionsSql();
}

// Every statement here is CREATE OR REPLACE or a DO block that looks before it changes, so the
// script can run on a database that already holds these objects. It starts with the date reader,
// so main.jet_cdate exists before the SQL-language functions here call it. The DO blocks work as
// follows. Indexes calling main.jet_textdate are dropped and made again on main.jet_datekey. Every
// main.jet_datekey index is rebuilt, so its keys follow that function's current body. An index
// that backs no constraint and has a column in PostgreSQL's default null order (indoption & 3 of 0
// or 3) is made again ASC NULLS FIRST or DESC NULLS LAST, so it is skipped next time. A main table
// with a rowid column but no one-column unique index on it gains UNIQUE (rowid).
QString ServerLaterFunctionsSql()
{
    // main.jet_cdatefn refuses a blank text to which main.jet_cdate would give Null.
    // main.jet_datekey passes year 2000 and yearless_null true, so a yearless text keys as Null
    // and the key never depends on today's date, as an IMMUTABLE index expression must not.
    // main.cv_put holds a value to its column. 3.5 into type 3 (dbInteger) is refused as
    // field:whole and 40000 as field:range. The text '12' is read as 12, and 'x' into type 8
    // (dbDate) is refused as field:date. main.cv_refuse raises check_violation with that name as
    // the constraint, so the failure reads as a column check.
    return ServerDateReaderSql() + QStringLiteral(R"SQL(
-- CDate written in a statement: a blank text is no date (the dates read out of columns stay lenient).
CREATE OR REPLACE FUNCTION main.jet_cdatefn(t text) RETURNS double precision LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF btrim(t, ' ') = '' THEN RAISE EXCEPTION 'Data type mismatch in criteria expression.'; END IF;
  RETURN main.jet_cdate(t);
END $$;
-- A date function given a text reads it as CDate does.
CREATE OR REPLACE FUNCTION main.jet_datevalue(t text) RETURNS double precision LANGUAGE sql STABLE AS 'SELECT floor(main.jet_cdate(t))';
CREATE OR REPLACE FUNCTION main.jet_year(t text) RETURNS integer LANGUAGE sql STABLE AS 'SELECT main.jet_year(main.jet_cdate(t))';
CREATE OR REPLACE FUNCTION main.jet_month(t text) RETURNS integer LANGUAGE sql STABLE AS 'SELECT main.jet_month(main.jet_cdate(t))';
CREATE OR REPLACE FUNCTION main.jet_day(t text) RETURNS integer LANGUAGE sql STABLE AS 'SELECT main.jet_day(main.jet_cdate(t))';
CREATE OR REPLACE FUNCTION main.jet_dateadd(iv text, n double precision, t text) RETURNS double precision LANGUAGE sql STABLE AS
  'SELECT main.jet_dateadd(iv, n, main.jet_cdate(t))';
CREATE OR REPLACE FUNCTION main.jet_datediff(iv text, a text, b text, f1 bigint DEFAULT 1, f2 bigint DEFAULT 1) RETURNS integer
  LANGUAGE sql STABLE AS 'SELECT main.jet_datediff(iv, main.jet_cdate(a), main.jet_cdate(b), f1, f2)';
CREATE OR REPLACE FUNCTION main.jet_datediff(iv text, a double precision, b text, f1 bigint DEFAULT 1, f2 bigint DEFAULT 1)
  RETURNS integer LANGUAGE sql STABLE AS 'SELECT main.jet_datediff(iv, a, main.jet_cdate(b), f1, f2)';
CREATE OR REPLACE FUNCTION main.jet_datediff(iv text, a text, b double precision, f1 bigint DEFAULT 1, f2 bigint DEFAULT 1)
  RETURNS integer LANGUAGE sql STABLE AS 'SELECT main.jet_datediff(iv, main.jet_cdate(a), b, f1, f2)';

-- The key of a date index on a text column: the text's date as main.jet_textdate reads it, Null
-- where that gives Null, and NaN (above every date) for a text that is no date, which
-- main.jet_textdate refuses: a row holding one is stored, as in a file, and a date condition on the
-- key reads it apart. A date without a year is Null whatever the year (a key cannot follow the clock).
-- PL/pgSQL, never inlined: a statement's key must stay the index's expression.
CREATE OR REPLACE FUNCTION main.jet_datekey(t text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS
  'BEGIN RETURN main.cv_readdate(t, 2000, true); END';

-- A value stored into a number or date column by a statement, held to what a file's column takes:
-- a text that reads as a number is that number and any other text is refused, and so are a
-- fraction in a whole-number column and a value beyond the column's range. A refusal is the
-- failed check of a file's column, named "<table>.<field>:<kind>". jettype is the field's type.
CREATE OR REPLACE FUNCTION main.cv_refuse(check_name text) RETURNS double precision LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RAISE EXCEPTION 'value refused by %', check_name USING ERRCODE = 'check_violation', CONSTRAINT = check_name;
END $$;
CREATE OR REPLACE FUNCTION main.cv_put(v numeric, field text, jettype integer) RETURNS double precision LANGUAGE sql VOLATILE AS $$
SELECT CASE WHEN v IS NULL THEN NULL
  WHEN jettype IN (2, 3, 4) AND (v <> trunc(v) OR abs(v) >= 9223372036854775808) THEN main.cv_refuse(field || ':whole')
  WHEN v < CASE jettype WHEN 2 THEN 0 WHEN 3 THEN -32768 WHEN 4 THEN -2147483648 WHEN 5 THEN -922337203685477.5808
                        WHEN 6 THEN -3.402823466e38 WHEN 8 THEN -657434 ELSE -1.7976931348623157e308 END
    OR v > CASE jettype WHEN 2 THEN 255 WHEN 3 THEN 32767 WHEN 4 THEN 2147483647 WHEN 5 THEN 922337203685477.5807
                        WHEN 6 THEN 3.402823466e38 WHEN 8 THEN 2958465.99999999999 ELSE 1.7976931348623157e308 END
    THEN main.cv_refuse(field || ':range')
  ELSE v::double precision END$$;
CREATE OR REPLACE FUNCTION main.cv_put(v double precision, field text, jettype integer) RETURNS double precision LANGUAGE sql VOLATILE AS
  'SELECT main.cv_put(v::numeric, field, jettype)';
CREATE OR REPLACE FUNCTION main.cv_put(v text, field text, jettype integer) RETURNS double precision LANGUAGE sql VOLATILE AS $$
SELECT CASE WHEN v IS NULL THEN NULL
  WHEN v COLLATE "C" ~ '^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$' THEN main.cv_put(v::numeric, field, jettype)
  ELSE main.cv_refuse(field || CASE WHEN jettype = 8 THEN ':date' WHEN jettype IN (2, 3, 4) THEN ':whole' ELSE ':number' END) END$$;

-- Date indexes made by an earlier build keyed by main.jet_textdate, which refuses a text that is no date.
DO $$
DECLARE ix record;
BEGIN
  FOR ix IN SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'main' AND indexdef LIKE '%jet_textdate(%' LOOP
    EXECUTE format('DROP INDEX main.%I', ix.indexname);
    EXECUTE replace(ix.indexdef, 'jet_textdate(', 'jet_datekey(');
  END LOOP;
END $$;

-- Date indexes keyed by an earlier main.jet_datekey, which read fewer texts as dates.
DO $$
DECLARE ix record;
BEGIN
  FOR ix IN SELECT indexname FROM pg_indexes WHERE schemaname = 'main' AND indexdef LIKE '%jet_datekey(%' LOOP
    EXECUTE format('REINDEX INDEX main.%I', ix.indexname);
  END LOOP;
END $$;

-- Indexes made before a sort said where its Nulls go (first ascending, as a file puts them): made
-- again so, or a sort could no longer walk them; a partial index keeps its condition.
DO $$
DECLARE ix record; cols text; k integer;
BEGIN
  FOR ix IN SELECT i.indexrelid, c.relname AS iname, t.relname AS tname, i.indisunique AS uniq, i.indnkeyatts AS n,
                   i.indoption::int2[] AS opts, coalesce(' WHERE ' || pg_get_expr(i.indpred, i.indrelid), '') AS cond
            FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_class t ON t.oid = i.indrelid
            WHERE t.relnamespace = 'main'::regnamespace
              AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)
              AND EXISTS (SELECT 1 FROM unnest(i.indoption::int2[]) AS o WHERE o & 3 IN (0, 3)) LOOP
    cols := '';
    FOR k IN 0..ix.n - 1 LOOP
      cols := cols || CASE WHEN k > 0 THEN ', ' ELSE '' END || '(' || pg_get_indexdef(ix.indexrelid, k + 1, false) || ')'
              || CASE WHEN ix.opts[k] & 1 = 1 THEN ' DESC NULLS LAST' ELSE ' NULLS FIRST' END;
    END LOOP;
    EXECUTE format('DROP INDEX main.%I', ix.iname);
    EXECUTE format('CREATE %sINDEX %I ON main.%I (%s)%s', CASE WHEN ix.uniq THEN 'UNIQUE ' ELSE '' END, ix.iname, ix.tname, cols, ix.cond);
  END LOOP;
END $$;
-- Marks a database whose sorts and indexes put Nulls first ascending.
CREATE OR REPLACE FUNCTION main.cv_nulls_first() RETURNS boolean LANGUAGE sql IMMUTABLE AS 'SELECT true';

-- Tables made by an earlier build without an index on their row key: every read or edit by key
-- scanned the whole table.
DO $$
DECLARE t record;
BEGIN
  FOR t IN SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
           JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'rowid' AND NOT a.attisdropped
           WHERE n.nspname = 'main' AND c.relkind = 'r'
             AND NOT EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisunique
                             AND i.indnkeyatts = 1 AND i.indkey[0] = a.attnum) LOOP
    EXECUTE format('ALTER TABLE main.%I ADD UNIQUE (rowid)', t.relname);
  END LOOP;
END $$;
)SQL");
}

} // namespace db::detail
