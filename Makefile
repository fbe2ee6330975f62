# make test: install what is missing, build, run every test.
# make run:  install what is missing, build, start corvane on the demonstration company.
# make asan: the same build with AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan,
#            and every test run under them.
# make bench: a Release build in $(BENCH_BUILD), the large company made once in
#             $(BENCH_BUILD)/bench-company, then the data layer measured against raw SQLite,
#             a real invoice run against raw SQLite reading, invoicing and marking the same
#             orders (within 2x, under 5 s), and a 2,000-record, 60-page report rendered to PDF
#             (target: under 2 s), and period work (despatch list, invoice runs, Day Book,
#             customer search) and the windows whose lists can hold the whole history (first
#             rows, longest still time) on a company of $(SIZE) orders (default 100,000; SIZE=1000000
#             for a firm's ten busy years, made once and kept in $(BENCH_BUILD)/bench-growth-<SIZE>).
#             Every benchmark runs (BENCHES=... picks some); make bench fails, naming them,
#             when any row misses its target. corvane_bench_pg compares the layer on a PostgreSQL
#             server with raw libpq, on a throwaway cluster of its own (or CV_PG_URI).
BUILD ?= build
JOBS  ?= $(shell nproc)
BENCH_BUILD ?= build-release
SIZE ?= 100000
BENCHES ?= corvane_bench corvane_bench_invoicing corvane_bench_despatch corvane_bench_reports corvane_bench_batchedit \
           corvane_bench_tickets corvane_bench_growth corvane_bench_windows corvane_bench_pg reportbench
# Real package names only: dpkg never lists a name another package merely provides (cups-pdf is
# printer-driver-cups-pdf's) as installed, so such a name would be installed again at every run.
PACKAGES = cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev sqlite3 \
           libzip-dev libsodium-dev libgtest-dev libgmock-dev xvfb xauth \
           cups cups-client printer-driver-cups-pdf libcups2-dev poppler-utils postgresql libpq-dev
# LibreOffice's headless converter, without what it recommends (about 30 s to install): the
# spreadsheet tests open the workbooks the program writes with it.
PACKAGES_NO_RECOMMENDS = libreoffice-calc-nogui

# $(call missing,<packages>): a shell command printing " <name>" for each of them not installed.
missing = for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || printf ' %s' $$p; \
done

.PHONY: all deps deps-check configure build printer test run asan bench clean

all: build

# apt-get runs only when a package is missing, and a name still missing after it fails the run
# rather than being installed again next time.
deps:
	@missing="$$($(call missing,$(PACKAGES)))"; bare="$$($(call missing,$(PACKAGES_NO_RECOMMENDS)))"; \
	if [ -n "$$missing$$bare" ]; then \
	  echo "Installing:$$missing$$bare"; \
	  apt-get update -qq || exit 1; \
	  if [ -n "$$missing" ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing || exit 1; fi; \
	  if [ -n "$$bare" ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$bare || exit 1; fi; \
	  $(MAKE) --no-print-directory deps-check; \
	fi

# Installs nothing: names the packages deps would install, and fails when there are any.
deps-check:
	@missing="$$($(call missing,$(PACKAGES) $(PACKAGES_NO_RECOMMENDS)))"; \
	if [ -n "$$missing" ]; then echo "Not installed:$$missing"; exit 1; fi; \
	echo "Every package is installed"

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The printing tests print to a local cups-pdf queue; without one they are skipped.
printer: deps
	@.ci/pdf-printer || echo "No PDF print queue: the printing tests will be skipped"

# A skipped test fails the run, except the printing tests when no print queue could be made.
test: build
	@if .ci/pdf-printer; then allow=0; else echo "No PDF print queue: the printing tests will be skipped"; allow=1; fi; \
	cd $(BUILD) && CV_ALLOW_SKIPS=$$allow QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/program/corvane; \
	else \
	  echo "No display: starting corvane under Xvfb"; xvfb-run -a $(BUILD)/program/corvane; \
	fi

asan: deps
	cmake -S . -B build-asan -G Ninja -DCV_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=print_stacktrace=1 \
	  ASAN_OPTIONS=fast_unwind_on_malloc=0 \
	  ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target corvane $(BENCHES)
	@failed=""; \
	for b in $(BENCHES); do \
	  case $$b in reportbench) path=platform/$$b;; *) path=bench/$$b;; esac; \
	  case $$b in corvane_bench_growth|corvane_bench_windows) args="--orders $(SIZE)";; *) args="";; esac; \
	  echo "== $$b $$args"; \
	  QT_QPA_PLATFORM=offscreen $(BENCH_BUILD)/$$path $$args || failed="$$failed $$b"; \
	done; \
	if [ -n "$$failed" ]; then echo "make bench: rows missed their targets in:$$failed"; exit 1; fi; \
	echo "make bench: every row within target"

clean:
	rm -rf $(BUILD) build-asan
