#!/bin/sh
# The README's set-up, backup and restore commands run as printed, as a new office administrator
# would run them: every ```sh block of its sections "Backups" and "A PostgreSQL server" (a block
# there that is neither ```sh nor ```ini fails the test; the removal of a leftover scratch database
# is readme_leftover_drop.sh's), with only what the README says stands for
# something else put in: the server's host name dbserver and port 5432 (here a cluster of the
# test's own on 127.0.0.1, whose port PGPORT names as the README allows, and which replaces the
# port given with -p), the stations' network in
# pg_hba.conf, and the archive /path/to/backups/cv03.crb (the one the run before made). The
# commands the README gives "as the postgres user" run with PGHOST and PGUSER naming the cluster and
# its superuser, as on the server itself. No command has a terminal: one that would ask for a
# password fails instead of waiting.
#
#   readme_commands.sh <source folder> <program folder> <cvsetup> <cv_backup_run>
set -eu
# A default Debian account's umask: the files must not depend on a stricter one.
umask 022
src=$1
program=$2
cvsetup=$3
backup_run=$4
. "$src/app/tests/readme_support.sh"
readme_workspace "$src" readme_commands

# The code blocks of the two sections, one file each in README order: <n>.<section>.<tag>.
readme_blocks "$src/README.md" "$w/blocks"
blocks() { ls "$w/blocks" | grep "\.$1\.$2\$" || true; }
! ls "$w/blocks" | grep -v '\.sh$\|\.ini$' || fail "a block of those sections is neither sh nor ini"
[ "$(blocks backups sh | wc -l)" -ge 2 ] || fail "no restore commands found in README.md"
[ "$(blocks server sh | wc -l)" -ge 4 ] || fail "no set-up commands found in README.md"

# The cluster, with password checks for the role the set-up makes.
readme_cluster
data="$(cat "$w/cluster/datadir")/data"
superuser() { psql "${uri%/*}/$1" -qAt -c "$2"; }

archive=""
as_printed() {
    readme_on_port "$w/blocks/$1" "$port" -e "s|/path/to/backups/cv03.crb|$archive|g"
}
# Runs block $1 as printed in folder $2, without a terminal; more environment after.
run_block() {
    block=$1
    folder=$2
    shift 2
    as_printed "$block" >"$w/run.sh"
    (cd "$folder" && env "$@" timeout 300 setsid -w sh -eu "$w/run.sh" >"$w/run.out" 2>&1) ||
        fail "the commands of $block failed: $(cat "$w/run.sh") -> $(cat "$w/run.out")"
}

# A program folder as the build lays one out, in build/program of the folder the reader works in,
# and cvsetup where the build makes it; the reader's own home for ~/.pgpass and the settings.
work="$w/work"
mkdir -p "$work/build/app" "$w/home" "$w/backups" "$w/restore"
cp "$cvsetup" "$work/build/app/cvsetup"
"$cvsetup" "$work/build/program" >/dev/null || fail "cvsetup failed"
cp "$program/corvane" "$program/cvmove" "$backup_run" "$work/build/program/"
export HOME="$w/home" PGPORT="$port" QT_QPA_PLATFORM=offscreen
unset PGHOST PGUSER PGPASSWORD PGPASSFILE PGDATABASE PGSERVICE CV_PG_URI || true

# Tools > Backup at a station of the company its corvane.ini opens: the newest archive after.
backup() {
    (cd "$work/build/program" && timeout 300 ./cv_backup_run "$w/backups" >"$w/backup.out" 2>&1) ||
        fail "the backup failed: $(cat "$w/backup.out")"
    archive="$w/backups/$(ls -t "$w/backups" | grep '\.crb$' | head -1)"
}

# The demonstration company (a file company) backed up before the day's work.
backup
file_archive=$archive
orders=$(sqlite3 "$work/build/program/cv.mdb" "SELECT count(*) FROM So")
[ "$orders" -gt 0 ] || fail "the demonstration company has no orders"

