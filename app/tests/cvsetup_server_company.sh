#!/bin/sh
# cvsetup in a fresh program folder whose corvane.ini keeps the second company on a server: the
# demonstration company gets its files, the server company only its update database, and cvsetup
# says why it made no database for it.
#
#   cvsetup_server_company.sh <cvsetup>
set -eu
cvsetup=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '[Locations]\nData=.\n[Company 1]\nCompany Name=Second Skip Company\nData Directory=co1\nDatabase=postgresql://office@dbserver/skips\n' \
    >"$dir/corvane.ini"
out=$("$cvsetup" "$dir")
fail() { echo "cvsetup_server_company: $1" >&2; exit 1; }
[ -s "$dir/cv.mdb" ] || fail "the demonstration company has no cv.mdb"
[ -s "$dir/co1/cv_update.mdb" ] || fail "the server company has no cv_update.mdb"
[ ! -e "$dir/co1/cv.mdb" ] || fail "a cv.mdb was made for the server company"
[ ! -e "$dir/co1/cv_misc.mdb" ] || fail "a cv_misc.mdb was made for the server company"
case $out in
*"is on the server postgresql://office@dbserver/skips: cvsetup makes no database there"*) ;;
*) fail "cvsetup did not say why: $out" ;;
esac
echo ok
