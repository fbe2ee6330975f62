#!/bin/sh
# Two companies of one firm, each at a station of its own, back up into one backup folder at
# once, as users of the two do: their short names ("A/B Skips", "AB Skips") give one archive name.
# Whichever run says it made its archive, that archive is there afterwards, whole and marked as its
# company's; a run that did not make one says it was refused for the other company; nothing of a
# run is left behind. Several rounds, so that the runs meet at different moments.
#
#   two_companies_one_backup_folder.sh <program folder> <cvsetup> <cv_backup_run>
set -eu
umask 022
program=$1
cvsetup=$2
backup_run=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "two_companies_one_backup_folder: $1" >&2; exit 1; }

export HOME="$dir/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$dir/backups"
for station in one two; do
    mkdir -p "$dir/$station"
    "$cvsetup" "$dir/$station" >/dev/null || fail "cvsetup failed in $station"
    cp "$backup_run" "$dir/$station/"
done
# The company each opens at start gets its short name, wherever that is.
name_one="A/B Skips"
name_two="AB Skips"
for db in "$dir/one/cv.mdb" "$dir/one/co1/cv.mdb"; do sqlite3 "$db" "UPDATE Comp SET ShortName = '$name_one'"; done
for db in "$dir/two/cv.mdb" "$dir/two/co1/cv.mdb"; do sqlite3 "$db" "UPDATE Comp SET ShortName = '$name_two'"; done

run() {
    (
        status=0
        cd "$dir/$1" && timeout 300 ./cv_backup_run "$dir/backups" >"$dir/$1.out" 2>&1 || status=$?
        echo $status >"$dir/$1.status"
    )
}
for round in 1 2 3; do
    rm -rf "$dir/backups" && mkdir -p "$dir/backups"
    run one &
    run two &
    wait
    made=0
    for station in one two; do
        status=$(cat "$dir/$station.status")
        out="$dir/$station.out"
        if [ "$station" = one ]; then own=$name_one other=$name_two; else own=$name_two other=$name_one; fi
        if [ "$status" = 0 ]; then
            made=$((made + 1))
            archive=$(sed -n 's/^Backup File, \(.*\) created successfully\.\.\.\.$/\1/p' "$out")
            [ -n "$archive" ] || fail "round $round: $station says it made no archive: $(cat "$out")"
            [ -f "$archive" ] || fail "round $round: the archive $station made is gone: $archive"
            unzip -tq "$archive" >/dev/null || fail "round $round: the archive $station made is not whole"
            unzip -z "$archive" | grep -qxF "Corvane backup of $own" ||
                fail "round $round: $archive is not marked as $own's: $(unzip -z "$archive")"
        else
            grep -qF "$other" "$out" || fail "round $round: $station failed without naming $other: $(cat "$out")"
            grep -q "Backup FAILED" "$out" || fail "round $round: $station failed without saying so: $(cat "$out")"
        fi
    done
    [ "$made" -ge 1 ] || fail "round $round: neither company was backed up"
    left=$(ls -A "$dir/backups" | grep -v '\.crb$' || true)
    [ -z "$left" ] || fail "round $round: left in the backup folder: $left"
done
echo "two_companies_one_backup_folder: ok"
