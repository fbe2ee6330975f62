#!/bin/sh
# The README's way of removing a leftover scratch database by hand, run as printed by the role
# office on a cluster of the test's own, for company databases whose "<database>_backup_check" the
# server cuts short: beside each, the office's own copy "<database>_backup" holding rows, and the
# earlier version's scratch database as the server holds that name, where it is another. The
# listing shows every name exactly, with its length in bytes; the drop, given a name as listed,
# drops that database alone, and given the longer name as the README tells of it, drops nothing:
# typed into a plain DROP DATABASE it would drop what the server cut it to, for a name of 56 bytes
# the office's copy.
#
#   readme_leftover_drop.sh <source folder>
set -eu
src=$1
. "$src/app/tests/readme_support.sh"
readme_workspace "$src" readme_leftover_drop

# The two commands: the listing, and the drop that takes the name in place of skips_backup_check.
readme_blocks "$src/README.md" "$w/blocks"
listing=$(grep -l 'pg_database' "$w/blocks/"*.backups.sh | xargs -r grep -L 'DROP DATABASE' || true)
drop=$(grep -l 'DROP DATABASE' "$w/blocks/"*.backups.sh || true)
[ -n "$listing" ] && [ "$(echo "$listing" | wc -l)" = 1 ] || fail "README.md gives no one listing of the databases: $listing"
[ -n "$drop" ] && [ "$(echo "$drop" | wc -l)" = 1 ] || fail "README.md gives no one command that drops a leftover: $drop"
grep -q 'skips_backup_check' "$drop" || fail "the drop command names no skips_backup_check to stand for the name"

readme_cluster
mkdir "$w/home"
export HOME="$w/home"
unset PGHOST PGPORT PGUSER PGPASSWORD PGPASSFILE PGDATABASE PGSERVICE CV_PG_URI || true
superuser() { psql -X -h 127.0.0.1 -p "$port" -U postgres -d "$1" -qAt -v ON_ERROR_STOP=1 -c "$2"; }
databases() { superuser postgres "SELECT datname FROM pg_database ORDER BY datname"; }
superuser postgres "CREATE ROLE office LOGIN CREATEDB" >/dev/null
# As the office's role made them: the server cuts a longer name short as it makes it.
office() { psql -X -h 127.0.0.1 -p "$port" -U office -d postgres -qAt -v ON_ERROR_STOP=1 -c "$1"; }

# The companies: one the server keeps "<database>_backup_check" of whole, and two of 16 letters
# "é" (two bytes each) whose "<database>_backup_check" it holds as "<database>_backup_" (55
# bytes) and as "<database>_backup" (56 bytes), which is the office's copy's own name.
e16=$(printf 'é%.0s' $(seq 16))
n55="${e16}skips_yard_of_the_year2"
n56="${e16}skips_yard_of_the_year25"
[ "$(printf %s "$n55" | wc -c)" = 55 ] && [ "$(printf %s "$n56" | wc -c)" = 56 ] || fail "the names are not 55 and 56 bytes"
for name in skips "$n55" "$n56"; do
    office "CREATE DATABASE \"${name}_backup\""
    superuser "${name}_backup" "CREATE TABLE t (n int); INSERT INTO t VALUES (1), (2), (3)"
    held=$(superuser postgres "SELECT '${name}_backup_check'::name")
    [ "$held" = "${name}_backup" ] || office "CREATE DATABASE \"${name}_backup_check\""
done
[ "$(superuser postgres "SELECT '${n56}_backup_check'::name")" = "${n56}_backup" ] || fail "the server does not cut as the README says"

# The listing as printed: every name exactly as the server holds it, with its bytes.
readme_on_port "$listing" "$port" >"$w/run.sh"
(cd "$w" && timeout 300 setsid -w sh -eu "$w/run.sh" >"$w/listed" 2>&1) || fail "the listing failed: $(cat "$w/listed")"
for line in "skips_backup|12|" "skips_backup_check|18|" "${n55}_backup|62|" "${n55}_backup_|63|" "${n56}_backup|63|"; do
    grep -qxF "$line" "$w/listed" || fail "the listing does not show $line: $(cat "$w/listed")"
done
# A name copied from the list.
listed() { grep "^$1|" "$w/listed" | cut -d'|' -f1; }

# Each name put into the drop as printed, in turn, and the database it drops (none: "").
while IFS=: read -r given dropped; do
    before=$(databases)
    readme_on_port "$drop" "$port" -e "s|skips_backup_check|$given|g" >"$w/run.sh"
    (cd "$w" && timeout 300 setsid -w sh -eu "$w/run.sh" >"$w/run.out" 2>&1) ||
        fail "the drop of $given failed: $(cat "$w/run.out")"
    expected=$(printf '%s\n' "$before" | grep -vxF "${dropped:-no such database}" || true)
    [ "$(databases)" = "$expected" ] ||
        fail "given $given, the drop dropped $(printf '%s\n' "$before" | grep -vxF "$(databases)" || true), not ${dropped:-nothing}: $(cat "$w/run.out")"
    if [ -n "$dropped" ]; then
        grep -qxF 'DROP DATABASE' "$w/run.out" || fail "given $given, the drop did not say it dropped it: $(cat "$w/run.out")"
    fi
done <<EOF
${n56}_backup_check:
${n55}_backup_check:
$(listed "${n55}_backup_"):${n55}_backup_
skips_backup_check:skips_backup_check
EOF
for name in skips "$n55" "$n56"; do
    [ "$(superuser "${name}_backup" "SELECT count(*) FROM t")" = 3 ] || fail "the office's copy ${name}_backup lost its rows"
done
echo ok
