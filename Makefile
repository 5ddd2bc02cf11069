# Thin wrapper over the CMake presets. Each target first installs the Debian packages it needs
# when they are missing (scripts/install-deps; DEPS=no skips that).
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DEPS ?= yes
deps = $(if $(filter no,$(DEPS)),@true,scripts/install-deps)

.PHONY: run test build release install deb web serve sanitize bench fuzz format clean

run: release
	./build/release/kviro

release:
	$(deps) run
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target kviro

install: release
	cmake --install build/release --prefix "$(PREFIX)"

# The package holds the web page, so make deb builds it too.
deb: release web
	$(deps) deb
	scripts/make-deb --web build/web --work build/deb-work build/release build

build:
	$(deps) test
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

test: build web
	tests/web/install.sh
	ctest --preset default

# The web page in build/web: index.html, kviro.js, kviro.wasm, the examples and kviro.html.
web:
	$(deps) web
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

# The page on this machine alone, with the headers a host should send (README, Web page).
serve: web
	scripts/serve-web --port 8000 build/web

sanitize:
	$(deps) sanitize
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize

bench:
	$(deps) bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS) --target kviro_bench
	./build/bench/kviro_bench

fuzz:
	$(deps) fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_program_file fuzz_assembler fuzz_file_names

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
