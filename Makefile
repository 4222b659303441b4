# The two commands a fresh machine needs: `make run ARGS="..."` and `make test`.
BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ARGS       ?=
# WERROR=ON turns every compiler warning into an error (CI builds this way).
WERROR     ?= OFF

.PHONY: all setup configure build run test bench bench-table bench-gl sanitize slow-test fuzz-check screens clean

all: build

setup:
	@bash scripts/setup

CONFIGURE = cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTW_WERROR=$(WERROR)

configure: setup
	@$(CONFIGURE) -DTW_SANITIZE=OFF -DTW_SLOW_TESTS=OFF > $(BUILD_DIR).configure.log 2>&1 || { cat $(BUILD_DIR).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory -s

# Builds just the game, quietly (the log is shown only when the build fails).
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnwick > $(BUILD_DIR).build.log 2>&1 || { cat $(BUILD_DIR).build.log; exit 1; }
	@./$(BUILD_DIR)/tarnwick $(ARGS)

# The test program in shards, the command line and the window tests; the same
# tests one process each: `cd build && ctest -L each -R Suite`.
test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE each

# The screen tour: a picture of every screen and tab the command line opens
# (demo and grown game, both window sizes, the start screen with and without
# saves) with an index, in $(BUILD_DIR)/screens/index.html.
screens: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnwick tw_tests -- --no-print-directory -s
	@xvfb-run -a -s "-screen 0 1920x1080x24" scripts/screens $(BUILD_DIR) $(BUILD_DIR)/screens

# Every benchmark, then the busiest frame of each screen on the grown game as
# one table (scripts/bench_table; alone: `make bench-table`), then each
# screen's frame in the real window under software OpenGL (`make bench-gl`).
bench: build
	@./$(BUILD_DIR)/tw_bench --benchmark_filter='-^(BM_ScreenTable|BM_GlWindowFrame)/'
	@scripts/bench_table $(BUILD_DIR)
	@xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" scripts/gl_frames $(BUILD_DIR) $(OLD)
	@xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ./$(BUILD_DIR)/tw_bench --benchmark_filter='^BM_GlWindowFrame/'

bench-table: build
	@scripts/bench_table $(BUILD_DIR)

# Every screen's whole frame in the real window under Xvfb (Mesa's software
# OpenGL), from the game's own timing, one row a screen at both window sizes
# (scripts/gl_frames). OLD=<an older tarnwick> runs it beside this one,
# alternately, screen by screen; GL_FRAMES_BRACKET=1 runs the map again
# after every screen and sets each against the map runs around it. Then the
# same screens playing the same frames in every run
# (bench/gl_window_bench.cpp): processor and wall time a frame, for callgrind
# too (GL_BENCH_FRAMES, GL_BENCH_SHOTS).
OLD ?=
bench-gl: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnwick tw_bench -- --no-print-directory -s
	@xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" scripts/gl_frames $(BUILD_DIR) $(OLD)
	@xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ./$(BUILD_DIR)/tw_bench --benchmark_filter='^BM_GlWindowFrame/'

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer: the
# game is built again, instrumented, in the same build folder and linked with
# the test objects `make test` built (see TW_SANITIZE in CMakeLists.txt), so
# after `make test` only the game is compiled again. The longest engine runs
# are shorter there.
sanitize: setup
	@$(CONFIGURE) -DTW_SANITIZE=ON -DTW_SLOW_TESTS=OFF > $(BUILD_DIR).configure.log 2>&1 || { cat $(BUILD_DIR).configure.log; exit 1; }
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tw_tests_asan tarnwick_asan -- --no-print-directory -s
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L sanitize

# The save fuzzers built with clang++ in their own folder and each run for
# FUZZ_SECONDS on fresh seeds (scripts/fuzz_check), as CI does: the fuzz
# build cannot break unseen. The engine is compiled once for both.
FUZZ_SECONDS ?= 20
fuzz-check: setup
	@scripts/fuzz_check build-fuzz $(FUZZ_SECONDS) $(JOBS) $(WERROR)

# Long runs that are too slow for every `make test`, under the sanitizers.
slow-test: setup
	@$(CONFIGURE) -DTW_SANITIZE=ON -DTW_SLOW_TESTS=ON > $(BUILD_DIR).configure.log 2>&1 || { cat $(BUILD_DIR).configure.log; exit 1; }
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tw_tests_asan tarnwick_asan -- --no-print-directory -s
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L slow

clean:
	rm -rf $(BUILD_DIR) build-asan $(BUILD_DIR).configure.log $(BUILD_DIR).build.log build-asan.configure.log
