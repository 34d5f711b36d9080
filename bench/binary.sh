#!/usr/bin/env bash
# seqvet on binary containers: `seqvet check` of a BAM and a BCF made from the suite's SAM and
# VCF inputs, against the field's own readers of the same files (samtools view, bcftools view,
# both with two decompression threads, output to /dev/null). Separate from run.sh; shares its
# generated inputs. See bench/README.md.
#
# Variables (as for run.sh):
#   BENCH_DIR      scratch directory for inputs and outputs (default /tmp/seqvet-bench)
#   BENCH_SIZE_MB  size of each large input in MB (default 300)
#   BENCH_RUNS     timed runs per command (default 5)
#   BENCH_WARMUP   warm-up runs per command (default 1)
#   SEQVET         binary to measure (default build/seqvet, built in Release if missing)
#   BENCH_RESULTS  directory for the result file (default bench/results)
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/settings.sh"

need_pkgs=()
command -v hyperfine >/dev/null || need_pkgs+=(hyperfine)
command -v samtools >/dev/null || need_pkgs+=(samtools)
command -v bcftools >/dev/null || need_pkgs+=(bcftools)
[ -x /usr/bin/time ] || need_pkgs+=(time)
command -v g++ >/dev/null || need_pkgs+=(g++)
[ -e /usr/include/zlib.h ] || need_pkgs+=(zlib1g-dev)
command -v python3 >/dev/null || need_pkgs+=(python3)
install_packages "${need_pkgs[@]}"
prepare_seqvet seqvet-binary

# ---------------------------------------------------------------- inputs
# The SAM and VCF inputs of run.sh (same generator, same stamp): taken from its data directory
# when it is complete, else generated here (only those two are kept).
DATA=$BENCH_DIR/data-${BENCH_SIZE_MB}MB
BIN=$BENCH_DIR/binary-${BENCH_SIZE_MB}MB
JSON=$BENCH_DIR/json
OUT=$BENCH_DIR/out
mkdir -p "$JSON" "$OUT" "$BIN"
stamp="$(sha256sum "$HERE/gen_inputs.cc" | cut -c1-16) $BENCH_SIZE_MB"
if [ ! -f "$BIN/.complete" ] || [ "$(cat "$BIN/.complete")" != "$stamp" ]; then
    rm -f "$BIN/.complete"
    SRC=$DATA
    if [ ! -f "$DATA/.complete" ] || [ "$(cat "$DATA/.complete")" != "$stamp" ]; then
        log "generating inputs (${BENCH_SIZE_MB} MB per large file)"
        SRC=$BIN/gen
        rm -rf "$SRC"
        g++ -std=c++23 -O2 -Wall -Wextra -o "$BENCH_DIR/gen_inputs-binary" "$HERE/gen_inputs.cc" -lz
        "$BENCH_DIR/gen_inputs-binary" "$SRC" "$BENCH_SIZE_MB"
    fi
    log "making aligned.bam and calls.bcf"
    samtools view -@ 2 -b --no-PG -o "$BIN/aligned.bam" "$SRC/aligned.sam"
    bcftools view --threads 2 --no-version -Ob -o "$BIN/calls.bcf" "$SRC/calls.vcf"
    [ "$SRC" = "$DATA" ] || rm -rf "$SRC"
    echo "$stamp" >"$BIN/.complete"
fi
cd "$BIN"

load_start=$(cut -d' ' -f1-3 /proc/loadavg)

peak_kib() {
    /usr/bin/time -v -o "$OUT/time-binary.txt" sh -c "$1" >/dev/null 2>&1 || true
    awk -F': ' '/Maximum resident set size/ {print $2}' "$OUT/time-binary.txt"
}

mean_of() { python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(" ".join("%.3f" % x["mean"] for x in r))' "$1"; }

rows=()
measure() {
    local file=$1 reader=$2 target=$3
    log "check $file"
    hyperfine --style basic --warmup "$BENCH_WARMUP" --runs "$BENCH_RUNS" -i \
        --export-json "$JSON/binary-$file.json" \
        -n "seqvet check" "$SEQVET check $file" \
        -n "reader" "$reader > /dev/null" >&2
    read -r seqvet_s reader_s <<<"$(mean_of "$JSON/binary-$file.json")"
    local ratio peak status
    ratio=$(python3 -c "print('%.2f' % ($seqvet_s / $reader_s))")
    peak=$(peak_kib "$SEQVET check $file")
    "$SEQVET" check --quiet "$file" >/dev/null 2>&1 && status=clean || status="NOT CLEAN"
    rows+=("| \`$file\` | $(stat -c %s "$file") | ${seqvet_s} s | \`$reader\` ${reader_s} s | **${ratio}×** (target ≤ $target) | $((peak / 1024)) MiB (target ≤ 64) | $status |")
}

measure aligned.bam "samtools view -@ 2 aligned.bam" 1.2
measure calls.bcf "bcftools view --threads 2 calls.bcf" "report"

mkdir -p "$BENCH_RESULTS"
suffix=""
[ "$BENCH_SIZE_MB" = 300 ] || suffix="-${BENCH_SIZE_MB}MB"
result=$BENCH_RESULTS/$(date +%F)-$commit$suffix-binary.md
{
    echo "# seqvet on BAM and BCF"
    echo
    echo "- date: $(date '+%F %T %Z'); commit: $commit$dirty"
    echo "- inputs: aligned.sam and calls.vcf of gen_inputs at ${BENCH_SIZE_MB} MB, converted with samtools/bcftools"
    echo "- machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(uname -sr)"
    echo "- load: $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
    echo "- tools: $(hyperfine --version), $(samtools --version | head -1), $(bcftools --version | head -1); $BENCH_RUNS runs, $BENCH_WARMUP warm-up"
    echo
    echo "| file | bytes | seqvet check | reader | ratio | peak memory | status |"
    echo "|---|---|---|---|---|---|---|"
    printf '%s\n' "${rows[@]}"
} >"$result"
cat "$result"
log "result written to ${result#"$ROOT"/}"
