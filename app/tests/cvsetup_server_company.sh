#!/bin/sh
# cvsetup in a fresh program folder whose corvane.ini keeps two companies on a server, a third in
# files of its own folder and a fourth on a server database whose name (48 letters, 72 bytes) is
# longer than a server keeps: the demonstration company gets its files, each server company only
# its update database (cvsetup says why it made no database for it), the third company its files;
# the fourth gets nothing, and cvsetup says why as start-up and cvmove do, and ends with status 1.
#
#   cvsetup_server_company.sh <cvsetup>
set -eu
cvsetup=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# corvane.ini is Windows-1252: "é" is the one byte \351 there.
long="$(printf '\351%.0s' $(seq 24))skips_yard_of_the_year25"
printf '[Locations]\nData=.\n[Company 1]\nCompany Name=Second Skip Company\nData Directory=co1\nDatabase=postgresql://office@dbserver/skips\n[Company 2]\nCompany Name=Third\nData Directory=co2\nDatabase=postgresql://office@dbserver/third\n[Company 3]\nCompany Name=Fourth\nData Directory=fourth\n[Company 4]\nCompany Name=Fifth\nData Directory=co4\nDatabase=postgresql://office@dbserver/%s\n' \
    "$long" >"$dir/corvane.ini"
status=0
"$cvsetup" "$dir" >"$dir/out" 2>"$dir/err" || status=$?
out=$(cat "$dir/out")
err=$(cat "$dir/err")
fail() { echo "cvsetup_server_company: $1" >&2; exit 1; }
[ "$status" = 1 ] || fail "cvsetup ended with status $status, not 1, for a company it could not set up: $out $err"
[ -s "$dir/cv.mdb" ] || fail "the demonstration company has no cv.mdb"
[ -s "$dir/co1/cv_update.mdb" ] || fail "the server company has no cv_update.mdb"
[ ! -e "$dir/co1/cv.mdb" ] || fail "a cv.mdb was made for the server company"
[ ! -e "$dir/co1/cv_misc.mdb" ] || fail "a cv_misc.mdb was made for the server company"
[ -s "$dir/co2/cv_update.mdb" ] || fail "the second server company has no cv_update.mdb"
[ ! -e "$dir/co2/cv.mdb" ] || fail "a cv.mdb was made for the second server company"
for f in cv.mdb cv_misc.mdb cv_update.mdb; do
    [ -s "$dir/fourth/$f" ] || fail "the company in files of its own folder has no $f"
done
[ -s "$dir/cv.lst" ] || fail "the backup list was not written"
for name in skips third; do
    case $out in
    *"is on the server postgresql://office@dbserver/$name: cvsetup makes no database there"*) ;;
    *) fail "cvsetup did not say why for $name: $out" ;;
    esac
done
[ ! -e "$dir/co4/cv_update.mdb" ] || fail "the company whose name is too long got a cv_update.mdb"
case $out in
*"skips_yard_of_the_year25"*) fail "cvsetup treated the name too long as a server company: $out" ;;
esac
case $err in
*"the company of $dir/co4 is not set up: The server database name "*"skips_yard_of_the_year25 is 72 bytes long: a server keeps at most 63 bytes of a name, so it would name another database. Give the database a shorter name."*) ;;
*) fail "cvsetup did not refuse the name too long as start-up does: $err" ;;
esac
echo ok
