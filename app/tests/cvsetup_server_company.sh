#!/bin/sh
# cvsetup in a fresh program folder whose corvane.ini keeps two companies on a server and a third in
# files of its own folder: the demonstration company gets its files, each server company only its
# update database (cvsetup says why it made no database for it), the third company its files.
#
#   cvsetup_server_company.sh <cvsetup>
set -eu
cvsetup=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '[Locations]\nData=.\n[Company 1]\nCompany Name=Second Skip Company\nData Directory=co1\nDatabase=postgresql://office@dbserver/skips\n[Company 2]\nCompany Name=Third\nData Directory=co2\nDatabase=postgresql://office@dbserver/third\n[Company 3]\nCompany Name=Fourth\nData Directory=fourth\n' \
    >"$dir/corvane.ini"
out=$("$cvsetup" "$dir")
fail() { echo "cvsetup_server_company: $1" >&2; exit 1; }
[ -s "$dir/cv.mdb" ] || fail "the demonstration company has no cv.mdb"
[ -s "$dir/co1/cv_update.mdb" ] || fail "the server company has no cv_update.mdb"
[ ! -e "$dir/co1/cv.mdb" ] || fail "a cv.mdb was made for the server company"
[ ! -e "$dir/co1/cv_misc.mdb" ] || fail "a cv_misc.mdb was made for the server company"
[ -s "$dir/co2/cv_update.mdb" ] || fail "the second server company has no cv_update.mdb"
[ ! -e "$dir/co2/cv.mdb" ] || fail "a cv.mdb was made for the second server company"
for f in cv.mdb cv_misc.mdb cv_update.mdb; do
    [ -s "$dir/fourth/$f" ] || fail "the company in files of its own folder has no $f"
done
for name in skips third; do
    case $out in
    *"is on the server postgresql://office@dbserver/$name: cvsetup makes no database there"*) ;;
    *) fail "cvsetup did not say why for $name: $out" ;;
    esac
done
echo ok
