# The set-up commands of the README. Each installs what it needs and is missing first (see
# scripts/install-deps.sh), so a fresh Debian 12 or 13 machine needs nothing else.
#   make run      build and start the program: the program's own dependencies only
#   make build    the program, the tests and the benchmarks: also the test tools
#   make test     build, then run every test
#   make package  the .deb, in build-package/
PRESET ?= linux
# After the normal suite, `make test` runs it again under these sanitizers (empty: skip them).
SANITIZERS ?= address thread
# More arguments for the normal suite's ctest, such as -E PATTERN to leave tests out.
CTEST_ARGS ?=
# A first `make run` configures the tree without the tests and benchmarks, whose tools it does
# not install; an existing tree keeps what it has, and `make build` turns them on.
RUN_CONFIG = $(if $(wildcard build/CMakeCache.txt),,-DZOVAN_BUILD_TESTS=OFF -DZOVAN_BUILD_BENCH=OFF)

.PHONY: deps build test run package clean

deps:
	bash scripts/install-deps.sh test

build: deps
	cmake --preset $(PRESET) -DZOVAN_BUILD_TESTS=ON -DZOVAN_BUILD_BENCH=ON
	cmake --build --preset $(PRESET)

test: build
	ctest --preset $(PRESET) $(CTEST_ARGS)
	$(if $(strip $(SANITIZERS)),bash scripts/sanitizer-tests.sh $(SANITIZERS))

run:
	bash scripts/install-deps.sh run
	cmake --preset $(PRESET) $(RUN_CONFIG)
	cmake --build --preset $(PRESET) --target zovan
	bash scripts/run.sh

package:
	bash scripts/install-deps.sh package
	cmake --preset package
	cmake --build --preset package --target package

clean:
	rm -rf build build-asan build-tsan build-package
