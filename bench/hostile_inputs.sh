#!/usr/bin/env bash
# The attacks on memory and time that are too slow for `make test`, each run the way it was
# reported: a gzip bomb, BGZF files of empty blocks, a huge -j on one file, highly compressible
# text decoded ahead. Prints each run's peak resident memory and time, and fails when a file takes
# 64 MiB or more (the bomb named as text is allowed its one long line on top).
#   bench/hostile_inputs.sh [BINARY]      (default build/seqvet)
set -euo pipefail
cd "$(dirname "$0")/.."
seqvet=$(realpath "${1:-build/seqvet}")
work=$(mktemp -d "${TMPDIR:-/tmp}/seqvet-hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
limit_mib=64
status=0

# run LIMIT_MIB ARGS...: one seqvet run, its peak memory and time, held against LIMIT_MIB.
run() {
  local limit=$1
  shift
  local result
  result=$(python3 -c 'import resource, subprocess, sys, time
start = time.monotonic()
done = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
print(peak, "%.2f" % (time.monotonic() - start), done.returncode)' "$seqvet" "$@")
  read -r peak seconds code <<<"$result"
  local verdict=ok
  if [ "$peak" -ge "$limit" ]; then verdict="OVER ${limit} MiB"; status=1; fi
  printf '%-58s %6s MiB %7s s  status %s  %s\n' "$*" "$peak" "$seconds" "$code" "$verdict"
}

echo "Making the inputs in $work"
head -c 1000000000 /dev/zero | gzip -9 > bomb.gz                 # 970 KB, 1 GB of one "line"
cp bomb.gz bomb.bed.gz
python3 -c 'import sys
block = bytes.fromhex("1f8b08040000000000ff0600424302001b0003000000000000000000")
sys.stdout.buffer.write(block * 2000000)' > empty.bed.bgz         # 56 MB of empty blocks
python3 -c 'import os, sys
bases = bytes(b"ACGT"[i % 4] for i in range(256))
qualities = bytes(33 + i % 40 for i in range(256))
out = [b"@r%d\n%s\n+\n%s\n" % (i, os.urandom(100).translate(bases),
       os.urandom(100).translate(qualities)) for i in range(250000)]
sys.stdout.buffer.write(b"".join(out))' > reads.fastq             # 53 MB
bgzip -c reads.fastq > reads.fastq.bgz
gzip -1 -c reads.fastq > reads.fastq.gz
python3 -c 'import sys
line = b"chr1\t1000\t2000\tfeature\t0\t+\n"
sys.stdout.buffer.write(line * (2000000000 // len(line)))' | gzip -6 > repeats.bed.gz  # 2 GB

echo
run "$limit_mib" check bomb.gz
run "$limit_mib" check -j 3 bomb.gz
run $((limit_mib + 1000)) check bomb.bed.gz
for threads in 1 2 3 64; do run "$limit_mib" check -j "$threads" empty.bed.bgz; done
for threads in 2 64 1024; do run "$limit_mib" check -j "$threads" reads.fastq.bgz; done
for threads in 2 3 64; do run "$limit_mib" check -j "$threads" reads.fastq.gz; done
for threads in 2 3; do run "$limit_mib" check -j "$threads" repeats.bed.gz; done
exit $status
