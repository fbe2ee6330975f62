#!/bin/sh
# cvmove killed part way, either way (file to server, server to file), at the moment it waits for
# the writers' lock after making its target: the retry is not refused, copies every table, and
# the source is as it was. Until the retry, the half-made server database is no source: cvmove
# from it says so, names the cvmove to run again, and makes nothing; so too when the retry itself
# is killed at any step of emptying it. A server that cannot be reached is named by host and port.
#
#   cvmove_killed.sh <program folder> <cvsetup> <file holding the server's maintenance URI>
#
# CV_PG_URI, when set, names the server instead of the file.
set -eu
program=$1
cvsetup=$2
uri=${CV_PG_URI:-$(cat "$3")}
dir=$(mktemp -d)
stamp="$(date +%s)_$$"
onserver="killed_$stamp"
target="${uri%/*}/$onserver"
holder=""
cleanup() {
    [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
    psql "$uri" -qAtc "DROP DATABASE IF EXISTS $onserver WITH (FORCE)" >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "cvmove_killed: $1" >&2; exit 1; }

# The writers' lock of a server database, held by another session until let go.
writers_lock=$((0x43565752))
hold() {
    psql "$1" -qAt -c "SELECT pg_advisory_lock($writers_lock, 1)" -c "SELECT pg_sleep(600)" >/dev/null 2>&1 &
    holder=$!
    for i in $(seq 1 200); do
        [ "$(psql "$1" -qAtc "SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database WHERE d.datname = current_database() AND l.locktype = 'advisory' AND l.granted AND l.objid = 1")" = 1 ] && return 0
        sleep 0.1
    done
    fail "the writers' lock was not taken"
}
# The holding session ended on the server (its client's end alone would leave it holding).
let_go() {
    psql "$1" -qAtc "SELECT pg_terminate_backend(l.pid) FROM pg_locks l JOIN pg_database d ON d.oid = l.database WHERE d.datname = current_database() AND l.locktype = 'advisory' AND l.granted AND l.objid = 1" >/dev/null
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
    holder=""
}
# Starts cvmove from $1 to $2, waits until it waits for the lock in database $3, and kills it.
kill_waiting() {
    "$program/cvmove" "$1" "$2" >"$dir/killed.out" 2>&1 &
    pid=$!
    for i in $(seq 1 600); do
        [ "$(psql "$3" -qAtc "SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database WHERE d.datname = current_database() AND l.locktype = 'advisory' AND NOT l.granted")" -gt 0 ] && break
        kill -0 $pid 2>/dev/null || fail "cvmove ended before it waited: $(cat "$dir/killed.out")"
        sleep 0.1
    done
    kill -9 $pid
    wait $pid 2>/dev/null || true
}
retry() {
    "$program/cvmove" "$1" "$2" >"$dir/retry.out" 2>&1 || fail "the retry from $1 failed: $(cat "$dir/retry.out")"
    grep -q "Every table copied and found the same." "$dir/retry.out" || fail "the retry did not check the copy: $(cat "$dir/retry.out")"
}

"$cvsetup" "$dir/program" >/dev/null || fail "cvsetup failed"
mv "$dir/program/co1/cv.mdb" "$dir/cv.mdb"
rm -rf "$dir/program"
before=$(sqlite3 "$dir/cv.mdb" .dump | md5sum)

# File to server: the database made, then killed waiting to write it.
psql "$uri" -qAtc "CREATE DATABASE $onserver TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'" >/dev/null
hold "$target"
kill_waiting "$dir/cv.mdb" "$target" "$target"
let_go "$target"
# Copied from, to a file or to another server database: refused, naming the first cvmove, and
# nothing made.
other="other_$stamp"
for to in "$dir/half.mdb" "${uri%/*}/$other"; do
    if "$program/cvmove" "$target" "$to" >"$dir/refused.out" 2>&1; then
        fail "cvmove from the half-made database to $to went through: $(cat "$dir/refused.out")"
    fi
    grep -qF "cvmove: Nothing is copied from $target. The copy of a company into the server database $onserver did not finish" \
        "$dir/refused.out" || fail "cvmove from the half-made database did not say why: $(cat "$dir/refused.out")"
    grep -qF "Run that cvmove again, from the file $dir/cv.mdb to this database (cvmove $dir/cv.mdb $target)" \
        "$dir/refused.out" || fail "cvmove did not name the cvmove to run again: $(cat "$dir/refused.out")"
done
rm "$dir/refused.out"
[ "$(ls "$dir")" = "$(printf 'cv.mdb\nkilled.out')" ] || fail "left behind: $(ls "$dir")"
[ "$(psql "$uri" -qAtc "SELECT count(*) FROM pg_database WHERE datname = '$other'")" = 0 ] || fail "$other was made"

# The retry killed while it empties the half-made database, at each of its steps: each schema it
# drops (and the mark it makes again) held by another session, the retry killed waiting there and
# its server session ended with it, as if killed between two statements. Whatever it had done,
# the database is still no source.
# The mark last: a retry emptying the database takes the others out before it marks it again.
schemas="$(psql "$target" -qAtc "SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg\_%' AND nspname NOT IN ('information_schema', 'cvmove_unfinished') ORDER BY oid") cvmove_unfinished"
[ "$(echo $schemas | wc -w)" -ge 3 ] || fail "the half-made database holds too few schemas: $schemas"
for schema in $schemas; do
    # A lock on the schema that its DROP (and a COMMENT on it) waits for.
    psql "$target" -qAt -c "BEGIN; COMMENT ON SCHEMA \"$schema\" IS 'held'; SELECT pg_sleep(600)" >/dev/null 2>&1 &
    holder=$!
    for i in $(seq 1 201); do
        [ "$(psql "$target" -qAtc "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND query LIKE '%pg_sleep(600)%' AND state = 'active' AND pid <> pg_backend_pid()")" = 1 ] && break
        [ "$i" -lt 201 ] || fail "the schema $schema was not held"
        sleep 0.1
    done
    "$program/cvmove" "$dir/cv.mdb" "$target" >"$dir/emptying.out" 2>&1 &
    pid=$!
    for i in $(seq 1 600); do
        [ "$(psql "$target" -qAtc "SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database WHERE d.datname = current_database() AND NOT l.granted")" -gt 0 ] && break
        kill -0 $pid 2>/dev/null || fail "cvmove ended before it waited at $schema: $(cat "$dir/emptying.out")"
        sleep 0.1
    done
    kill -9 $pid
    wait $pid 2>/dev/null || true
    psql "$target" -qAtc "SELECT pg_terminate_backend(l.pid) FROM pg_locks l JOIN pg_database d ON d.oid = l.database WHERE d.datname = current_database() AND NOT l.granted" >/dev/null
    psql "$target" -qAtc "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() AND query LIKE '%pg_sleep(600)%' AND pid <> pg_backend_pid()" >/dev/null
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
    holder=""
    if "$program/cvmove" "$target" "$dir/half.mdb" >"$dir/refused.out" 2>&1; then
        fail "killed emptying at $schema, cvmove from the database went through: $(cat "$dir/refused.out")"
    fi
    grep -qF "cvmove: Nothing is copied from $target. The copy of a company into the server database $onserver did not finish" \
        "$dir/refused.out" || fail "killed emptying at $schema, cvmove from the database did not say why: $(cat "$dir/refused.out")"
    rm -f "$dir/refused.out" "$dir/emptying.out" "$dir/half.mdb.cvmove-unfinished"
done
[ "$(ls "$dir")" = "$(printf 'cv.mdb\nkilled.out')" ] || fail "left behind: $(ls "$dir")"
retry "$dir/cv.mdb" "$target"
[ "$(sqlite3 "$dir/cv.mdb" .dump | md5sum)" = "$before" ] || fail "the source file changed"

# Server to file: the file made, then killed waiting to read the server database.
# pg_dump's plain text without its random \restrict key.
dump_of() { pg_dump "$1" | grep -v '^\\[a-z]*restrict ' | md5sum; }
server_before=$(dump_of "$target")
hold "$target"
kill_waiting "$target" "$dir/back.mdb" "$target"
let_go "$target"
retry "$target" "$dir/back.mdb"
[ "$(dump_of "$target")" = "$server_before" ] || fail "the source database changed"
[ -s "$dir/back.mdb" ] || fail "no copy made"
[ "$(ls "$dir")" = "$(printf 'back.mdb\ncv.mdb\nkilled.out\nretry.out')" ] || fail "left behind: $(ls "$dir")"

# Nothing listens on port 1: the server is named by host and port, either way, and what was asked
# of its maintenance database when cvmove went there; never a database the user did not name.
down="postgresql://office@127.0.0.1:1/skips"
unreached() {
    if "$program/cvmove" "$1" "$2" >"$dir/down.out" 2>&1; then
        fail "cvmove $1 $2 went through"
    fi
    grep -qF "cvmove: $3" "$dir/down.out" || fail "cvmove $1 $2 did not name the server: $(cat "$dir/down.out")"
    rm "$dir/down.out"
}
unreached "$dir/cv.mdb" "$down" "Cannot connect to the server at 127.0.0.1, port 1, to see whether the database skips is there (through the server's maintenance database postgres): "
unreached "$down" "$dir/down.mdb" "Cannot connect to the server database skips on the server at 127.0.0.1, port 1: "
[ "$(ls "$dir")" = "$(printf 'back.mdb\ncv.mdb\nkilled.out\nretry.out')" ] || fail "left behind: $(ls "$dir")"
echo ok
