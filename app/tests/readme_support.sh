# Sourced by the tests that run the README's commands as printed.

# readme_workspace <source folder> <test name>: a scratch folder $w, removed at exit with the
# cluster readme_cluster starts in it; fail <message> ends the test, naming it.
readme_workspace() {
    readme_src=$1
    readme_test=$2
    w=$(mktemp -d)
    trap readme_cleanup EXIT
}
readme_cleanup() {
    env -u CV_PG_URI "$readme_src/tools/pgcluster" stop "$w/cluster" >/dev/null 2>&1 || true
    rm -rf "$w"
}
fail() { echo "$readme_test: $1" >&2; exit 1; }

# readme_cluster: a cluster of the test's own (never the one CV_PG_URI names), its maintenance URI
# in $uri and its port in $port.
readme_cluster() {
    env -u CV_PG_URI "$readme_src/tools/pgcluster" start "$w/cluster" >/dev/null
    uri=$(cat "$w/cluster/uri")
    port=${uri##*:}
    port=${port%%/*}
}

# readme_blocks <README.md> <folder>: the code blocks of the sections "Backups" and "A PostgreSQL
# server", one file each in README order, named <n>.<section>.<tag> (section "backups" or
# "server", tag the block's language or "untagged").
readme_blocks() {
    mkdir -p "$2"
    awk -v out="$2" '
        /^```/ {
            if (inblock) { inblock = 0; file = ""; next }
            inblock = 1; n++; tag = substr($0, 4); if (tag == "") tag = "untagged"
            file = part == "" ? "" : sprintf("%s/%02d.%s.%s", out, n, part, tag)
            if (file != "") printf "" > file
            next
        }
        inblock { if (file != "") print >> file; next }
        /^## / || /^### / { part = $0 == "## Backups" ? "backups" : $0 == "### A PostgreSQL server" ? "server" : "" }
    ' "$1"
}

# readme_on_port <block file> <port> [sed expression ...]: the block as printed, with the server
# dbserver and its port 5432 standing for a cluster of 127.0.0.1 on that port, and what the
# expressions put in.
readme_on_port() {
    readme_file=$1
    readme_port=$2
    shift 2
    sed -e "s|dbserver|127.0.0.1|g" -e "s|:5432|:$readme_port|g" -e "s|-p 5432|-p $readme_port|g" "$@" "$readme_file"
}
