#!/usr/bin/env bash
# Times what --reference and FASTQ pairs cost, side by side in one run (see bench/README.md):
#   - seqvet check calls.vcf with and without --reference genome.fa (the reference's .fai beside
#     it, and without it: indexed in memory); target: with <= 1.3 x without;
#   - the two files of a pair checked in step against the same two files apart (--no-pairs);
#     target: in step <= 1.2 x apart.
# Inputs: those of gen_inputs.cc at BENCH_SIZE_MB, plus a matching reference made by
# gen_reference.cc. The table goes to bench/results/YYYY-MM-DD-<commit>-reference.md.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/settings.sh"

need_pkgs=()
command -v hyperfine >/dev/null || need_pkgs+=(hyperfine)
command -v g++ >/dev/null || need_pkgs+=(g++)
[ -e /usr/include/zlib.h ] || need_pkgs+=(zlib1g-dev)
command -v samtools >/dev/null || need_pkgs+=(samtools)
install_packages "${need_pkgs[@]}"
prepare_seqvet seqvet-reference

DATA=$BENCH_DIR/data-${BENCH_SIZE_MB}MB
REF=$DATA/ref
JSON=$BENCH_DIR/json
mkdir -p "$JSON"
if [ ! -f "$DATA/calls.vcf" ] || [ ! -f "$DATA/pair/a.fastq" ]; then
    log "generating the inputs of gen_inputs.cc in $DATA"
    g++ -std=c++23 -O2 -o "$BENCH_DIR/gen_inputs" "$HERE/gen_inputs.cc" -lz
    "$BENCH_DIR/gen_inputs" "$DATA" "$BENCH_SIZE_MB"
fi
stamp="$(sha256sum "$HERE/gen_reference.cc" | cut -c1-16) $BENCH_SIZE_MB"
if [ ! -f "$REF/.complete" ] || [ "$(cat "$REF/.complete")" != "$stamp" ]; then
    log "making the reference and the pair in $REF"
    rm -rf "$REF"
    mkdir -p "$REF/indexed" "$REF/bare"
    g++ -std=c++23 -O2 -o "$BENCH_DIR/gen_reference" "$HERE/gen_reference.cc"
    "$BENCH_DIR/gen_reference" "$DATA"
    mv "$REF/genome.fa" "$REF/indexed/genome.fa"
    samtools faidx "$REF/indexed/genome.fa"
    ln "$REF/indexed/genome.fa" "$REF/bare/genome.fa"
    echo "$stamp" >"$REF/.complete"
fi
cd "$REF"
"$SEQVET" check --quiet --reference indexed/genome.fa calls.vcf ||
    { log "calls.vcf is not clean against the reference"; exit 1; }

run_hf() {
    local json=$1
    shift
    hyperfine --style basic --warmup "$BENCH_WARMUP" --runs "$BENCH_RUNS" -i \
        --export-json "$json" "$@" >&2
}
log "VCF with and without the reference"
run_hf "$JSON/reference-vcf.json" \
    -n "check calls.vcf" "$SEQVET check calls.vcf" \
    -n "check --reference (with .fai)" "$SEQVET check --reference indexed/genome.fa calls.vcf" \
    -n "check --reference (no index)" "$SEQVET check --reference bare/genome.fa calls.vcf"
log "a pair in step and apart"
run_hf "$JSON/reference-pair.json" \
    -n "check apart (--no-pairs)" "$SEQVET check --no-pairs mates_R1.fastq mates_R2.fastq" \
    -n "check as a pair" "$SEQVET check mates_R1.fastq mates_R2.fastq"

out=$BENCH_RESULTS/$(date +%F)-$commit-reference.md
mkdir -p "$BENCH_RESULTS"
python3 - "$JSON/reference-vcf.json" "$JSON/reference-pair.json" >"$out" <<PY
import json, sys
print("# --reference and pairs, $(date +%F), commit $commit$dirty, ${BENCH_SIZE_MB} MB inputs\n")
print("machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)\n")
for path, target in zip(sys.argv[1:], ["<= 1.3", "<= 1.2"]):
    results = json.load(open(path))["results"]
    base = results[0]["median"]
    print("| command | median s | σ | ratio to the first (target %s) |" % target)
    print("|---|---|---|---|")
    for r in results:
        print("| %s | %.3f | %.3f | %.2f |" % (r["command"], r["median"], r["stddev"] or 0, r["median"] / base))
    print()
PY
cat "$out"
