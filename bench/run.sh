#!/usr/bin/env bash
# seqvet benchmark suite: compares seqvet with the machine's limits
# (cat, wc -l, igzip -dc) and, for compressed fix output, with the field's compressors
# (bgzip, pigz) on generated inputs. See bench/README.md.
#
# Variables:
#   BENCH_DIR      scratch directory for inputs and outputs (default /tmp/seqvet-bench)
#   BENCH_SIZE_MB  size of each large input in MB (default 300)
#   BENCH_RUNS     timed runs per command (default 5)
#   BENCH_WARMUP   warm-up runs per command (default 1)
#   SEQVET         binary to measure (default build/seqvet, built in Release if missing)
#   BENCH_RESULTS  directory for the result file (default bench/results)
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/settings.sh"

# ---------------------------------------------------------------- tools
need_pkgs=()
command -v hyperfine >/dev/null || need_pkgs+=(hyperfine)
command -v igzip >/dev/null || need_pkgs+=(isal)
command -v bgzip >/dev/null || need_pkgs+=(tabix)
command -v pigz >/dev/null || need_pkgs+=(pigz)
[ -x /usr/bin/time ] || need_pkgs+=(time)
command -v g++ >/dev/null || need_pkgs+=(g++)
[ -e /usr/include/zlib.h ] || need_pkgs+=(zlib1g-dev)
command -v gzip >/dev/null || need_pkgs+=(gzip)
command -v python3 >/dev/null || need_pkgs+=(python3)
# The field's tools, run on the same files for comparison.
command -v seqkit >/dev/null || need_pkgs+=(seqkit)
command -v bcftools >/dev/null || need_pkgs+=(bcftools)
command -v samtools >/dev/null || need_pkgs+=(samtools)
command -v bedtools >/dev/null || need_pkgs+=(bedtools)
command -v gt >/dev/null || need_pkgs+=(genometools)
install_packages "${need_pkgs[@]}"
prepare_seqvet seqvet

# ---------------------------------------------------------------- inputs
DATA=$BENCH_DIR/data-${BENCH_SIZE_MB}MB
OUT=$BENCH_DIR/out
JSON=$BENCH_DIR/json
mkdir -p "$BENCH_DIR" "$OUT" "$JSON"
GEN=$BENCH_DIR/gen_inputs
stamp="$(sha256sum "$HERE/gen_inputs.cc" | cut -c1-16) $BENCH_SIZE_MB"

PLAIN=(reads.fastq genome.fa calls.vcf aligned.sam peaks.bed genes.gff3)

if [ ! -f "$DATA/.complete" ] || [ "$(cat "$DATA/.complete")" != "$stamp" ]; then
    log "building the input generator"
    g++ -std=c++23 -O2 -Wall -Wextra -o "$GEN" "$HERE/gen_inputs.cc" -lz
    log "generating inputs in $DATA (${BENCH_SIZE_MB} MB per large file)"
    rm -rf "$DATA"
    "$GEN" "$DATA" "$BENCH_SIZE_MB"
    for f in "${PLAIN[@]}"; do
        log "  gzip -6 $f"
        gzip -6 -n -c "$DATA/$f" >"$DATA/$f.gz"
    done
    echo "$stamp" >"$DATA/.complete"
else
    log "reusing inputs in $DATA"
fi

load_start=$(cut -d' ' -f1-3 /proc/loadavg)

# ---------------------------------------------------------------- helpers
MANIFEST=$BENCH_DIR/manifest.tsv
: >"$MANIFEST"

size_of() { stat -c %s "$1"; }

# Peak resident set size in KiB of one run of a shell command.
peak_kib() {
    /usr/bin/time -v -o "$OUT/time.txt" sh -c "$1" >/dev/null 2>&1 || true
    awk -F': ' '/Maximum resident set size/ {print $2}' "$OUT/time.txt"
}

# Longest line in bytes of a plain file (or of the decompressed stream).
longest_line() {
    local f=$1
    case $f in *.gz | *.bgz) f=${f%.*} ;; esac # same data as the plain file
    LC_ALL=C awk '{ if (length($0) > m) m = length($0) } END { print m + 1 }' "$f"
}

