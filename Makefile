# The two commands a fresh machine needs: `make run ARGS="..."` and `make test`.
BUILD_DIR  ?= build
ASAN_DIR   ?= build-asan
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ARGS       ?=
# WERROR=ON turns every compiler warning into an error (CI builds this way).
WERROR     ?= OFF

.PHONY: all setup configure build run test bench sanitize slow-test clean

all: build

setup:
	@bash scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTW_WERROR=$(WERROR) > $(BUILD_DIR).configure.log 2>&1 || { cat $(BUILD_DIR).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory -s

# Builds just the game, quietly (the log is shown only when the build fails).
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnwick > $(BUILD_DIR).build.log 2>&1 || { cat $(BUILD_DIR).build.log; exit 1; }
	@./$(BUILD_DIR)/tarnwick $(ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@./$(BUILD_DIR)/tw_bench

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of its own (build-asan). Only what the tests run is built, at
# -O1 with line tables (the test sources at -O0): see TW_SANITIZE in
# CMakeLists.txt. The longest engine runs are shorter in this build.
ASAN_CONFIGURE = cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

sanitize: setup
	@$(ASAN_CONFIGURE) -DTW_SLOW_TESTS=OFF > $(ASAN_DIR).configure.log 2>&1 || { cat $(ASAN_DIR).configure.log; exit 1; }
	@cmake --build $(ASAN_DIR) -j $(JOBS) --target tw_tests tarnwick -- --no-print-directory -s
	@cd $(ASAN_DIR) && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS)

# Long runs that are too slow for every `make test`, under the sanitizers.
slow-test: setup
	@$(ASAN_CONFIGURE) -DTW_SLOW_TESTS=ON > $(ASAN_DIR).configure.log 2>&1 || { cat $(ASAN_DIR).configure.log; exit 1; }
	@cmake --build $(ASAN_DIR) -j $(JOBS) --target tw_tests tarnwick -- --no-print-directory -s
	@cd $(ASAN_DIR) && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS) -L slow

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(BUILD_DIR).configure.log $(BUILD_DIR).build.log $(ASAN_DIR).configure.log
