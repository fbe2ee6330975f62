#!/bin/sh
# The README's "Several workstations" set-up on a server, followed as written: two program folders,
# each set up by cvsetup; the second company moved onto the server with cvmove; both corvane.ini
# files naming the server database; cvsetup run again to deliver the moved company's templates;
# both programs started at once on that company. Each must open it and end cleanly, and a
# station so set up prints its reports.
#
#   several_workstations.sh <program folder> <cvsetup> <file holding the server's maintenance URI> <cv_report_run>
#
# CV_PG_URI, when set, names the server instead of the file.
set -eu
program=$1
cvsetup=$2
uri=${CV_PG_URI:-$(cat "$3")}
report_run=$4
dir=$(mktemp -d)
database="walk_$(date +%s)_$$"
target="${uri%/*}/$database"
cleanup() {
    psql "$uri" -qAtc "DROP DATABASE IF EXISTS $database WITH (FORCE)" >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "several_workstations: $1" >&2; exit 1; }

# Every workstation runs its own program folder.
for station in one two; do
    mkdir -p "$dir/$station"
    cp "$program/corvane" "$program/kelvry" "$program/cvmove" "$dir/$station/"
    "$cvsetup" "$dir/$station" >/dev/null || fail "cvsetup failed in $station"
done

# The company moved onto the server (the database is made when missing), checked table by table.
"$dir/one/cvmove" "$dir/one/co1/cv.mdb" "$target" >"$dir/move.out" 2>&1 || fail "cvmove failed: $(cat "$dir/move.out")"
grep -q "Every table copied and found the same." "$dir/move.out" || fail "cvmove did not check the copy: $(cat "$dir/move.out")"

# Both corvane.ini name the server database in the company's section; the company is the one
# each opens at start.
for station in one two; do
    ini="$dir/$station/corvane.ini"
    sed -i -e "s|^Data Directory=co1.*|&\nDatabase=$target|" -e 's|^Default Company=.*|Default Company=1|' "$ini"
    grep -q "^Database=$target" "$ini" || fail "corvane.ini of $station names no server database"
done

# cvsetup once more: the moved company gets the templates its misc tables lack there, once.
"$cvsetup" "$dir/one" >"$dir/setup.out" 2>&1 || fail "cvsetup failed: $(cat "$dir/setup.out")"
grep -q "got its ticket-data template" "$dir/setup.out" || fail "cvsetup delivered nothing: $(cat "$dir/setup.out")"
"$cvsetup" "$dir/two" >"$dir/setup.out" 2>&1 || fail "cvsetup failed: $(cat "$dir/setup.out")"
! grep -q "got its ticket-data template" "$dir/setup.out" || fail "cvsetup delivered the template twice"

# Both stations start on the company at once.
. "$(dirname "$0")/start_two_stations.sh"

# They worked on the server database: each registered itself there (an ended program's row stays
# until a later start clears it), and the templates the move did not carry are there now.
stations=$(psql "$target" -qAtc 'SELECT string_agg(DISTINCT "StnID", $$ $$ ORDER BY "StnID") FROM main."Connections"')
if unshare -u true 2>/dev/null; then
    [ "$stations" = "YARD1 YARD2" ] || fail "the stations registered on the server are \"$stations\""
else
    [ -n "$stations" ] || fail "no station registered on the server"
fi
templates=$(psql "$target" -qAtc "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'main' AND table_name IN ('dn_template', 'cn_template', 'str_ticketdata')")
[ "$templates" = 3 ] || fail "the templates are not in the server database ($templates)"

# A station set up so prints its reports.
. "$(dirname "$0")/station_prints.sh"
echo ok
