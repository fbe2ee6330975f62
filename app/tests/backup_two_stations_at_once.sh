#!/bin/sh
# Two stations back up one server company at once, each into a backup folder of its own. Each
# station's data folder is its own, so cv.lck does not keep them apart: both runs must still make
# and check their archive, and leave no scratch database of the company on the server. The check's
# pg_restore of each run waits until the other run has come to its check too, so the two checks
# always overlap. Twice: both stations starting together, then the second starting once the
# first's scratch database is made and its check is waiting.
#
#   backup_two_stations_at_once.sh <program folder> <cvsetup> <cv_backup_run> <file holding the server's maintenance URI>
#
# CV_PG_URI, when set, names the server instead of the file.
set -eu
umask 022
program=$1
cvsetup=$2
backup_run=$3
uri=${CV_PG_URI:-$(cat "$4")}
dir=$(mktemp -d)
db="twostations_$(date +%s)_$$"
target="${uri%/*}/$db"
# The company's scratch databases: its name's first 24 bytes, a hash of its whole name.
scratch="$(printf %s "$db" | cut -c1-24)_$(printf %s "$db" | sha256sum | cut -c1-8)_check_"
scratches() {
    psql "$uri" -qAtc "SELECT datname FROM pg_database WHERE left(datname, length('$scratch')) = '$scratch' OR datname = '${db}_backup_check' ORDER BY 1"
}
cleanup() {
    for d in $(scratches 2>/dev/null) "$db"; do
        psql "$uri" -qAtc "DROP DATABASE IF EXISTS $d WITH (FORCE)" >/dev/null 2>&1 || true
    done
    rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "backup_two_stations_at_once: $1" >&2; exit 1; }

# Two stations are two computer names; a skipped test would pass over what this checks.
unshare -u true 2>/dev/null || fail "no UTS namespace can be made here (unshare -u), so no second station name"
real_restore=$(command -v pg_restore) || fail "no pg_restore on PATH"

export QT_QPA_PLATFORM=offscreen
mkdir -p "$dir/bin"
for station in one two; do
    mkdir -p "$dir/home_$station"
    HOME="$dir/home_$station" "$cvsetup" "$dir/$station" >/dev/null || fail "cvsetup failed in $station"
    cp "$backup_run" "$dir/$station/"
done
"$program/cvmove" "$dir/one/co1/cv.mdb" "$target" >"$dir/move.out" 2>&1 || fail "cvmove failed: $(cat "$dir/move.out")"
for station in one two; do
    ini="$dir/$station/corvane.ini"
    sed -i -e "s|^Data Directory=co1\r\\?\$|&\nDatabase=$target|" -e 's|^Default Company=.*|Default Company=1|' "$ini"
    grep -q "^Database=$target\$" "$ini" || fail "corvane.ini of $station names no server database"
done

# The check's pg_restore: notes that its run has come to the check (in the folder CV_AT_CHECK
# names), waits (a minute at most) for the other run's, then restores.
cat >"$dir/bin/pg_restore" <<SCRIPT
#!/bin/sh
touch "\$CV_AT_CHECK/\$\$"
i=0
while [ "\$(ls "\$CV_AT_CHECK" | wc -l)" -lt 2 ]; do
    i=\$((i + 1))
    [ \$i -le 600 ] || { echo "the other station's backup never came to its check" >&2; exit 1; }
    sleep 0.1
done
exec "$real_restore" "\$@"
SCRIPT
chmod +x "$dir/bin/pg_restore"

# run <round> <station> <name>: the station's backup into its folder of the round.
run() {
    mkdir -p "$dir/backups_$1_$2"
    status=0
    (cd "$dir/$2" && HOME="$dir/home_$2" CV_AT_CHECK="$dir/at_check_$1" PATH="$dir/bin:$PATH" timeout 300 \
        unshare -u sh -c 'hostname "$1" && exec ./cv_backup_run "$2"' sh "$3" "$dir/backups_$1_$2") \
        >"$dir/$1_$2.out" 2>&1 || status=$?
    echo $status >"$dir/$1_$2.status"
}

# round <round> <together|after>
round() {
    mkdir -p "$dir/at_check_$1"
    run "$1" one YARD1 &
    if [ "$2" = after ]; then
        for i in $(seq 1 600); do
            [ -z "$(ls "$dir/at_check_$1")" ] || break
            [ ! -f "$dir/$1_one.status" ] || break
            sleep 0.1
        done
    fi
    run "$1" two YARD2 &
    wait
    for station in one two; do
        [ "$(cat "$dir/$1_$station.status")" = 0 ] ||
            fail "round $1, the backup of $station failed: $(cat "$dir/$1_$station.out")"
    done
    [ "$(ls "$dir/at_check_$1" | wc -l)" = 2 ] || fail "round $1: the two checks did not overlap"
    for station in one two; do
        archives=$(ls "$dir/backups_$1_$station" | grep '\.crb$' || true)
        [ "$(echo "$archives" | grep -c .)" = 1 ] ||
            fail "round $1: $station made no one archive: $(ls -A "$dir/backups_$1_$station")"
        archive="$dir/backups_$1_$station/$archives"
        unzip -p "$archive" "$db.pgdump" >"$dir/dump.pgdump" || fail "round $1: the archive of $station holds no $db.pgdump"
        "$real_restore" --list "$dir/dump.pgdump" | grep -q 'TABLE DATA main Customers' ||
            fail "round $1: the dump of $station holds no company"
    done
    left=$(scratches)
    [ -z "$left" ] || fail "round $1: scratch databases are left: $left"
}
round 1 together
round 2 after
echo "backup_two_stations_at_once: ok"
