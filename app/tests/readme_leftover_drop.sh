#!/bin/sh
# The README's way of removing a leftover scratch database by hand, run as printed by the role
# office on a cluster of the test's own. The listing shows each database on one line of its own,
# with its oid, the bytes of its name, and its name and comment escaped, whatever they hold (an
# apostrophe, a shell command, a line break that would forge a line). The drop, given an oid from
# the list, drops that database alone and runs nothing a name holds; given an oid no database has,
# it drops nothing and says so. Beside each company database whose "<database>_backup_check" the
# server cuts short, the office's copy "<database>_backup" keeps its rows; where the cut name is the
# copy's own (a company database of 56 bytes), the list shows the earlier version's scratch
# database and the office's copy as one line but for the oid, as the README says. A leftover
# another role owns, which office may not drop, goes by the README's command for the postgres user
# on the server, over the server's own socket.
#
#   readme_leftover_drop.sh <source folder>
set -eu
src=$1
. "$src/app/tests/readme_support.sh"
readme_workspace "$src" readme_leftover_drop

# The two commands: the listing, and the drop that takes an oid in place of 16384.
readme_blocks "$src/README.md" "$w/blocks"
listing=$(grep -l 'pg_database' "$w/blocks/"*.backups.sh | xargs -r grep -L 'DROP DATABASE' || true)
drop=$(grep -l 'DROP DATABASE' "$w/blocks/"*.backups.sh | xargs -r grep -l -e '-U office' || true)
owner_drop=$(grep -l 'DROP DATABASE' "$w/blocks/"*.backups.sh | xargs -r grep -L -e '-U office' || true)
[ -n "$listing" ] && [ "$(echo "$listing" | wc -l)" = 1 ] || fail "README.md gives no one listing of the databases: $listing"
[ -n "$drop" ] && [ "$(echo "$drop" | wc -l)" = 1 ] || fail "README.md gives no one command that drops a leftover: $drop"
[ -n "$owner_drop" ] && [ "$(echo "$owner_drop" | wc -l)" = 1 ] ||
    fail "README.md gives no one command that drops, as the postgres user, a leftover another role owns: $owner_drop"
grep -q 'oid=16384' "$drop" && grep -q 'oid=16384' "$owner_drop" || fail "a drop command takes no oid=16384 to stand for the database"

readme_cluster
mkdir "$w/home"
export HOME="$w/home"
unset PGHOST PGPORT PGUSER PGPASSWORD PGPASSFILE PGDATABASE PGSERVICE CV_PG_URI || true
superuser() { psql -X -h 127.0.0.1 -p "$port" -U postgres -d "$1" -qAt -v ON_ERROR_STOP=1 -c "$2"; }
databases() { superuser postgres "SELECT datname FROM pg_database ORDER BY datname"; }
superuser postgres "CREATE ROLE office LOGIN CREATEDB" >/dev/null
# As the office's role made them, the name given as an SQL literal: the server cuts a longer name
# short as it makes it.
make_db() {
    printf '%s\n' "SELECT format('CREATE DATABASE %I', $1) \\gexec" |
        psql -X -h 127.0.0.1 -p "$port" -U office -d postgres -q -v ON_ERROR_STOP=1 >/dev/null 2>&1 ||
        fail "cannot make the database $1"
}
comment_db() {
    printf '%s\n' "SELECT format('COMMENT ON DATABASE %I IS %L', $1, $2) \\gexec" |
        psql -X -h 127.0.0.1 -p "$port" -U office -d postgres -q -v ON_ERROR_STOP=1 >/dev/null ||
        fail "cannot comment on the database $1"
}

