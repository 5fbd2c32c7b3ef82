# The whole set-up on a fresh Debian 12 machine: `make run` or `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: bootstrap configure build run test bench sanitize sanitize-build clean format format-check

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts the program; a file to open goes in ARGS: make run ARGS=run.ozr
run: build
	@exec $(BUILD_DIR)/bin/tovira $(ARGS)

test: format-check build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target bench_all
	@for b in $(BUILD_DIR)/bin/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done
	@bench/fit_vs_scipy.py $(BUILD_DIR)/bin/bench_corvant_fit

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder; any
# undefined-behaviour report fails its test, and so does any leak but one that lies inside
# fontconfig alone (cmake/sanitized_test.py).
SANITIZE_FLAGS = BUILD_DIR=build-asan BUILD_TYPE=Debug CMAKE_FLAGS="-DTOVIRA_SANITIZE=ON -DTOVIRA_BUILD_BENCH=OFF"

sanitize:
	@UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 $(MAKE) test $(SANITIZE_FLAGS)

sanitize-build:
	@$(MAKE) build $(SANITIZE_FLAGS)

clean:
	rm -rf $(BUILD_DIR)

# Every C and C++ source under version control follows .clang-format.
FORMAT_FILES = git ls-files '*.cpp' '*.h' '*.c'

format: bootstrap
	@$(FORMAT_FILES) | xargs clang-format -i

format-check: bootstrap
	@drift=$$($(FORMAT_FILES) | xargs clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u); \
	if [ -n "$$drift" ]; then \
	    echo "These files differ from .clang-format (run make format):"; echo "$$drift"; exit 1; \
	fi
