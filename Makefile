# Wraps the two set-up commands of the README; CMake and CTest do the work.
.PHONY: deps build run test bench clean

TEST_CXX := $(shell command -v clang++ 2>/dev/null || echo g++)

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF
	cmake --build build/release

run: build
	build/release/brindlewick

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=$(TEST_CXX) \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DBW_SANITIZE=ON -DBW_WERROR=ON -DBW_BENCH=OFF
	cmake --build build/test
	ctest --test-dir build/test --output-on-failure -j2

bench: build
	cmake -S . -B build/release -DBW_BENCH=ON
	cmake --build build/release

clean:
	rm -rf build
