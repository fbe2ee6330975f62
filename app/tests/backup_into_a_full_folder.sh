#!/bin/sh
# A backup into a backup folder whose disk is full, as a user whose backup disk has filled up
# meets it: the run fails saying that the backup folder is full, naming it (not the company file
# it was copying, as SQLite's "cv.mdb: database or disk is full" alone did), and leaves nothing
# there. The folder is a small tmpfs mounted in a mount namespace of the test's own.
#
#   backup_into_a_full_folder.sh <cvsetup> <cv_backup_run>
set -eu
umask 022
cvsetup=$1
backup_run=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "backup_into_a_full_folder: $1" >&2; exit 1; }

# A skipped test would pass over what this checks: a machine without mount namespaces fails it.
unshare -rm true 2>/dev/null || fail "no mount namespace can be made here (unshare -rm), so no small full folder"
export HOME="$dir/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$dir/backups"
"$cvsetup" "$dir/program" >/dev/null || fail "cvsetup failed"
cp "$backup_run" "$dir/program/"

status=0
unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs "$1" && cd "$2" && { ./cv_backup_run "$1"; status=$?; echo "left: $(ls -A "$1")"; exit $status; }' \
    sh "$dir/backups" "$dir/program" >"$dir/run.out" 2>&1 || status=$?
[ "$status" = 1 ] || fail "the run did not fail as a backup does (status $status): $(cat "$dir/run.out")"
says="The backup folder $dir/backups/ is full: there is no room left on its disk for the backup ("
grep -qF "box: $says" "$dir/run.out" || fail "the box does not name the backup folder: $(cat "$dir/run.out")"
grep -qF "Backup FAILED: $says" "$dir/run.out" || fail "the log does not name the backup folder: $(cat "$dir/run.out")"
grep -qx "left: " "$dir/run.out" || fail "left in the backup folder: $(cat "$dir/run.out")"
echo "backup_into_a_full_folder: ok"
