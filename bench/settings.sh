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

# Installs the Debian packages named as arguments (none: nothing to do).
install_packages() {
    [ $# -gt 0 ] || return 0
    log "installing $*"
    local sudo
    sudo=$([ "$(id -u)" = 0 ] || echo sudo)
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# Builds seqvet when missing and measures a private copy named $1 in BENCH_DIR, so that a rebuild
# during the run cannot mix two binaries; sets SEQVET to it, and commit/dirty for the report.
prepare_seqvet() {
    if [ ! -x "$SEQVET" ]; then
        log "building seqvet (Release)"
        make -C "$ROOT" build JOBS=2
    fi
    mkdir -p "$BENCH_DIR"
    commit=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)
    dirty=""
    git -C "$ROOT" diff --quiet HEAD -- src CMakeLists.txt 2>/dev/null || dirty=" (sources modified)"
    cp "$SEQVET" "$BENCH_DIR/$1"
    SEQVET=$BENCH_DIR/$1
}
