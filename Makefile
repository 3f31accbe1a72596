# The two commands of the README, and a few more for developers.
#   make run    install what is missing, build, start the trainer in a window
#   make test   install what is missing, build and run every test, then again
#               with AddressSanitizer and UndefinedBehaviorSanitizer, and the
#               fuzz targets over their corpora and the monkey's seeds
#   make fuzz   each fuzz target searching for FUZZ_SECONDS (default 60)
#   make monkey N seeded random sessions (default 1000) in the sanitizer build

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
WEB_BUILD := build-web
SITE := $(WEB_BUILD)/site
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
N ?= 1000
FIRST ?= 1

.PHONY: run test deps build build-asan build-fuzz fuzz monkey web serve bench clean

deps:
	@bash tools/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEK_SANITIZE=ON -DZEK_HOST_TESTS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The fuzz targets, built with clang's libFuzzer, ASan and UBSan.
build-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZEK_FUZZ=ON -DZEK_WINDOW=OFF -DZEK_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: build-fuzz
	bash tools/fuzz.sh $(FUZZ_BUILD) . $(FUZZ_SECONDS)

monkey: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ./$(ASAN_BUILD)/tests/zek_monkey --first $(FIRST) --seeds $(N)

run: build
	./$(BUILD)/zek $(ARGS)

test: build build-asan build-fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

web: deps
	bash tools/build_web.sh $(WEB_BUILD)

serve: web
	python3 -m http.server --bind 127.0.0.1 --directory $(SITE) 8038

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEK_BENCH=ON -DZEK_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD) $(FUZZ_BUILD) build-bench
