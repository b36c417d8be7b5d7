# The commands: `make run`, `make test`, `make check`, `make install`, `make package`,
# `make windows`. Everything else is CMake.
BUILD ?= build
SAN_BUILD ?= build-asan
PACKAGE_BUILD ?= build-package
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=
# The saver alone: no tests, no benchmarks (they need packages the saver does not).
SAVER_ONLY = -DVUNT_TESTS=OFF -DVUNT_BENCH=OFF
EVERYTHING = -DVUNT_TESTS=ON -DVUNT_BENCH=ON
# The Windows programs with the test programs the Wine tests run (no benchmarks).
WINDOWS_TESTS = -DVUNT_TESTS=ON -DVUNT_BENCH=OFF

.PHONY: run test check install package windows deps deps-saver build build-saver build-san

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

# The Windows programs, cross-built with mingw-w64: the 64-bit saver and the 32-bit plug-in side,
# gathered into $(WINDOWS_BUILD)/.
windows: deps
	@cmake -S . -B $(WINDOWS_BUILD)/x64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_BUILD_TYPE=Release $(WINDOWS_TESTS) >/dev/null
	@cmake --build $(WINDOWS_BUILD)/x64 -j $(JOBS)
	@cmake -S . -B $(WINDOWS_BUILD)/x86 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
		-DCMAKE_BUILD_TYPE=Release -DVUNT_WINDOWS_PLUGINS_ONLY=ON $(WINDOWS_TESTS) >/dev/null
	@cmake --build $(WINDOWS_BUILD)/x86 -j $(JOBS)
	@tools/gather-windows.sh $(WINDOWS_BUILD)
	@tools/windows/make-installer.sh $(WINDOWS_BUILD) \
		$$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

test: build build-san windows
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The fast loop: the Release build and the suites that need no desktop, Wine or package (the
# GoogleTest suites, the seam and format checks), about a minute.
check: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -E '^script_'

install: build-saver
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The Debian package from debian/ by dpkg-buildpackage, in $(PACKAGE_BUILD)/: the packages it needs
# are installed first, the build itself runs no apt.
package: deps-saver
	@tools/build-package.sh $(PACKAGE_BUILD) $(JOBS)
