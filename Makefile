# Two commands set everything up on a fresh Debian machine:
#   make run   installs what is missing, builds in Release and lints examples/
#   make test  installs what is missing, builds and runs the whole test suite
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PACKAGES := cmake g++ make pkg-config libcli11-dev libfmt-dev libisal-dev isal zlib1g-dev \
            libicu-dev libgtest-dev gzip python3 bsdutils \
            libhts-dev tabix bcftools samtools acl genometools bedtools libtomlplusplus-dev \
            bash-completion python3-jsonschema pre-commit git

.PHONY: run test build deps clean bench bench-binary test-sanitize test-tsan fuzz test-workflow check-format install
PREFIX ?= /usr/local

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

# The files in examples/ are faulty on purpose: the run ends with status 1 by design.
run: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target seqvet
	./$(BUILD_DIR)/seqvet check examples/ ; status=$$?; \
	  echo "(seqvet exited with status $$status; the examples hold faults on purpose)"

# Installs the binary, the man page and the bash completion under $(DESTDIR)$(PREFIX).
install: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target seqvet seqvet_docs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

# The Snakemake workflow (workflows/snakemake) over examples/ and a generated tree, its merged
# report held against one seqvet check run. Debian's snakemake pulls in some 80 packages.
WORKFLOW_PACKAGES := snakemake
test-workflow: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(WORKFLOW_PACKAGES)"
	python3 workflows/snakemake/test_workflow.py $(BUILD_DIR)/seqvet

# The whole test suite again under AddressSanitizer and UndefinedBehaviorSanitizer; any finding
# aborts the process under test and fails its test.
SANITIZE_DIR ?= build-sanitize
SANITIZER_ENV := ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1 \
                 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
                 UBSAN_OPTIONS=abort_on_error=1:print_stacktrace=1:halt_on_error=1

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEQVET_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# The tests that start threads (the decoders, the writers, the check pool, the progress line, the
# htslib pools) built and run under ThreadSanitizer; any report aborts the process under test and
# fails its test. The tests that measure memory skip themselves there, and thread counts are
# measured outside it (ThreadSanitizer starts a thread of its own).
TSAN_DIR ?= build-tsan
TSAN_TESTS := OrderedWorkQueue|BgzfStream|ChunkedLint|ParallelGzip|LineSource|GzipDecoder|HtsStream|ResumedStream|ThreadBudgetTest|ReadPair|PairWorkers|FixWriter|RunFix|RunCheck|ProgressDisplay|CheckCliTest|PipeInputTest|BinaryFormatsCliTest|FixBgzfTest|FixCliTest|ProgressTest|ReferenceTest
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:abort_on_error=1:second_deadlock_stack=1

test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEQVET_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# Every tracked C++ source as .clang-format has it; fails naming the files that are not.
FORMAT_PACKAGES := clang-format
check-format:
	@$(MAKE) --no-print-directory deps PACKAGES="$(FORMAT_PACKAGES)"
	tools/check_format.sh

# libFuzzer targets (clang); each runs FUZZ_SECONDS from seeds built out of examples/,
# tests/data and ../shared/corpus. Not part of the test suite.
FUZZ_SECONDS ?= 180
FUZZ_CLANG ?= clang++-19
FUZZ_DIR ?= build-fuzz
fuzz: deps
	@command -v $(FUZZ_CLANG) >/dev/null || { SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq \
	  --no-install-recommends clang-19 libclang-rt-19-dev; }
	@cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=$(FUZZ_CLANG) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_DIR=$(FUZZ_DIR) fuzz/run.sh $(FUZZ_TARGETS)

# Benchmarks against the machine's limits; not part of the test suite.
bench: build
	bench/run.sh

# BAM and BCF reading against samtools and bcftools; not part of the test suite.
bench-binary: build
	bench/binary.sh
