# The two set-up commands of the README: `make run` and `make test`.
# Both install whatever is missing first, so a fresh Debian 12 machine needs nothing else.
PRESET ?= linux

.PHONY: deps build test run clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

test: build
	ctest --preset $(PRESET)

run: build
	bash scripts/run.sh

clean:
	rm -rf build
