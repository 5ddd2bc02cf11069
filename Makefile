# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc)

.PHONY: run test build release sanitize bench fuzz format clean

run: release
	./build/release/kviro

release:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target kviro

build:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default

sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize

bench: release
	cmake --build --preset release -j $(JOBS) --target kviro_bench
	./build/release/kviro_bench

fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_program_file

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