# hyperfine over the given commands; the first is seqvet's, the second the limit.
run_hf() {
    local json=$1
    shift
    hyperfine --style basic --warmup "$BENCH_WARMUP" --runs "$BENCH_RUNS" -i \
        --export-json "$json" "$@" >&2
}

# manifest: kind, label, file bytes, data bytes, json, peak KiB, longest line, status, note
add_row() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$MANIFEST"; }

# Exit status of a quiet check: 0 means the input is clean, as it should be.
clean_status() { "$SEQVET" check --quiet "$@" >/dev/null 2>&1 && echo clean || echo "NOT CLEAN (status $?)"; }

cd "$DATA"

# ---------------------------------------------------------------- plain files
for f in "${PLAIN[@]}"; do
    log "check $f (plain)"
    run_hf "$JSON/plain-$f.json" \
        -n "seqvet check" "$SEQVET check $f" \
        -n "wc -l" "wc -l $f" \
        -n "cat" "cat $f > /dev/null"
    add_row plain "$f" "$(size_of "$f")" "$(size_of "$f")" "$JSON/plain-$f.json" \
        "$(peak_kib "$SEQVET check $f")" "$(longest_line "$f")" "$(clean_status "$f")" ""
done

# ---------------------------------------------------------------- one plain file on one thread
# The plain rows above lint one file on every core (in chunks, for the formats that can); -j 1
# lints it line by line: the ratio of the two is the speed-up of one file.
for f in "${PLAIN[@]}"; do
    log "check -j 1 $f (plain)"
    run_hf "$JSON/plain-j1-$f.json" \
        -n "seqvet check -j 1" "$SEQVET check -j 1 $f" \
        -n "wc -l" "wc -l $f"
    add_row plain "$f (-j 1)" "$(size_of "$f")" "$(size_of "$f")" "$JSON/plain-j1-$f.json" \
        "$(peak_kib "$SEQVET check -j 1 $f")" "$(longest_line "$f")" "$(clean_status "$f")" ""
done

# ---------------------------------------------------------------- compressed files
COMPRESSED=()
for f in "${PLAIN[@]}"; do COMPRESSED+=("$f.gz"); done
COMPRESSED+=(reads.fastq.bgz calls.vcf.bgz)
for f in "${COMPRESSED[@]}"; do
    log "check $f (compressed)"
    # BGZF is also decoded by htslib on two threads.
    bgzip_row=()
    case $f in *.bgz) bgzip_row=(-n "bgzip -dc -@ 2" "bgzip -dc -@ 2 $f > /dev/null") ;; esac
    run_hf "$JSON/gz-$f.json" \
        -n "seqvet check" "$SEQVET check $f" \
        -n "igzip -dc" "igzip -dc $f > /dev/null" "${bgzip_row[@]}"
    kind=gz
    case $f in *.bgz) kind=bgz ;; esac
    add_row $kind "$f" "$(size_of "$f")" "$(size_of "${f%.*}")" "$JSON/gz-$f.json" \
        "$(peak_kib "$SEQVET check $f")" "$(longest_line "$f")" "$(clean_status "$f")" ""
done

# ---------------------------------------------------------------- threads on one compressed file
# The same files on one thread (no decoding on a helper) and on three (on two cores this forces
# the decoding of a gzip member ahead, which by default needs three cores), for the scaling.
for f in reads.fastq.gz reads.fastq.bgz calls.vcf.bgz; do
    for threads in 1 3; do
        log "check -j $threads $f"
        run_hf "$JSON/threads-$threads-$f.json" \
            -n "seqvet check -j $threads" "$SEQVET check -j $threads $f" \
            -n "igzip -dc" "igzip -dc $f > /dev/null"
        kind=gz
        case $f in *.bgz) kind=bgz ;; esac
        add_row $kind "$f (-j $threads)" "$(size_of "$f")" "$(size_of "${f%.*}")" \
            "$JSON/threads-$threads-$f.json" "$(peak_kib "$SEQVET check -j $threads $f")" \
            "$(longest_line "$f")" "$(clean_status "$f")" ""
    done
done

