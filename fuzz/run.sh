#!/usr/bin/env bash
# Runs each fuzz target (all by default, or those named as arguments) for FUZZ_SECONDS from its
# seed directory, keeping what it finds in FUZZ_DIR/corpus/TARGET and crashes in
# FUZZ_DIR/artifacts/TARGET. Prints the final coverage line of every run.
set -uo pipefail
cd "$(dirname "$0")/.."
FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-180}
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  formats=$(python3 fuzz/make_seeds.py --formats) || exit 1
  TARGETS=(fuzz_line_source fuzz_bgzf fuzz_parallel_gzip fuzz_detect_format)
  for format in $formats; do TARGETS+=("fuzz_lint_$format"); done
  TARGETS+=(fuzz_fix_tabular fuzz_fix_fastq fuzz_fix_fasta)
fi
[ -d "$FUZZ_DIR/seeds" ] || python3 fuzz/make_seeds.py "$FUZZ_DIR/seeds"
status=0
for target in "${TARGETS[@]}"; do
  mkdir -p "$FUZZ_DIR/corpus/$target" "$FUZZ_DIR/artifacts/$target" "$FUZZ_DIR/seeds/$target"
  log="$FUZZ_DIR/$target.log"
  echo "== $target: ${FUZZ_SECONDS}s"
  "$FUZZ_DIR/$target" -max_total_time="$FUZZ_SECONDS" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$FUZZ_DIR/artifacts/$target/" \
    "$FUZZ_DIR/corpus/$target" "$FUZZ_DIR/seeds/$target" >"$log" 2>&1
  rc=$?
  grep -aE '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log" | cut -c1-100
  grep -E '^stat::number_of_executed_units' "$log"
  if [ $rc -ne 0 ]; then
    status=1
    echo "!! $target failed (status $rc); see $log"
    grep -E 'ERROR|invariant failed|SUMMARY' "$log" | head -5
  fi
done
exit $status
