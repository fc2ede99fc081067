# The two set-up commands of the README: `make run` and `make test`.
# Both install whatever is missing first, so a fresh Debian 12 machine needs nothing else.
PRESET ?= linux
# After the normal suite, `make test` runs it again under these sanitizers (empty: skip them).
SANITIZERS ?= address thread

.PHONY: deps build test run clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

test: build
	ctest --preset $(PRESET)
	$(if $(strip $(SANITIZERS)),bash scripts/sanitizer-tests.sh $(SANITIZERS))

run: build
	bash scripts/run.sh

clean:
	rm -rf build build-asan build-tsan