# The listing as printed, into $w/listed: a header, a line per database, the count.
list() {
    readme_on_port "$listing" "$port" >"$w/run.sh"
    (cd "$w" && timeout 300 setsid -w sh -eu "$w/run.sh" >"$w/listed" 2>&1) || fail "the listing failed: $(cat "$w/listed")"
    count=$(superuser postgres "SELECT count(*) FROM pg_database")
    [ "$(wc -l <"$w/listed")" = $((count + 2)) ] && [ "$(head -n 1 "$w/listed")" = 'oid|bytes|name|comment' ] ||
        fail "the listing is not a line per database: $(cat "$w/listed")"
}
# The oid the listing shows on the line that is "<oid>|" and then exactly $1 ("<bytes>|<name>|<comment>").
listed_oid() {
    found=$(REST="$1" awk '{ o = substr($0, 1, index($0, "|") - 1); if (o ~ /^[0-9]+$/ && substr($0, length(o) + 2) == ENVIRON["REST"]) print o }' "$w/listed")
    [ -n "$found" ] && [ "$(echo "$found" | wc -l)" = 1 ] || fail "the listing shows no one line ending $1: $(cat "$w/listed")"
    echo "$found"
}
# The drop as printed, given an oid; the databases it dropped must be $2 ("" for none).
drop_oid() {
    before=$(databases)
    readme_on_port "$drop" "$port" -e "s|oid=16384|oid=$1|g" >"$w/run.sh"
    (cd "$w" && timeout 300 setsid -w sh -eu "$w/run.sh" >"$w/run.out" 2>&1) || fail "the drop of $1 failed: $(cat "$w/run.out")"
    gone=$(printf '%s\n' "$before" | grep -vxF "$(databases)" || true)
    [ "$gone" = "$2" ] || fail "given $1, the drop dropped '$gone', not '$2': $(cat "$w/run.out")"
    if [ -n "$2" ]; then
        [ "$(cat "$w/run.out")" = 'DROP DATABASE' ] || fail "given $1, the drop did not say it dropped it: $(cat "$w/run.out")"
    else
        [ "$(cat "$w/run.out")" = "No database has the oid $1, so nothing was dropped." ] ||
            fail "given $1, which no database has, the drop did not say so: $(cat "$w/run.out")"
    fi
}

# The companies: one the server keeps "<database>_backup_check" of whole, and two of 16 letters
# "é" (two bytes each) whose "<database>_backup_check" it holds as "<database>_backup_" (55
# bytes) and as "<database>_backup" (56 bytes), which is the office's copy's own name.
e16=$(printf 'é%.0s' $(seq 16))
e16shown=$(printf '\\u{e9}%.0s' $(seq 16))
n55="${e16}skips_yard_of_the_year2"
n56="${e16}skips_yard_of_the_year25"
[ "$(printf %s "$n55" | wc -c)" = 55 ] && [ "$(printf %s "$n56" | wc -c)" = 56 ] || fail "the names are not 55 and 56 bytes"
for name in skips "$n55" "$n56"; do
    make_db "'${name}_backup'"
    superuser "${name}_backup" "CREATE TABLE t (n int); INSERT INTO t VALUES (1), (2), (3)"
    held=$(superuser postgres "SELECT '${name}_backup_check'::name")
    [ "$held" = "${name}_backup" ] || make_db "'${name}_backup_check'"
done
[ "$(superuser postgres "SELECT '${n56}_backup_check'::name")" = "${n56}_backup" ] || fail "the server does not cut as the README says"
# Names another role with CREATEDB may give: an apostrophe, a shell command between quotes (with
# a run's mark as its comment), line breaks in a name and in a comment that would forge lines.
make_db "\$n\$o'brien_backup_check\$n\$"
inject="m'; touch PWNED; : '_backup_check"
make_db "\$n\$$inject\$n\$"
comment_db "\$n\$$inject\$n\$" "\$n\$Corvane backup check $inject of the company database skips: made by a backup run, dropped at its end\$n\$"
make_db "E'forged_backup_check\\n99999|14|\"skips_backup\"|'"
comment_db "E'forged_backup_check\\n99999|14|\"skips_backup\"|'" "E'a comment\\n88888|12|\"skips_backup\"|'"

# The listing as printed: every name and comment exactly, escaped, on its own line with its bytes.
list
for rest in '12|"skips_backup"|' '18|"skips_backup_check"|' "62|\"${e16shown}skips_yard_of_the_year2_backup\"|" \
    "63|\"${e16shown}skips_yard_of_the_year2_backup_\"|" "63|\"${e16shown}skips_yard_of_the_year25_backup\"|" \
    "20|\"o'brien_backup_check\"|" \
    "33|\"$inject\"|\"Corvane backup check $inject of the company database skips: made by a backup run, dropped at its end\"" \
    '44|"forged_backup_check\u{a}99999|14|\"skips_backup\"|"|"a comment\u{a}88888|12|\"skips_backup\"|"'; do
    listed_oid "$rest" >/dev/null
done
! grep -q '^99999|\|^88888|' "$w/listed" || fail "a line break in a name or comment forged a line: $(cat "$w/listed")"

