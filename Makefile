# Wraps the README commands; CMake and CTest do the work. `make test` is what CI runs (.ci/run).
.PHONY: deps build run test check bench clean \
  format-check format tidy test-asan test-tsan-headless build-werror package package-check

# The sanitizer and fuzz builds need clang, which scripts/install-deps.sh installs. (Named, not looked
# up: a lookup here would run before `deps` has installed anything.)
CLANG_CXX := clang++
# The compiler the Release programs ship with (Debian 12: GCC 12).
SHIP_CXX := g++

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF
	cmake --build build/release

run: build
	build/release/brindlewick

# The contributor's loop: the engine, brindlewick-cli and engine_tests in a plain debug build without
# Qt (ccache keeps what did not change), then every engine test. About a minute after a one-file
# change; `make test` is what CI runs.
check: deps
	cmake -S . -B build/check -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DBW_GUI=OFF -DBW_BENCH=OFF -DBW_FUZZ=OFF \
	  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
	cmake --build build/check
	ctest --test-dir build/check --output-on-failure -j2

# Every CI stage. A failing stage does not stop the later ones, so one run shows everything that
# fails; the last line names the failed stages.
CI_STAGES := format-check test-asan test-tsan-headless build-werror package-check
test: deps
	@failed=; \
	for stage in $(CI_STAGES); do \
	  echo "=== make test: $$stage"; \
	  $(MAKE) --no-print-directory $$stage || failed="$$failed $$stage"; \
	done; \
	if [ -n "$$failed" ]; then echo "=== make test: FAILED:$$failed" >&2; exit 1; fi; \
	echo "=== make test: every stage passed"

# Stage 1: the C++ sources follow .clang-format.
format-check: deps
	scripts/format-check.sh

format: deps
	scripts/format-check.sh --fix

# Stage 2: everything under AddressSanitizer + UndefinedBehaviorSanitizer, warnings as errors: the
# engine and window tests (one entry per window-test class), the permission tests with root's
# override dropped, and a few seconds of each fuzz target.
test-asan: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=$(CLANG_CXX) \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DBW_SANITIZE=ON -DBW_WERROR=ON -DBW_BENCH=OFF
	cmake --build build/test
	ctest --test-dir build/test --output-on-failure -j2

# Stage 3: without the GUI and under ThreadSanitizer. Qt lookups are made to fail, so the build proves
# the engine, brindlewick-cli and engine_tests need no Qt; all engine tests run, the check and sync
# tests with their worker threads among them. (--no-warn-unused-cli: CMake would otherwise point out
# that nothing looked for Qt, which is the point.)
test-tsan-headless: deps
	cmake -S . -B build/tsan-headless -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_COMPILER=$(CLANG_CXX) -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DBW_TSAN=ON -DBW_WERROR=ON \
	  -DBW_BENCH=OFF -DBW_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
	cmake --build build/tsan-headless
	TSAN_OPTIONS=second_deadlock_stack=1 ctest --test-dir build/tsan-headless --output-on-failure -j2

# Stage 4: the Release programs as shipped (`make build`, GUI included) from the shipped compiler,
# warnings as errors. Built only; the tests ran in the stages above.
build-werror: deps
	cmake -S . -B build/werror -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(SHIP_CXX) \
	  -DBW_TESTS=OFF -DBW_WERROR=ON
	cmake --build build/werror

# The Debian package, made from the shipped build of stage 4: build/werror/brindlewick_*.deb.
package: build-werror
	rm -f build/werror/brindlewick_*.deb
	cmake --build build/werror --target package

# Stage 5: the package as a user gets it: it holds every file it should, its desktop entry and
# software-centre metadata validate, lintian finds no error, and the programs in it run.
package-check: package
	scripts/check-package.sh build/werror/brindlewick_*.deb

# clang-tidy over the engine and the command-line program (.clang-tidy); not part of `make test`.
tidy: deps
	scripts/tidy.sh

bench: build
	cmake -S . -B build/release -DBW_BENCH=ON
	cmake --build build/release

clean:
	rm -rf build