# ---------------------------------------------------------------- the field's tools
# seqvet beside the reference tools of each format on the same files; the report sets seqvet
# against the fastest of them.
peer_commands() {  # prints "name<TAB>command" lines for file $1
    local f=$1
    case $f in
    *.fastq | *.fastq.gz | *.fastq.bgz | *.fa | *.fa.gz)
        printf '%s\t%s\n' "seqkit stats" "seqkit stats -j 2 $f > /dev/null" \
            "seqkit seq -v" "seqkit seq -v -j 2 $f > /dev/null" ;;
    *.vcf | *.vcf.gz | *.vcf.bgz)
        printf '%s\t%s\n' "bcftools view" "bcftools view -Ou -o /dev/null $f" \
            "bcftools view --threads 2" "bcftools view --threads 2 -Ou -o /dev/null $f" ;;
    *.sam | *.sam.gz)
        printf '%s\t%s\n' "samtools view -c" "samtools view -c $f > /dev/null" \
            "samtools view -c -@ 2" "samtools view -c -@ 2 $f > /dev/null" ;;
    *.bed | *.bed.gz)
        printf '%s\t%s\n' "bedtools merge" "bedtools merge -i $f > /dev/null" ;;
    *.gff3 | *.gff3.gz)
        printf '%s\t%s\n' "gt gff3validator" "gt gff3validator $f > /dev/null" ;;
    esac
    case $f in *.bgz) printf '%s\t%s\n' "bgzip -dc -@ 2" "bgzip -dc -@ 2 $f > /dev/null" ;; esac
}
for f in "${PLAIN[@]}" "${COMPRESSED[@]}"; do
    args=(-n "seqvet check" "$SEQVET check $f")
    while IFS=$'\t' read -r name command; do args+=(-n "$name" "$command"); done < <(peer_commands "$f")
    [ ${#args[@]} -gt 3 ] || continue
    log "peers on $f"
    run_hf "$JSON/peer-$f.json" "${args[@]}"
    plain=${f%.gz}
    add_row peer "$f" "$(size_of "$f")" "$(size_of "${plain%.bgz}")" "$JSON/peer-$f.json" "-" "-" "-" ""
done

# ---------------------------------------------------------------- fix (CR LF)
f=calls.crlf.vcf
log "fix $f"
run_hf "$JSON/fix-crlf.json" \
    -n "seqvet fix" "$SEQVET fix $f -o $OUT/fixed.vcf" \
    -n "cat > out" "cat $f > $OUT/cat.vcf"
if cmp -s "$OUT/fixed.vcf" calls.vcf; then note="output = LF original"; else note="OUTPUT DIFFERS from LF original"; fi
add_row fix "$f" "$(size_of "$f")" "$(size_of "$f")" "$JSON/fix-crlf.json" \
    "$(peak_kib "$SEQVET fix $f -o $OUT/fixed.vcf")" "$(longest_line "$f")" "-" "$note"

# ---------------------------------------------------------------- fix of compressed input
# BGZF in, BGZF out, against decompressing and recompressing with htslib's bgzip.
f=reads.fastq.bgz
log "fix $f (BGZF)"
run_hf "$JSON/fix-bgzf.json" \
    -n "seqvet fix" "$SEQVET fix $f -o $OUT/fixed.fastq.bgz" \
    -n "igzip -dc | bgzip -@2 -l 6" "igzip -dc $f | bgzip -@2 -l 6 > $OUT/bgzip.fastq.gz"
if bgzip -t "$OUT/fixed.fastq.bgz" 2>/dev/null && igzip -dc "$OUT/fixed.fastq.bgz" | cmp -s - reads.fastq; then
    note="output BGZF, same text; $(size_of "$OUT/fixed.fastq.bgz") bytes, bgzip $(size_of "$OUT/bgzip.fastq.gz")"
else
    note="OUTPUT NOT BGZF OR TEXT DIFFERS"
fi
add_row fixbgzf "$f" "$(size_of "$f")" "$(size_of reads.fastq)" "$JSON/fix-bgzf.json" \
    "$(peak_kib "$SEQVET fix $f -o $OUT/fixed.fastq.bgz")" "$(longest_line "$f")" "-" "$note"

# One gzip member, against decompressing and recompressing with pigz on two threads; the output
# may be at most 1 % larger than gzip -6 of the same data (reads.fastq.gz).
f=reads.fastq.gz
log "fix $f (gzip)"
run_hf "$JSON/fix-gz.json" \
    -n "seqvet fix" "$SEQVET fix $f -o $OUT/fixed.fastq.gz" \
    -n "igzip -dc | pigz -6 -p 2" "igzip -dc $f | pigz -6 -p 2 > $OUT/pigz.fastq.gz"
if igzip -dc "$OUT/fixed.fastq.gz" | cmp -s - reads.fastq; then
    note=$(awk -v out="$(size_of "$OUT/fixed.fastq.gz")" -v ref="$(size_of "$f")" -v pigz="$(size_of "$OUT/pigz.fastq.gz")" 'BEGIN {
        r = out / ref
        printf "%soutput %.4f× the size of gzip -6 (target ≤ 1.01×; pigz %.4f×)", (r > 1.01 ? "MISS: " : ""), r, pigz / ref }')
else
    note="OUTPUT TEXT DIFFERS"
fi
add_row fixgz "$f" "$(size_of "$f")" "$(size_of reads.fastq)" "$JSON/fix-gz.json" \
    "$(peak_kib "$SEQVET fix $f -o $OUT/fixed.fastq.gz")" "$(longest_line "$f")" "-" "$note"

# ---------------------------------------------------------------- fix --sort
f=calls.shuffled.vcf
log "fix --sort $f"
run_hf "$JSON/fix-sort.json" \
    -n "seqvet fix --sort" "$SEQVET fix --sort $f -o $OUT/sorted.vcf" \
    -n "cat > out" "cat $f > $OUT/cat.vcf"
if cmp -s "$OUT/sorted.vcf" calls.vcf; then note="output = sorted original"; else note="OUTPUT DIFFERS from sorted original"; fi
add_row sort "$f" "$(size_of "$f")" "$(size_of "$f")" "$JSON/fix-sort.json" \
    "$(peak_kib "$SEQVET fix --sort $f -o $OUT/sorted.vcf")" "$(longest_line "$f")" "-" "$note"

# ---------------------------------------------------------------- 10,000 small files
log "check small/ (10,000 files)"
small_bytes=$(find small -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
run_hf "$JSON/small.json" \
    -n "seqvet check small/" "$SEQVET check small" \
    -n "cat (find -exec)" "find small -type f -exec cat {} + > /dev/null"
add_row small "small/ (10,000 files)" "$small_bytes" "$small_bytes" "$JSON/small.json" \
    "$(peak_kib "$SEQVET check small")" "-" "$(clean_status small)" ""

# ---------------------------------------------------------------- two large files
log "check pair/ (two large files)"
pair_bytes=$(($(size_of pair/a.fastq) + $(size_of pair/b.fastq)))
run_hf "$JSON/pair.json" \
    -n "seqvet check pair/" "$SEQVET check pair" \
    -n "one after the other" "$SEQVET check pair/a.fastq > /dev/null; $SEQVET check pair/b.fastq" \
    -n "two processes at once" "$SEQVET check pair/a.fastq > /dev/null & $SEQVET check pair/b.fastq > /dev/null & wait"
add_row pair "pair/ (2 FASTQ files)" "$pair_bytes" "$pair_bytes" "$JSON/pair.json" \
    "$(peak_kib "$SEQVET check pair")" "$(longest_line pair/a.fastq)" "$(clean_status pair)" ""

# ---------------------------------------------------------------- memory per finding
# Peak memory of a check that finds about 1,000,000 things, in each output format: a VCF whose
# records run backwards on one contig (VCF004 on every record but the first) and a shuffled BED
# (BED008 wherever a start decreases). Generated here, deterministically, from fixed formulas.
FINDINGS=$BENCH_DIR/findings
FINDINGS_MANIFEST=$BENCH_DIR/findings.tsv
: >"$FINDINGS_MANIFEST"
findings_stamp="1"
if [ ! -f "$FINDINGS/.complete" ] || [ "$(cat "$FINDINGS/.complete")" != "$findings_stamp" ]; then
    log "generating the 1,000,000-finding inputs in $FINDINGS"
    rm -rf "$FINDINGS"
    mkdir -p "$FINDINGS"
    {
        printf '##fileformat=VCFv4.2\n##contig=<ID=chr1>\n'
        printf '#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n'
        awk 'BEGIN { for (i = 1000001; i >= 1; i--)
            printf "chr1\t%d\t.\tA\tG\t%d.5\tPASS\tDP=%d;AF=0.%d;MQ=60.00\tGT:DP:GQ\t0/1:%d:50\t0/0:20:%d\n",
                i * 100 + 10000, 20 + i % 900, 10 + i % 150, 100 + i % 899, 5 + i % 75, 10 + i % 89 }'
    } >"$FINDINGS/reverse.vcf"
    awk 'BEGIN { srand(7); for (i = 0; i < 2000400; i++) { s = int(rand() * 200000000)
        printf "chr1\t%d\t%d\tpeak%d\t%d\t%s\n", s, s + 50 + int(rand() * 1950), i + 1,
            int(rand() * 1000), substr("+-.", 1 + i % 3, 1) } }' >"$FINDINGS/shuffled.bed"
    echo "$findings_stamp" >"$FINDINGS/.complete"
