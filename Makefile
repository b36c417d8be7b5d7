# The commands: `make run`, `make test`, `make install`, `make package`. Everything else is CMake.
BUILD ?= build
SAN_BUILD ?= build-asan
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=
# The saver alone: no tests, no benchmarks (they need packages the saver does not).
SAVER_ONLY = -DVUNT_TESTS=OFF -DVUNT_BENCH=OFF
EVERYTHING = -DVUNT_TESTS=ON -DVUNT_BENCH=ON

.PHONY: run test install package deps deps-saver build build-saver build-san windows

deps:
	@tools/install-deps.sh

deps-saver:
	@tools/install-deps.sh --saver

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(EVERYTHING) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-saver: deps-saver
	@tools/build-saver.sh $(BUILD) $(JOBS) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build-san: deps
	@cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVUNT_SANITIZE=ON $(EVERYTHING) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)

run: build-saver
	@tools/run.sh $(BUILD)

test: build build-san windows
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

install: build-saver
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

package: deps-saver
	@tools/build-saver.sh $(PACKAGE_BUILD) $(JOBS) -DCMAKE_INSTALL_PREFIX=/usr
	@cd $(PACKAGE_BUILD) && cpack >/dev/null
	@ls $(PACKAGE_BUILD)/vunt-screensaver_*.deb

# The Windows programs, cross-built with mingw-w64: 64-bit in build-windows/x64, the 32-bit plug-in
# helper and plug-ins in build-windows/x86.
windows: deps
	@cmake -S . -B build-windows/x64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-windows/x64 -j $(JOBS)
	@cmake -S . -B build-windows/x86 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release -DVUNT_WINDOWS_PLUGINS_ONLY=ON >/dev/null
	@cmake --build build-windows/x86 -j $(JOBS)
