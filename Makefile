# Tessary developer commands. Every target installs missing packages first.
JOBS ?= 2
BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
TIDY_BUILD ?= build-tidy
PACKAGE_BUILD ?= build-package
# make install PREFIX=~/.local
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
# CI turns warnings into errors: make test WERROR=ON
WERROR ?= OFF

# The project's own C++, in a fixed order.
CXX_SOURCES = find src tests bench fuzz \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z

SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer

.PHONY: deps build run test asan-test stress bench fuzz screenshot package install clean format format-check tidy

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_WERROR=$(WERROR) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# A release build of the viewer, started on this display.
run: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=OFF > /dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target tessary
	@scripts/run.sh $(RELEASE_BUILD)

screenshot: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=OFF > /dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target tessary
	@scripts/screenshot.sh $(RELEASE_BUILD) docs/screenshot.png

test: build
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

asan-test: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_WERROR=$(WERROR) \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# The randomized window test at length, under the sanitizers.
STRESS_ACTIONS ?= 20000
stress: asan-test
	@TESSARY_RANDOM_ACTIONS=$(STRESS_ACTIONS) QT_QPA_PLATFORM=offscreen \
	  $(ASAN_BUILD)/tests/tessary_gui_tests --gtest_filter='WindowRandom.*'

bench: deps
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTESSARY_TESTS=OFF -DTESSARY_BENCH=ON > /dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/tessary_bench_*; do "$$b"; done
	@bench/dump-vs-od.sh $(BENCH_BUILD)/src/tessary-dump
	@bench/records-dump.sh $(BENCH_BUILD)/src/tessary-dump
	@PYTHONPATH=$(BENCH_BUILD)/src/python /usr/bin/python3 bench/python-values.py
	@bench/find-vs-grep.sh $(BENCH_BUILD)/src/tessary-dump
	@bench/x11-resize-step.sh $(BENCH_BUILD)/src/tessary

fuzz: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTESSARY_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@# New inputs go to a scratch corpus beside the build; the kept one in
	@# fuzz/corpus/ seeds every run (minimise into it with -merge=1).
	@for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  name=$${f##*/fuzz_}; mkdir -p $(FUZZ_BUILD)/corpus/$$name fuzz/corpus/$$name; \
	  echo "== $$f"; "$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    $(FUZZ_BUILD)/corpus/$$name fuzz/corpus/$$name || exit 1; done

# A Debian package (CPack DEB) of a release build: $(PACKAGE_BUILD)/tessary_VERSION_ARCH.deb
package: deps
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=OFF \
	  -DTESSARY_PYTHON_INSTALL_DIR=lib/python3/dist-packages > /dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	@cd $(PACKAGE_BUILD) && cpack -G DEB > /dev/null
	@ls -1 $(PACKAGE_BUILD)/tessary_*.deb

# The programs, desktop entry, icon and man pages of a release build under PREFIX.
install: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=OFF > /dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)
	@cmake --install $(RELEASE_BUILD) --prefix $(PREFIX)

# The layout .clang-format asks for: format-check fails on any difference
# (CI runs it), format rewrites the files to match.
format-check: deps
	@$(CXX_SOURCES) | xargs -0 clang-format --dry-run -Werror

format: deps
	@$(CXX_SOURCES) | xargs -0 clang-format -i

# The fault-finding checks of .clang-tidy over the sources in TIDY_FOLDERS
# (default: the Qt-free core, a few minutes; all: TIDY_FOLDERS="src tests").
# Its build tree is only configured, for the compile commands.
TIDY_FOLDERS ?= src/interp src/run src/dump src/plot src/layout src/document src/find
tidy: deps
	@cmake -S . -B $(TIDY_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@run-clang-tidy -p $(TIDY_BUILD) -j $(JOBS) -quiet "^$(CURDIR)/($$(echo $(TIDY_FOLDERS) | tr ' ' '|'))/"

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) $(TIDY_BUILD)
