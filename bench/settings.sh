# The settings every benchmark script shares (sourced, not run): where inputs go, their size,
# how many runs, which binary, and a log line on standard error.
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$HERE")
BENCH_DIR=${BENCH_DIR:-/tmp/seqvet-bench}
BENCH_SIZE_MB=${BENCH_SIZE_MB:-300}
BENCH_RUNS=${BENCH_RUNS:-5}
BENCH_WARMUP=${BENCH_WARMUP:-1}
SEQVET=${SEQVET:-$ROOT/build/seqvet}
BENCH_RESULTS=${BENCH_RESULTS:-$HERE/results}

log() { printf '==> %s\n' "$*" >&2; }

case $BENCH_SIZE_MB in '' | *[!0-9]* | 0) echo "BENCH_SIZE_MB must be a positive integer" >&2; exit 2 ;; esac
case $BENCH_RUNS in '' | *[!0-9]* | 0) echo "BENCH_RUNS must be a positive integer" >&2; exit 2 ;; esac
