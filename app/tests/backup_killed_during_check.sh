#!/bin/sh
# A station killed (kill -9) while its backup of a server company checks the dump: the check's
# pg_restore ends with it, within seconds, where it went on restoring on the server. The next
# backup goes through and takes away the scratch database the killed one left, which carries the
# mark of a backup run; the one an earlier version would have left carries none and stays.
#
#   backup_killed_during_check.sh <program folder> <cvsetup> <cv_backup_run> <file holding the server's maintenance URI>
#
# CV_PG_URI, when set, names the server instead of the file.
set -eu
umask 022
program=$1
cvsetup=$2
backup_run=$3
uri=${CV_PG_URI:-$(cat "$4")}
dir=$(mktemp -d)
db="killedcheck_$(date +%s)_$$"
target="${uri%/*}/$db"
# The company's scratch databases: its name's first 24 bytes, a hash of its whole name.
scratch="$(printf %s "$db" | cut -c1-24)_$(printf %s "$db" | sha256sum | cut -c1-8)_check_"
scratches() {
    psql "$uri" -qAtc "SELECT datname FROM pg_database WHERE left(datname, length('$scratch')) = '$scratch' ORDER BY 1"
}
# The single one an earlier version made.
earlier="${db}_backup_check"
station=""
restore=""
cleanup() {
    [ -z "$station" ] || kill -9 "$station" 2>/dev/null || true
    [ -z "$restore" ] || kill -9 "$restore" 2>/dev/null || true
    for d in $(scratches 2>/dev/null) "$earlier" "$db"; do
        psql "$uri" -qAtc "DROP DATABASE IF EXISTS $d WITH (FORCE)" >/dev/null 2>&1 || true
    done
    rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "backup_killed_during_check: $1" >&2; exit 1; }
# Gone, or only a zombie nobody has reaped yet.
running() { [ -d "/proc/$1" ] && [ "$(sed 's/.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

export HOME="$dir/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$dir/backups" "$dir/bin"
"$cvsetup" "$dir/program" >/dev/null || fail "cvsetup failed"
cp "$backup_run" "$dir/program/"
"$program/cvmove" "$dir/program/co1/cv.mdb" "$target" >"$dir/move.out" 2>&1 || fail "cvmove failed: $(cat "$dir/move.out")"
# The company on the server, opened at start.
sed -i -e "s|^Data Directory=co1\r\\?\$|&\nDatabase=$target|" -e 's|^Default Company=.*|Default Company=1|' "$dir/program/corvane.ini"
grep -q "^Database=$target\$" "$dir/program/corvane.ini" || fail "corvane.ini took no Database="

# A pg_restore that checks for as long as it is let: it notes its process and waits.
cat >"$dir/bin/pg_restore" <<SCRIPT
#!/bin/sh
echo \$\$ >"$dir/restore.pid"
exec sleep 600
SCRIPT
chmod +x "$dir/bin/pg_restore"
(cd "$dir/program" && PATH="$dir/bin:$PATH" exec ./cv_backup_run "$dir/backups") >"$dir/killed.out" 2>&1 &
station=$!
for i in $(seq 1 1200); do
    [ -s "$dir/restore.pid" ] && break
    running "$station" || fail "the backup ended before its check: $(cat "$dir/killed.out")"
    sleep 0.1
done
[ -s "$dir/restore.pid" ] || fail "the backup never came to its check: $(cat "$dir/killed.out")"
restore=$(cat "$dir/restore.pid")
running "$restore" || fail "the check's pg_restore is not running"
kill -9 "$station"
wait "$station" 2>/dev/null || true
station=""
for i in $(seq 1 50); do
    running "$restore" || break
    sleep 0.1
done
! running "$restore" || fail "the check's pg_restore goes on after the station was killed"
restore=""

# The killed run left its scratch database; its session on the server, holding that database's
# lock, ends as the server sees the station gone.
left=$(scratches)
[ "$(echo "$left" | grep -c .)" = 1 ] || fail "the killed run left no one scratch database: \"$left\""
locks() {
    psql "$target" -qAtc "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"
}
for i in $(seq 1 100); do
    [ "$(locks)" = 0 ] && break
    sleep 0.1
done
[ "$(locks)" = 0 ] || fail "the killed run's session on the server still holds its lock"
# An earlier version's scratch database, left by its killed run too, holding a row.
psql "$uri" -qAtc "CREATE DATABASE $earlier" >/dev/null || fail "cannot make the earlier version's scratch database"
psql "${uri%/*}/$earlier" -qAtc "CREATE TABLE t AS SELECT 1 AS x" >/dev/null || fail "cannot fill the earlier version's scratch database"

# The next backup, with the real pg_restore, goes through and leaves no scratch database.
(cd "$dir/program" && timeout 300 ./cv_backup_run "$dir/backups") >"$dir/next.out" 2>&1 ||
    fail "the next backup failed: $(cat "$dir/next.out")"
left=$(scratches)
[ -z "$left" ] || fail "scratch databases are left: $left"
[ "$(psql "${uri%/*}/$earlier" -qAtc "SELECT count(*) FROM t")" = 1 ] ||
    fail "the earlier version's scratch database, which carries no mark, was not left as it was"
echo "backup_killed_during_check: ok"
