#!/bin/sh
# Two companies of one program folder moved onto the server with cvmove, then cvsetup run again:
# each gets the note and ticket-data templates cvmove does not carry, in its own server database,
# and its update database in its own data folder. A company whose server database is empty is
# said to hold none, naming the cvmove that puts one there.
#
#   cvsetup_two_server_companies.sh <program folder> <cvsetup> <file holding the server's maintenance URI>
#
# CV_PG_URI, when set, names the server instead of the file.
set -eu
program=$1
cvsetup=$2
uri=${CV_PG_URI:-$(cat "$3")}
dir=$(mktemp -d)
stamp="$(date +%s)_$$"
one="setup1_$stamp"
two="setup2_$stamp"
empty="setup3_$stamp"
cleanup() {
    for d in "$one" "$two" "$empty"; do
        psql "$uri" -qAtc "DROP DATABASE IF EXISTS $d WITH (FORCE)" >/dev/null 2>&1 || true
    done
    rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "cvsetup_two_server_companies: $1" >&2; exit 1; }

# A third company in corvane.ini beside the two cvsetup writes, each in files at first.
"$cvsetup" "$dir" >/dev/null || fail "cvsetup failed"
printf '[Company 2]\nCompany Name=Third Skip Company\nData Directory=co2\n' >>"$dir/corvane.ini"
"$cvsetup" "$dir" >/dev/null || fail "cvsetup failed with a second company"
[ -s "$dir/co2/cv.mdb" ] || fail "the company of [Company 2] got no cv.mdb"

# Both moved onto the server and named there in corvane.ini.
for n in 1 2; do
    [ $n = 1 ] && database=$one || database=$two
    target="${uri%/*}/$database"
    "$program/cvmove" "$dir/co$n/cv.mdb" "$target" >"$dir/move.out" 2>&1 || fail "cvmove of co$n failed: $(cat "$dir/move.out")"
    sed -i -e "s|^Data Directory=co$n\r\\?\$|&\nDatabase=$target|" "$dir/corvane.ini"
    grep -q "^Database=$target" "$dir/corvane.ini" || fail "corvane.ini names no server database for co$n"
    rm -f "$dir/co$n/cv_update.mdb"
done

"$cvsetup" "$dir" >"$dir/setup.out" 2>&1 || fail "cvsetup failed: $(cat "$dir/setup.out")"
for n in 1 2; do
    [ $n = 1 ] && database=$one || database=$two
    target="${uri%/*}/$database"
    grep -q "the company on the server $target got its ticket-data template" "$dir/setup.out" ||
        fail "cvsetup delivered nothing to co$n: $(cat "$dir/setup.out")"
    [ -s "$dir/co$n/cv_update.mdb" ] || fail "co$n has no cv_update.mdb"
    templates=$(psql "$target" -qAtc "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'main' AND table_name IN ('dn_template', 'cn_template', 'str_ticketdata')")
    [ "$templates" = 3 ] || fail "the templates are not in the server database of co$n ($templates)"
done

psql "$uri" -qAtc "CREATE DATABASE $empty" >/dev/null || fail "cannot make an empty database"
printf '[Company 3]\nCompany Name=Empty Skip Company\nData Directory=co3\nDatabase=%s\n' "${uri%/*}/$empty" >>"$dir/corvane.ini"
"$cvsetup" "$dir" >"$dir/setup.out" 2>&1 || fail "cvsetup failed with an empty server database: $(cat "$dir/setup.out")"
grep -q "The server database $empty holds no company. cvmove puts one there" "$dir/setup.out" ||
    fail "cvsetup did not say the empty database holds no company: $(cat "$dir/setup.out")"
echo ok
