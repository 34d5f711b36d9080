#!/usr/bin/env bash
# Records what a seqvet binary makes of every file of the shared corpus, so that two builds can be
# compared byte for byte:
#   tools/corpus_snapshot.sh BINARY OUT_DIR      # writes OUT_DIR/check-*.txt and OUT_DIR/fix-*.txt
#   diff -r OLD_DIR NEW_DIR                      # no output: nothing moved
# check: one JSON report per file and option set (elapsed time blanked) with its exit status.
# fix: per file and option set, the exit status, the summary (paths blanked) and the SHA-256 of
# the output. Runs on all processors; takes a few minutes.
set -euo pipefail

binary=$(realpath "$1")
out=$(realpath -m "$2")
corpus=${CORPUS:-$(realpath "$(dirname "$0")/../../shared/corpus")}
mkdir -p "$out"
export binary corpus out

check_sets=(
  "auto|"
  "vcf|--format vcf" "fastq|--format fastq" "fasta|--format fasta" "bed|--format bed"
  "gff3|--format gff3" "gtf|--format gtf" "sam|--format sam"
  "ucsc|--chr-style ucsc" "ensembl|--chr-style ensembl" "max3|--max-errors 3"
)
fix_sets=(
  "default|" "sort|--sort" "ucsc|--chr-style ucsc" "ensembl|--chr-style ensembl --sort"
  "clean|--clean-fasta" "keep|--no-delimiters --no-newlines"
)

one_check() {  # $1 = option words, $2 = file
  local json status
  json=$(NO_COLOR=1 "$binary" check --output-format json $1 "$2" 2>&1) && status=0 || status=$?
  printf '\036=== %s\nstatus %s\n%s\n' "${2#$corpus/}" "$status" \
    "$(printf '%s' "$json" | sed -E 's/("elapsed_seconds": ).*/\1X/')"
}
one_fix() {  # $1 = option words, $2 = file
  local tmp status summary sum
  tmp=$(mktemp -d)
  summary=$(cd "$tmp" && NO_COLOR=1 "$binary" fix $1 -o "$tmp/out" "$2" 2>&1) && status=0 || status=$?
  if [ -f "$tmp/out" ]; then sum=$(sha256sum <"$tmp/out" | cut -c1-64); else sum=none; fi
  rm -rf "$tmp"
  printf '\036=== %s\nstatus %s output %s\n%s\n' "${2#$corpus/}" "$status" "$sum" \
    "$(printf '%s' "$summary" | sed -e "s|$corpus/||g" -e "s|/tmp/[^ ']*/out|OUT|g")"
}
export -f one_check one_fix
# Blocks start with an RS byte (0x1E), which no corpus file holds; sorted by path.
sort_blocks() {
  python3 -c 'import sys; b=sys.stdin.buffer.read().split(b"\x1e")[1:]; sys.stdout.buffer.write(b"".join(sorted(b)))'
}

mapfile -t files < <(find "$corpus" -type f | LC_ALL=C sort)
for set in "${check_sets[@]}"; do
  name=${set%%|*} opts=${set#*|}
  printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" bash -c 'one_check "$0" "$1" >"$out/.part.$$.$RANDOM"' "$opts" 2>/dev/null || true
  cat "$out"/.part.* | sort_blocks >"$out/check-$name.txt"
  rm -f "$out"/.part.*
done
for set in "${fix_sets[@]}"; do
  name=${set%%|*} opts=${set#*|}
  printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" bash -c 'one_fix "$0" "$1" >"$out/.part.$$.$RANDOM"' "$opts" 2>/dev/null || true
  cat "$out"/.part.* | sort_blocks >"$out/fix-$name.txt"
  rm -f "$out"/.part.*
done
echo "snapshot of $(find "$corpus" -type f | wc -l) files written to $out"
