# The two commands of the README, and a few more for developers and packagers.
#   make run        install what the window needs, build the trainer alone, start it in a window
#   make test       install what the tests need, build and run every test, and beside
#                   them the same tests with AddressSanitizer and UndefinedBehaviorSanitizer,
#                   with the fuzz targets run once over their corpora
#   make check      the quick loop: build and run every test that needs no window, browser
#                   or sanitizer (the tests labelled "host" are left out)
#   make install    build the trainer alone and install it under PREFIX (default /usr/local),
#                   into DESTDIR when given; the web page too when make web has built it
#   make uninstall  remove what make install put there (same PREFIX and DESTDIR)
#   make deb        build the page and the trainer, and pack both as a Debian package in build-deb
#   make fuzz       each fuzz target searching for FUZZ_SECONDS (default 60), with clang's libFuzzer
#   make test-fuzz  the libFuzzer build's targets once over their corpora
#   make monkey     N seeded random sessions (default 1000) in the sanitizer build

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
DESTDIR ?=
BUILD := build
ASAN_BUILD := build-asan
PROGRAM_BUILD := build-program
DEB_BUILD := build-deb
WEB_BUILD := build-web
SITE := $(WEB_BUILD)/site
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
N ?= 1000
FIRST ?= 1
# The normal and the sanitizer build compile a few files at a time in one unit (CMake's
# unity build): about half the compile time. UNITY=OFF compiles each file alone.
UNITY ?= ON
# What the builds' configuring needs first; make test installs it once for all its stages.
DEPS := deps
# make test runs what only its end waits for at a lower priority (see test).
LATER :=
ASAN_LATER :=

.PHONY: run test check test-build test-first test-program test-page test-host test-units test-asan test-fuzz deps configure build build-asan program install uninstall deb web serve bench clean build-fuzz fuzz monkey

deps:
	@bash tools/deps.sh test

# The trainer alone, without the tests: what make run and make install need.
program:
	@bash tools/deps.sh run
	cmake -S . -B $(PROGRAM_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEK_TESTS=OFF \
	  -DZEK_WEB_SITE=$(CURDIR)/$(SITE)
	cmake --build $(PROGRAM_BUILD) -j $(JOBS)

# The build of the tests keeps line tables only (-g1: functions, files and lines, inlined calls
# too, for backtraces and the sanitizers' reports), a third less compile time than -g; the code
# is the same. make check DEBUG_INFO=-g for a debugger's view of the variables too.
DEBUG_INFO ?= -g1
configure: $(DEPS)
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 $(DEBUG_INFO) -DNDEBUG" \
	  -DZEK_TESTS=ON -DZEK_UNITY=$(UNITY)

# The program and its tests, and the web page the browser checks open.
build: configure
	cmake --build $(BUILD) -j $(JOBS)
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) cmake --build $(BUILD) --target page

check: configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE host

# Debugging information as the tests' build (DEBUG_INFO). -Og inlines the
# standard library's small accessors, which unoptimised spent most of the sanitized tests'
# time calling: the tests take less than half the CPU time of -O0, and the build no more.
build-asan: $(DEPS)
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-Og $(DEBUG_INFO)" -DZEK_SANITIZE=ON \
	  -DZEK_HOST_TESTS=OFF -DZEK_TESTS=ON -DZEK_UNITY=$(UNITY)
	$(ASAN_LATER) cmake --build $(ASAN_BUILD) -j $(JOBS)

# The fuzz targets alone, built with clang's libFuzzer, ASan and UBSan.
build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZEK_FUZZ=ON -DZEK_WINDOW=OFF -DZEK_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

fuzz: build-fuzz
	bash tools/fuzz.sh $(FUZZ_BUILD) . $(FUZZ_SECONDS)

monkey: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ./$(ASAN_BUILD)/tests/zek_monkey --first $(FIRST) --seeds $(N)

run: program
	./$(PROGRAM_BUILD)/zek $(ARGS)

# Every stage at once, each started when what it needs is there:
#   test-first  the program and the web page, all that the window and browser checks need;
#   test-host   then those checks (label "host"), which mostly wait, all side by side;
#   test-units  beside them, the rest of the build (the tests' own code) and its other tests;
#   test-asan   from the start, the sanitizer build and its tests, among them the fuzz
#               targets once over their corpora.
# The host checks wait longest, so what they need comes first: test-asan and test-units run
# at lower priorities (nice; test-asan, the longer, before test-units) and take what the first
# two leave of the cores. Each stage's output is shown whole when it ends; all run to their
# end, and make test fails when any fails.
test: deps
	@$(MAKE) --no-print-directory -k -j 4 --output-sync=target DEPS= ASAN_LATER="nice -n 5" LATER="nice -n 10" \
	  test-host test-units test-asan

# The program and the page side by side: the page's commands are the target page's, run
# beside ninja rather than by it (ninja starts that long job only when the others are done).
test-first: test-program test-page

test-program: configure
	cmake --build $(BUILD) -j $(JOBS) --target zek

test-page: configure
	ZEK_UNITY=$(UNITY) CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) bash tools/build_web.sh $(BUILD)/web
	bash tools/web_test_packages.sh $(CURDIR) $(BUILD)/web/node

HOST_CHECKS := $(words $(wildcard tests/host_checks/*.sh))
test-host: test-first
	cd $(BUILD)/tests/host_checks && ctest --output-on-failure -j $(HOST_CHECKS)

test-units: test-first
	$(LATER) cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && $(LATER) ctest --output-on-failure -j $(JOBS) -LE host

# The build's tests, on what make build made. The window and browser checks
# mostly wait, so ctest may run them beside JOBS others.
test-build:
	cd $(BUILD) && ctest --output-on-failure -j $$(( $(JOBS) + $(HOST_CHECKS) ))

test-asan: build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(ASAN_LATER) ctest --output-on-failure -j $(JOBS)

test-fuzz: build-fuzz
	cd $(FUZZ_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

install: program
	DESTDIR="$(DESTDIR)" cmake --install $(PROGRAM_BUILD) --prefix "$(PREFIX)" --strip

uninstall: program
	bash packaging/uninstall.sh $(PROGRAM_BUILD) "$(PREFIX)" "$(DESTDIR)"

deb: web
	@bash tools/deps.sh deb
	cmake -S . -B $(DEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEK_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DZEK_WEB_SITE=$(CURDIR)/$(SITE)
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	@ls $(DEB_BUILD)/zek_*.deb

web:
	@bash tools/deps.sh web
	bash tools/build_web.sh $(WEB_BUILD)

serve: web
	python3 -m http.server --bind 127.0.0.1 --directory $(SITE) 8038

# The benchmarks that need no display; the window's and the page's are run by hand
# (bench/README.md says how).
bench:
	@bash tools/deps.sh bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEK_BENCH=ON -DZEK_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true
	bash bench/hour_of_flight.sh build-bench/zek
	bash bench/replay_memory.sh build-bench/zek

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PROGRAM_BUILD) $(DEB_BUILD) $(WEB_BUILD) $(FUZZ_BUILD) build-bench
