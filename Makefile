# Wrappers over CMake and the test runner. `make run` and `make test` set up what is missing first.
.PHONY: setup build run test bench clean

setup:
	@scripts/bootstrap

build: setup
	@scripts/configure
	@cmake --build build

run: build
	build/lumastrider

test: setup
	@scripts/test

bench: build
	@cmake --build build --target benchmarks
	@scripts/bench

clean:
	rm -rf build build-asan