fi
for f in reverse.vcf shuffled.bed; do
    found=$("$SEQVET" check --output-format compact "$FINDINGS/$f" | wc -l)
    for output in text json quiet; do
        log "check $f ($found findings, $output)"
        if [ "$output" = quiet ]; then args="--quiet"; else args="--output-format $output"; fi
        printf '%s\t%s\t%s\t%s\t%s\n' "$f" "$output" "$(size_of "$FINDINGS/$f")" "$found" \
            "$(peak_kib "$SEQVET check $args $FINDINGS/$f")" >>"$FINDINGS_MANIFEST"
    done
done

cd "$ROOT"

# ---------------------------------------------------------------- report
cache=$ROOT/build/CMakeCache.txt
compiler=$(grep -m1 '^CMAKE_CXX_COMPILER:' "$cache" 2>/dev/null | cut -d= -f2- || true)
compiler=${compiler:-c++}
build_type=$(grep -m1 '^CMAKE_BUILD_TYPE:' "$cache" 2>/dev/null | cut -d= -f2- || true)
flags=$(jq -r '.[0].command' "$ROOT/build/compile_commands.json" 2>/dev/null |
    tr ' ' '\n' | grep -E '^-(O|f|m|std|D?NDEBUG|W)' | tr '\n' ' ' || true)
