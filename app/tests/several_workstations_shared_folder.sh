#!/bin/sh
# The README's "Several workstations" set-up on a shared folder, followed as written: two program
# folders, each set up by cvsetup, whose corvane.ini both name one data folder for the second
# company; both programs started at once on that company. Each must pass the folder's lock check,
# open the company and end cleanly, registered as its own station in the one cv.mdb; a station so
# set up prints its reports.
#
#   several_workstations_shared_folder.sh <program folder> <cvsetup> <cv_report_run>
set -eu
# As a default Debian account starts programs: what they make must not depend on a stricter umask.
umask 022
program=$1
cvsetup=$2
report_run=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "several_workstations_shared_folder: $1" >&2; exit 1; }

# Every workstation runs its own program folder.
for station in one two; do
    mkdir -p "$dir/$station"
    cp "$program/corvane" "$program/kelvry" "$dir/$station/"
    "$cvsetup" "$dir/$station" >/dev/null || fail "cvsetup failed in $station"
done

# The company's data folder is on the file server; both corvane.ini name it as the company's data
# folder, and the company is the one each opens at start.
shared="$dir/server/skips"
mkdir -p "$dir/server"
mv "$dir/one/co1" "$shared"
for station in one two; do
    ini="$dir/$station/corvane.ini"
    sed -i -e "s|^Data Directory=co1.*|Data Directory=$shared|" -e 's|^Default Company=.*|Default Company=1|' "$ini"
    grep -q "^Data Directory=$shared" "$ini" || fail "corvane.ini of $station names no shared folder"
done

# Both stations start on the company at once.
. "$(dirname "$0")/start_two_stations.sh"

# They worked on the shared company: each registered itself in its cv.mdb (an ended program's row
# stays until a later start clears it), not in the co1 cvsetup left in the second station's folder;
# the lock check's probe files are gone.
stations=$(sqlite3 "$shared/cv.mdb" "SELECT group_concat(StnID, ' ') FROM (SELECT DISTINCT StnID FROM Connections ORDER BY StnID)")
if unshare -u true 2>/dev/null; then
    [ "$stations" = "YARD1 YARD2" ] || fail "the stations registered in the shared company are \"$stations\""
else
    [ -n "$stations" ] || fail "no station registered in the shared company"
fi
! ls -a "$shared" | grep -q '^\.cvlocks-' || fail "the lock check left its probe files: $(ls -a "$shared")"

# Nothing cvsetup or the stations made is open to users outside the owner's group (the program
# files copied in above keep their own modes); the shared company's databases are the group's to
# write, since every station's user writes them.
open=$(find "$dir/one" "$dir/two" "$shared" -type f -perm /o=rwx ! -name corvane ! -name kelvry)
[ -z "$open" ] || fail "files open to other users: $open"
for file in cv.mdb cv_misc.mdb cv_update.mdb; do
    mode=$(stat -c %a "$shared/$file")
    [ "$mode" = 660 ] || fail "$file in the shared folder has mode $mode, not 660"
done

# A station set up so prints its reports.
. "$(dirname "$0")/station_prints.sh"
echo ok
