# Sourced by the several-workstations tests, after they define fail(), $dir holding the program
# folders one and two, $program (the build's program folder) and $report_run (cv_report_run).
# Station one's folder, set up by cvsetup alone, holds every file the program reads from its
# folder as the build lays it out (the report files, the pages' style sheets, script and icons,
# the help pages), and the Day Book report prints there on the company it opens.
shipped=$(cd "$program" && find Reports help i images cv.css cvdb.css cv.js -type f | sort)
[ -n "$shipped" ] || fail "the build laid out no report or page files"
for f in $shipped; do
    cmp -s "$program/$f" "$dir/one/$f" || fail "cvsetup gave the station folder no $f as the build has it"
done
cp "$report_run" "$dir/one/cv_report_run"
(cd "$dir/one" && QT_QPA_PLATFORM=offscreen timeout 120 ./cv_report_run >"$dir/report.out" 2>&1) ||
    fail "the Day Book report does not print at the station: $(cat "$dir/report.out")"
rm -f "$dir/one/cv_report_run"
