# Two commands set everything up on a fresh Debian machine:
#   make run   installs what is missing, builds in Release and lints examples/
#   make test  installs what is missing, builds and runs the whole test suite
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PACKAGES := cmake g++ make pkg-config libcli11-dev libfmt-dev libisal-dev isal zlib1g-dev \
            libutf8proc-dev libgtest-dev gzip

.PHONY: run test build deps clean bench

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/seqvet check examples/ ; status=$$?; \
	  echo "(seqvet exited with status $$status)"

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

# Benchmarks against the machine's limits; not part of the test suite.
bench: build
	bench/run.sh
