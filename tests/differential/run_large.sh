#!/usr/bin/env bash
# A larger differential run than the test suite's: many cases on a fresh random seed, every
# disagreement group shrunk to a small reproducer. Not part of the test suite.
#
#   tests/differential/run_large.sh [BINARY] [CASES] [SEED]
#
# BINARY defaults to build/seqvet, CASES to 20000, SEED to a random one (printed; rerun a case
# with field_agreement.py --seed SEED --case N). With FINDINGS=FILE.md the run's findings are put at
# the top of that file and the reproducers in FINDINGS_CASES (default: FILE's directory/diff-cases).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="${1:-$here/../../build/seqvet}"
cases="${2:-20000}"
seed="${3:-random}"
args=(--binary "$binary" --cases "$cases" --seed "$seed" --minimize 1000 --minimize-calls 250)
if [[ -n "${FINDINGS:-}" ]]; then
  args+=(--findings "$FINDINGS" --findings-cases "${FINDINGS_CASES:-$(dirname "$FINDINGS")/diff-cases}")
fi
exec python3 "$here/field_agreement.py" "${args[@]}" "${@:4}"