model=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
mem=$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)

mkdir -p "$BENCH_RESULTS"
suffix=""
[ "$BENCH_SIZE_MB" = 300 ] || suffix="-${BENCH_SIZE_MB}MB" # reduced runs never overwrite a full one
result=$BENCH_RESULTS/$(date +%F)-$commit$suffix.md
python3 "$HERE/report.py" "$MANIFEST" --findings "$FINDINGS_MANIFEST" \
    --date "$(date '+%F %T %Z')" \
    --commit "$commit$dirty" \
    --compiler "$("$compiler" --version | head -1)" \
    --flags "${build_type:-?}: ${flags:-?}" \
    --machine "$(nproc) cores, $model, $mem, $(uname -sr)" \
    --load "$load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end" \
    --tools "$(hyperfine --version), $(igzip --version 2>&1 | head -1), $(cat --version | head -1), bgzip $(bgzip --version | head -1 | awk '{print $NF}'), $(pigz --version 2>&1 | head -1), seqkit $(seqkit version | awk '{print $NF}'), bcftools $(bcftools --version | head -1 | awk '{print $NF}'), samtools $(samtools --version | head -1 | awk '{print $NF}'), $(bedtools --version), gt $(gt --version | head -1 | awk '{print $NF}')" \
    --size-mb "$BENCH_SIZE_MB" --runs "$BENCH_RUNS" --warmup "$BENCH_WARMUP" >"$result"
cat "$result"
log "result written to ${result#"$ROOT"/}; raw hyperfine JSON in $JSON"
