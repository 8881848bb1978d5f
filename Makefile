# Two commands for a fresh Debian 12 machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
DISC ?= $(BUILD)/disc

.PHONY: deps build run test bench soak package format tidy clean

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD) $(DISC)

test: build
	scripts/test.sh $(BUILD)

# Every benchmark and the whole program's start-up and memory, in one table of ratios and goals.
bench: build
	scripts/bench.sh $(BUILD)

# 10,000 reader actions in a random walk (about an hour): memory, descriptors, threads and
# shared-memory mappings of every process sampled, and their slopes after the warm-up.
soak: build
	scripts/soak.sh $(BUILD)

# The Debian package (CPack), in $(BUILD): kestrova_VERSION_ARCH.deb.
package: build
	cmake --build $(BUILD) --target package

# Every C++ source formatted by .clang-format, as `make test` checks it.
format:
	scripts/format.sh

# The checks of .clang-tidy over src/ and tools/; any finding fails.
tidy: build
	cmake --build $(BUILD) --target tidy

clean:
	rm -rf $(BUILD)