# The set-up on the server, in the README's order.
for block in $(ls "$w/blocks" | grep '\.server\.'); do
    case $block in
    *.ini)
        # The company's section as printed, in the program folder's corvane.ini.
        setting=$(as_printed "$block" | grep '^Database=')
        sed -i -e "s|^Data Directory=co1\r\\?\$|&\n$setting|" "$work/build/program/corvane.ini"
        grep -q "^$setting\$" "$work/build/program/corvane.ini" || fail "corvane.ini took no $setting"
        ;;
    *)
        if grep -q '^createuser' "$w/blocks/$block"; then
            # On the server as the postgres user; the password typed twice, as createuser asks.
            hba=$(sed -n 's|^# pg_hba.conf: *||p' "$w/blocks/$block" | sed 's|192.168.1.0/24|127.0.0.1/32|')
            [ -n "$hba" ] || fail "the set-up names no pg_hba.conf line"
            { echo "$hba"; cat "$data/pg_hba.conf"; } >"$w/hba" && cat "$w/hba" >"$data/pg_hba.conf"
            superuser postgres "SELECT pg_reload_conf()" >/dev/null
            as_printed "$block" >"$w/run.sh"
            # The port as printed reaches the server: PGPORT names none that listens.
            (cd "$work" && printf 'the-password\nthe-password\n' |
                PGHOST=127.0.0.1 PGUSER=postgres PGPORT=1 timeout 300 setsid -w sh -eu "$w/run.sh" >"$w/run.out" 2>&1) ||
                fail "the commands of $block failed: $(cat "$w/run.out")"
        else
            if grep -q 'COLLATE "C"' "$w/blocks/$block"; then
                # The administrators' queries: run below, once the company holds what they find.
                queries=$block
                continue
            fi
            run_block "$block" "$work"
            if grep -q 'cvsetup' "$w/blocks/$block"; then
                cp "$w/run.out" "$w/setup.out"
            fi
        fi
        ;;
    esac
done
grep -q "got its ticket-data template" "$w/setup.out" || fail "cvsetup gave the moved company nothing: $(cat "$w/setup.out")"
[ -s "$work/skips-copy.mdb" ] || fail "cvmove made no skips-copy.mdb"
# The password is checked: without ~/.pgpass the role cannot get in.
! HOME=/nonexistent setsid -w psql "postgresql://office@127.0.0.1/skips" -qAtc "SELECT 1" </dev/null >/dev/null 2>&1 ||
    fail "the role office got in without its password"
# The day's work on the server company, which the restore must bring back.
superuser skips "INSERT INTO main.\"Customers\" (\"CuRef\", \"BName\") VALUES ('HILLF01', 'Hill Farm Ltd')" >/dev/null
superuser skips "INSERT INTO main.\"SO\" (\"CuRef\", \"DPc\") VALUES ('HILLF01', 'NB1 2AB')" >/dev/null
server_orders=$(superuser skips 'SELECT count(*) FROM main."SO"')
[ "$server_orders" -gt 0 ] || fail "no order on the server company"

# The administrators' queries find what they say, and a pattern without COLLATE "C" fails as the
# README says.
[ -n "${queries:-}" ] || fail "no administrators' queries found in README.md"
run_block "$queries" "$work"
[ "$(grep -c 'HILLF01 | Hill Farm Ltd' "$w/run.out")" = 2 ] || fail "the README's queries found otherwise: $(cat "$w/run.out")"
as_printed "$queries" | sed 's/ COLLATE "C"//g' >"$w/run.sh"
! (cd "$work" && timeout 300 setsid -w sh -eu "$w/run.sh" >"$w/run.out" 2>&1) ||
    fail "the README's pattern works without COLLATE \"C\": $(cat "$w/run.out")"
grep -q "nondeterministic collations are not supported for ILIKE" "$w/run.out" ||
    fail "the pattern without COLLATE \"C\" fails otherwise than the README says: $(cat "$w/run.out")"

# The server company backed up at a station that opens it at start (Default Company).
sed -i 's|^Default Company=.*|Default Company=1|' "$work/build/program/corvane.ini"
backup
server_archive=$archive

# The restores, in the README's order: the file company into its program folder, the server
# company into a new database.
sqlite3 "$work/build/program/cv.mdb" "DELETE FROM So"
for block in $(blocks backups sh); do
    if grep -q 'pg_database' "$w/blocks/$block"; then
        continue # the removal of a leftover scratch database: readme_leftover_drop.sh runs it
    elif grep -q 'pg_restore' "$w/blocks/$block"; then
        archive=$server_archive
        # The port as printed reaches the server: PGPORT names none that listens.
        run_block "$block" "$w/restore" PGPORT=1
    else
        archive=$file_archive
        run_block "$block" "$work"
    fi
done
[ "$(sqlite3 "$work/build/program/cv.mdb" "SELECT count(*) FROM So")" = "$orders" ] ||
    fail "the restored demonstration company does not hold its orders"
# The restored databases are every station's to write, as before.
for file in cv.mdb cv_misc.mdb co1/cv.mdb co1/cv_misc.mdb; do
    mode=$(stat -c %a "$work/build/program/$file")
    [ "$mode" = 660 ] || fail "the restored $file has mode $mode, not 660"
done
[ "$(superuser skips_restored 'SELECT count(*) FROM main."SO"')" = "$server_orders" ] ||
    fail "the restored server company does not hold its orders"
echo ok
