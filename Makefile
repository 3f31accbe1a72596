# The two commands of the README, and a few more for developers.
#   make run    install what is missing, build, start the trainer in a window
#   make test   install what is missing, build and run every test, then again
#               with AddressSanitizer and UndefinedBehaviorSanitizer

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
WEB_BUILD := build-web
SITE := $(WEB_BUILD)/site

.PHONY: run test deps build build-asan web serve bench clean

deps:
	@bash tools/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEK_SANITIZE=ON -DZEK_HOST_TESTS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zek $(ARGS)

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

web: deps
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

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) build-bench
