# Sourced by the several-workstations tests, after they define fail() and $dir holding the
# program folders one and two. Both stations start on the company at once and end after
# start-up. Each is a workstation of its own name where the machine lets a process have one (the
# station ID is the computer name); otherwise they start one after the other, since one name
# would make them one station. Each must end cleanly with nothing in its error log.
start() {
    (
        cd "$dir/$1"
        status=0
        if [ -n "$2" ]; then
            QT_QPA_PLATFORM=offscreen timeout 120 unshare -u sh -c 'hostname "$1" && exec ./corvane --quit-after-start' sh "$2" \
                >"$dir/$1.out" 2>&1 || status=$?
        else
            QT_QPA_PLATFORM=offscreen timeout 120 ./corvane --quit-after-start >"$dir/$1.out" 2>&1 || status=$?
        fi
        echo $status >"$dir/$1.status"
    )
}
if unshare -u true 2>/dev/null; then
    start one YARD1 &
    start two YARD2 &
    wait
else
    start one ""
    start two ""
fi
for station in one two; do
    status=$(cat "$dir/$station.status")
    [ "$status" = 0 ] || fail "corvane of $station ended with $status: $(cat "$dir/$station.out")"
    [ ! -s "$dir/$station/corvane_errors.log" ] || fail "corvane of $station logged: $(cat "$dir/$station/corvane_errors.log")"
done