# Each leftover dropped by the oid the list shows, whatever its name holds; nothing a name holds runs.
for rest in '18|"skips_backup_check"|' "63|\"${e16shown}skips_yard_of_the_year2_backup_\"|" "20|\"o'brien_backup_check\"|" \
    "33|\"$inject\"|\"Corvane backup check $inject of the company database skips: made by a backup run, dropped at its end\"" \
    '44|"forged_backup_check\u{a}99999|14|\"skips_backup\"|"|"a comment\u{a}88888|12|\"skips_backup\"|"'; do
    oid=$(listed_oid "$rest")
    name=$(superuser postgres "SELECT datname FROM pg_database WHERE oid = $oid")
    drop_oid "$oid" "$name"
done
[ ! -e "$w/PWNED" ] && [ ! -e "$HOME/PWNED" ] || fail "a name given to the drop ran a command"
# An oid no database has (the one just dropped): nothing dropped, and the drop says so.
drop_oid "$oid" ""
for name in skips "$n55" "$n56"; do
    [ "$(superuser "${name}_backup" "SELECT count(*) FROM t")" = 3 ] || fail "the office's copy ${name}_backup lost its rows"
done

# Where the server cut the earlier version's name to the office's copy's own, the list shows the
# two alike: the office's copy, then (without it) the earlier version's scratch database.
list
copy=$(listed_oid "63|\"${e16shown}skips_yard_of_the_year25_backup\"|")
superuser postgres "DROP DATABASE \"${n56}_backup\""
make_db "'${n56}_backup_check'"
list
scratch=$(listed_oid "63|\"${e16shown}skips_yard_of_the_year25_backup\"|")
[ "$scratch" != "$copy" ] || fail "the earlier version's scratch database got the copy's oid"
# A leftover another role made: office's drop is refused ("must be owner") and drops nothing; the
# README's command for it, run as printed by the postgres user on the server (here the cluster's
# owner, over the cluster's own socket), drops it. Run with -h and -U postgres over the network,
# as the README once said, the set-up's pg_hba.conf refuses it.
superuser postgres "CREATE ROLE admin LOGIN CREATEDB" >/dev/null
printf '%s\n' "CREATE DATABASE admins_backup_check" |
    psql -X -h 127.0.0.1 -p "$port" -U admin -d postgres -q -v ON_ERROR_STOP=1 >/dev/null || fail "cannot make admins_backup_check"
oid=$(superuser postgres "SELECT oid FROM pg_database WHERE datname = 'admins_backup_check'")
readme_on_port "$drop" "$port" -e "s|oid=16384|oid=$oid|g" >"$w/run.sh"
! (cd "$w" && timeout 300 setsid -w sh -eu "$w/run.sh" >"$w/run.out" 2>&1) || fail "office dropped a database another role owns"
grep -q 'must be owner of database' "$w/run.out" || fail "office's drop of another role's database did not fail as the README says: $(cat "$w/run.out")"
[ "$(superuser postgres "SELECT count(*) FROM pg_database WHERE oid = $oid")" = 1 ] || fail "the refused drop dropped the database"
socket=$(cat "$w/cluster/datadir")
readme_on_port "$owner_drop" "$port" -e "s|oid=16384|oid=$oid|g" >"$w/run.sh"
chmod 755 "$w" && chmod 644 "$w/run.sh"
if [ "$(id -u)" -eq 0 ]; then
    (cd / && timeout 300 runuser -u postgres -- env PGHOST="$socket" setsid -w sh -eu "$w/run.sh" >"$w/run.out" 2>&1) ||
        fail "the postgres user's drop failed: $(cat "$w/run.out")"
else
    (cd "$w" && timeout 300 env PGHOST="$socket" PGUSER=postgres setsid -w sh -eu "$w/run.sh" >"$w/run.out" 2>&1) ||
        fail "the postgres user's drop failed: $(cat "$w/run.out")"
fi
[ "$(cat "$w/run.out")" = 'DROP DATABASE' ] || fail "the postgres user's drop did not say it dropped it: $(cat "$w/run.out")"
[ "$(superuser postgres "SELECT count(*) FROM pg_database WHERE oid = $oid")" = 0 ] || fail "the postgres user's drop left the database"
! grep -q -e '-h ' -e '-U ' "$owner_drop" || fail "the postgres user's drop names a host or a role, which the set-up refuses it"

text=$(tr '\n' ' ' <"$src/README.md")
case "$text" in
*"say which database is which"*) fail "README.md says the list tells every database apart" ;;
esac
case "$text" in
*"the list cannot tell it from a database of the office's"*) ;;
*) fail "README.md does not say that the list cannot tell a name cut short from the office's" ;;
esac
echo ok
