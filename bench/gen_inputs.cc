// Deterministic generator of benchmark inputs for seqvet.
//
// Usage: gen_inputs OUT_DIR SIZE_MB
//
// Writes into OUT_DIR, each plain data file about SIZE_MB megabytes (10^6 bytes):
//   reads.fastq       150 bp reads, Phred+33 qualities
//   genome.fa         several contigs, 60-column sequence lines
//   calls.vcf         VCF 4.2, two samples, sorted, chr1..chr22
//   aligned.sam       @HD SO:coordinate, @SQ lines, 150 bp SEQ/QUAL, valid CIGARs
//   peaks.bed         BED6, sorted
//   genes.gff3        gene/mRNA/exon/CDS with valid phases
//   reads.fastq.bgz, calls.vcf.bgz   BGZF copies (blocks of <= 65280 bytes + EOF block)
//   calls.crlf.vcf    calls.vcf with CR LF line endings
//   calls.shuffled.vcf  calls.vcf with its records in random order
//   small/            10,000 small files of mixed formats in 100 subdirectories
//   pair/             two large FASTQ files (a.fastq, b.fastq), SIZE_MB each
// gzip -6 copies are made by the calling script with the system gzip.
//
// Everything is derived from fixed seeds: the same arguments give the same bytes.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// splitmix64 seeded xoshiro256** generator.
class Rng {
 public:
  // Seeds of similar value, such as the 1 to 10 used here, are mixed into unrelated states. The
  // four words come from four distinct inputs of a one-to-one mix, so they cannot all be zero, a
  // state the generator would never leave.
  explicit Rng(std::uint64_t seed) {
    for (auto& w : s_) {
      seed += 0x9e3779b97f4a7c15ULL;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      w = z ^ (z >> 31);
    }
  }
  std::uint64_t next() {
    // The result and t both need s_[1] as it was before this step, so they are taken before the
    // state is updated. The updates below feed into one another, and reordering them would change
    // every generated file.
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }
  // Uniform in [0, n).
  std::uint64_t below(std::uint64_t n) {
    // Takes the high 64 bits of a 128-bit product, which scales the draw down to the range without
    // a division: with n = 4, a draw of 2^63 gives 2. One draw is used whatever n is, and n = 0
    // gives 0.
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(next()) * n) >> 64);
  }
  // Needs lo <= hi. range(2, 6) calls below(5), which gives 0 to 4, and adds 2.
  std::int64_t range(std::int64_t lo, std::int64_t hi) {  // inclusive
    return lo + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(hi - lo + 1)));
  }
  // The top 53 bits, as many as a double holds exactly, become a value in [0, 1). So p = 0 is
  // never true and p = 1 always is, and a draw is used in either case.
  bool chance(double p) { return (next() >> 11) * 0x1.0p-53 < p; }

 private:
  // k must lie between 1 and 63, since a shift by 64 is undefined; the callers pass 7 and 45.
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::array<std::uint64_t, 4> s_{};
};

// Appends the text of errno to `what`. exit does not run the destructors of local objects, so
// bytes still buffered in an open Out are not written.
[[noreturn]] void die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

// Buffered output file that counts the bytes written.
class Out {
 public:
  explicit Out(const fs::path& path) : path_(path) {
    f_ = std::fopen(path.c_str(), "wb");
    if (f_ == nullptr) die("open " + path.string());
    // The spare 4096 bytes let a put that crosses kCap finish without reallocating, as long as it
    // is no longer than that.
    buf_.reserve(kCap + 4096);
  }
  // The object owns the FILE handle, and a copy would close it a second time.
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  ~Out() { close(); }

  // A full buffer is written out only after the append, so one put is never split and a long one
  // may grow the buffer past kCap for a moment.
  void put(std::string_view s) {
    buf_.append(s);
    written_ += s.size();
    if (buf_.size() >= kCap) flush();
  }
  void put(char c) {
    buf_.push_back(c);
    ++written_;
    if (buf_.size() >= kCap) flush();
  }
  void num(std::int64_t v) {
    // The longest value, the lowest 64-bit integer, takes 20 characters and a terminator, so 24
    // bytes are enough.
    char tmp[24];
    int n = std::snprintf(tmp, sizeof tmp, "%lld", static_cast<long long>(v));
    put(std::string_view(tmp, static_cast<std::size_t>(n)));
  }
  // Includes bytes still in the buffer, so the generators can compare it with their target size at
  // any moment without flushing.
  std::uint64_t written() const { return written_; }
  // May be called again, also by the destructor after an explicit call: the cleared handle makes
  // later calls return at once. The buffer has to be flushed before fclose, whose result is
  // checked because it can report a late write error.
  void close() {
    if (f_ == nullptr) return;
    flush();
    if (std::fclose(f_) != 0) die("close " + path_.string());
    f_ = nullptr;
  }

 private:
  void flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size())
      die("write " + path_.string());
    buf_.clear();
  }
  static constexpr std::size_t kCap = 1 << 20;
  fs::path path_;
  std::FILE* f_ = nullptr;
  std::string buf_;
  std::uint64_t written_ = 0;
};

// GRCh38 lengths of chr1..chr22.
constexpr std::array<std::int64_t, 22> kChrLen = {
    248956422, 242193529, 198295559, 190214555, 181538259, 170805979, 159345973, 145138636,
    138394717, 133797422, 135086622, 133275309, 114364328, 107043718, 101991189, 90338345,
    83257441,  80373285,  58617616,  64444167,  46709983,  50818468};

// Takes a zero-based index into kChrLen, so 0 gives chr1 and 21 gives chr22.
std::string chr_name(std::size_t i) { return "chr" + std::to_string(i + 1); }

// One header line per contig: `before`, the name, `between`, the length, `after`.
void contig_lines(Out& out, std::size_t nchr, std::string_view before, std::string_view between,
                  std::string_view after) {
  // nchr must not exceed the size of kChrLen. With the SAM arguments the first line is "@SQ
  // SN:chr1 LN:248956422", with tabs between the fields.
  for (std::size_t i = 0; i < nchr; ++i) {
    out.put(before);
    out.put(chr_name(i));
    out.put(between);
    out.num(kChrLen[i]);
    out.put(after);
  }
}

constexpr char kBases[4] = {'A', 'C', 'G', 'T'};

// Replaces the content of s and reuses its storage. One draw supplies 32 bases of two bits each,
// so 150 bases take five draws, the last used in part. A positive n_rate then costs one more draw
// per base, while 0 costs none and guarantees that no N appears.
void random_bases(Rng& rng, std::string& s, std::size_t n, double n_rate = 0.0005) {
  s.clear();
  while (s.size() < n) {
    std::uint64_t r = rng.next();
    for (int k = 0; k < 32 && s.size() < n; ++k, r >>= 2) s.push_back(kBases[r & 3]);
  }
  if (n_rate > 0)
    for (auto& c : s)
      if (rng.chance(n_rate)) c = 'N';
}

// Illumina-like qualities: high at the start, decaying towards the end.
void random_quals(Rng& rng, std::string& q, const std::string& seq) {
  // seq must already have its final N bases, because they decide which positions get the lowest
  // quality and skip the draws.
  q.resize(seq.size());
  for (std::size_t i = 0; i < seq.size(); ++i) {
    if (seq[i] == 'N') {
      q[i] = '#';
      continue;
    }
    // The ceiling falls from 41 at the first base to 30 at the last of 150, as 149 * 12 / 150 is
    // 11. Subtracting 0 to 7 gives 34 to 41 at the start and 23 to 30 at the end.
    int hi = 41 - static_cast<int>(i * 12 / seq.size());
    int v = hi - static_cast<int>(rng.below(8));
    // About one base in fifty is an outlier of low quality, wherever it stands in the read.
    if (rng.chance(0.02)) v = static_cast<int>(rng.range(2, 20));
    // With qualities held to 2 to 41, the characters run from '#' to 'J'.
    q[i] = static_cast<char>(33 + std::clamp(v, 2, 41));
  }
}

// ---------------------------------------------------------------- FASTQ

void write_fastq_records(Out& out, Rng& rng, std::uint64_t target, const std::string& run) {
  std::string seq, qual;
  std::uint64_t n = 0;
  // target is a size for the whole file, not an amount to add. It is tested between records, so
  // the last one is always complete and the file may exceed the target by less than one record.
  while (out.written() < target) {
    ++n;
    out.put('@');
    out.put(run);
    out.put('.');
    out.num(static_cast<std::int64_t>(n));
    out.put(' ');
    out.num(static_cast<std::int64_t>(n));
    out.put(" length=150\n");
    // Bases come before qualities because random_quals reads them. The length must agree with the
    // "length=150" in the name line.
    random_bases(rng, seq, 150);
    random_quals(rng, qual, seq);
    out.put(seq);
    out.put("\n+\n");
    out.put(qual);
    out.put('\n');
  }
}

// ---------------------------------------------------------------- FASTA

void write_fasta_records(Out& out, Rng& rng, std::uint64_t target, int records,
                         const std::string& prefix) {
  std::string line;
  // Each record gets an equal share, at least one full line of 60 bases and its newline. records
  // must not be 0. The share is taken from target itself, so the function expects to start on an
  // empty file.
  const std::uint64_t per = std::max<std::uint64_t>(target / records, 61);
  for (int r = 0; r < records; ++r) {
    out.put('>');
    out.put(prefix);
    out.num(r + 1);
    out.put(" synthetic contig ");
    out.num(r + 1);
    out.put('\n');
    // Measured after the name line, so the share covers sequence only and is rounded up to whole
    // lines: a share of 500 bytes gives nine lines of 61, or 549 bytes.
    const std::uint64_t stop = out.written() + per;
    bool masked = false;
    while (out.written() < stop) {
      random_bases(rng, line, 60, 0.0);
      // The state flips in one line out of a hundred on average, so masked and unmasked runs last
      // about 6000 bases each.
      if (rng.chance(0.01)) masked = !masked;  // soft-masked runs in lower case
      // Done before the masking below, so a line of N inside a masked run comes out as 'n'.
      if (rng.chance(0.002)) std::fill(line.begin(), line.end(), 'N');
      if (masked)
        for (auto& c : line) c = static_cast<char>(c | 0x20);
      out.put(line);
      out.put('\n');
    }
    // Last line of the record is shorter, as in real assemblies.
    random_bases(rng, line, static_cast<std::size_t>(rng.range(1, 59)), 0.0);
    out.put(line);
    out.put('\n');
  }
}

// ---------------------------------------------------------------- VCF
// Records, reads and genes stay within the lengths the headers declare for their contigs: their
// gaps are a fifth shorter than the budget of a contig would allow, and generation of a contig
// stops at its end.

void write_vcf_header(Out& out) {
  out.put("##fileformat=VCFv4.2\n");
  out.put("##fileDate=20240101\n");
  out.put("##source=seqvet-bench-generator\n");
  out.put("##reference=GRCh38\n");
  contig_lines(out, kChrLen.size(), "##contig=<ID=", ",length=", ",assembly=GRCh38>\n");
  out.put("##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Total read depth\">\n");
  out.put("##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n");
  out.put("##INFO=<ID=MQ,Number=1,Type=Float,Description=\"RMS mapping quality\">\n");
  out.put("##FILTER=<ID=LowQual,Description=\"Low quality\">\n");
  out.put("##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n");
  out.put("##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Read depth\">\n");
  out.put("##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Genotype quality\">\n");
  out.put("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tSAMPLE1\tSAMPLE2\n");
}

// The order genotype, depth, quality must match the GT:DP:GQ column that write_vcf_records puts
// before the samples.
void vcf_sample(Out& out, Rng& rng) {
  static constexpr std::array<std::string_view, 4> kGt = {"0/0", "0/1", "1/1", "0|1"};
  out.put(kGt[rng.below(4)]);
  out.put(':');
  out.num(rng.range(5, 80));
  out.put(':');
  out.num(rng.range(10, 99));
}

// Shares the bytes left up to target among the first nchr chromosomes in proportion to their
// length, then spaces the records of each one so that they spread over it. The SAM, BED and GFF3
// writers divide their budget in the same way. The header must be written first, since its bytes
// count towards target.
void write_vcf_records(Out& out, Rng& rng, std::uint64_t target, std::size_t nchr) {
  constexpr std::uint64_t kAvgLine = 105;
  std::int64_t total = 0;
  for (std::size_t c = 0; c < nchr; ++c) total += kChrLen[c];
  const std::uint64_t start = out.written();
  // Stays at 0 when the header alone has reached the target, as the unsigned subtraction would
  // otherwise wrap to a huge budget.
  const std::uint64_t budget = target > start ? target - start : 0;
  std::string ref, alt;
  std::int64_t id = 0;
  for (std::size_t c = 0; c < nchr; ++c) {
    // chr1 holds about 8.7% of the 22 lengths and gets that share. The minimum of 1 byte lets even
    // a tiny budget produce a record for each chromosome. The product fits in 64 bits for budgets
    // up to about 74 GB.
    const std::uint64_t cbudget =
        std::max<std::uint64_t>(budget * static_cast<std::uint64_t>(kChrLen[c]) / total, 1);
    const std::uint64_t stop = out.written() + cbudget;
    const std::int64_t expected = std::max<std::int64_t>(cbudget / kAvgLine, 1);
    // A share of 105,000 bytes on chr1 means 1000 expected records and a gap of 199,165, so they
    // cover about four fifths of the chromosome and the byte limit is normally met before its end.
    const std::int64_t mean_gap = std::max<std::int64_t>(kChrLen[c] * 4 / (expected * 5), 2);
    const std::string name = chr_name(c);
    std::int64_t pos = rng.range(10000, 10000 + mean_gap);
    // The margin of 10 covers the longest REF, 6 bases, so no record reaches past the end of its
    // contig.
    while (out.written() < stop && pos + 10 <= kChrLen[c]) {
      out.put(name);
      out.put('\t');
      out.num(pos);
      out.put('\t');
      if (rng.chance(0.4)) {
        out.put("rs");
        // The counter runs on across chromosomes and so no rs number is repeated within a file;
        // the first is rs1000001.
        out.num(1000000 + (++id));
      } else {
        out.put('.');
      }
      out.put('\t');
      // Values 0 to 7 make SNVs, 8 a deletion and 9 an insertion: 80%, 10% and 10%.
      const std::uint64_t kind = rng.below(10);
      if (kind < 8) {  // SNV
        const std::uint64_t r = rng.below(4);
        ref.assign(1, kBases[r]);
        // Steps 1 to 3 places round the four bases, so ALT always differs from REF: from T, index
        // 3, a draw of 0 gives (3 + 1) & 3 = 0, which is A.
        alt.assign(1, kBases[(r + 1 + rng.below(3)) & 3]);
      } else if (kind == 8) {  // deletion
        // VCF anchors an indel on the base before it, so the longer allele starts with the single
        // base of the shorter one. At least two bases are needed for the alleles to differ.
        random_bases(rng, ref, static_cast<std::size_t>(rng.range(2, 6)), 0.0);
        alt.assign(1, ref[0]);
      } else {  // insertion
        random_bases(rng, alt, static_cast<std::size_t>(rng.range(2, 6)), 0.0);
        ref.assign(1, alt[0]);
      }
      out.put(ref);
      out.put('\t');
      out.put(alt);
      out.put('\t');
      out.num(rng.range(20, 999));
      out.put('.');
      out.num(rng.range(0, 9));
      out.put(rng.chance(0.9) ? "\tPASS\t" : "\tLowQual\t");
      out.put("DP=");
      out.num(rng.range(10, 160));
      out.put(";AF=0.");
      // Starting at 100 keeps three digits after the "0." without padding, so the frequency runs
      // from 0.100 to 0.999.
      out.num(rng.range(100, 999));
      out.put(";MQ=");
      out.num(rng.range(40, 60));
      out.put(".00\tGT:DP:GQ\t");
      vcf_sample(out, rng);
      out.put('\t');
      vcf_sample(out, rng);
      out.put('\n');
      // A step is at least 1 and averages about mean_gap, so positions on a chromosome strictly
      // increase and the file comes out sorted.
      pos += rng.range(1, 2 * mean_gap);
    }
  }
}

// ---------------------------------------------------------------- SAM

void write_sam_header(Out& out, std::size_t nchr) {
  out.put("@HD\tVN:1.6\tSO:coordinate\n");
  contig_lines(out, nchr, "@SQ\tSN:", "\tLN:", "\n");
  // Every alignment line carries RG:Z:rg1, so this ID must change together with write_sam_records.
  out.put("@RG\tID:rg1\tSM:SAMPLE1\tPL:ILLUMINA\tLB:lib1\n");
  out.put("@PG\tID:aligner\tPN:aligner\tVN:1.0\tCL:aligner -t 8 ref.fa r1.fq r2.fq\n");
}

// Returns a CIGAR whose query length (M, I, S, =, X) is 150.
std::string random_cigar(Rng& rng) {
  const std::uint64_t k = rng.below(20);
  // Seven reads in ten match in full; each of the six other shapes has a share of one in twenty.
  if (k < 14) return "150M";
  if (k == 14) {
    const auto a = rng.range(20, 120);
    // Inserted bases are part of the read, so the matches add up to 148: a = 20 gives 20M2I128M.
    return std::to_string(a) + "M2I" + std::to_string(148 - a) + "M";
  }
  if (k == 15) {
    const auto a = rng.range(20, 120);
    // A deletion, like the N skip below, uses up no bases of the read, so here the matches alone
    // must make 150.
    return std::to_string(a) + "M3D" + std::to_string(150 - a) + "M";
  }
  if (k == 16) {
    const auto a = rng.range(30, 120);
    return std::to_string(a) + "M" + std::to_string(rng.range(80, 5000)) + "N" +
           std::to_string(150 - a) + "M";
  }
  if (k == 17) {
    const auto s = rng.range(3, 30);
    // Soft-clipped bases stay in SEQ and therefore count towards the 150.
    return std::to_string(s) + "S" + std::to_string(150 - s) + "M";
  }
  if (k == 18) {
    const auto s = rng.range(3, 30);
    return std::to_string(150 - s) + "M" + std::to_string(s) + "S";
  }
  return "75=1X74=";
}

void write_sam_records(Out& out, Rng& rng, std::uint64_t target, std::size_t nchr,
                       const std::string& run) {
  constexpr std::uint64_t kAvgLine = 400;
  std::int64_t total = 0;
  for (std::size_t c = 0; c < nchr; ++c) total += kChrLen[c];
  const std::uint64_t start = out.written();
  const std::uint64_t budget = target > start ? target - start : 0;
  std::string seq, qual;
  std::int64_t n = 0;
  // The first four are paired flags, with bit 1 set, and each has exactly one of bits 16 (this
  // read reversed) and 32 (mate reversed), so the two ends face opposite ways. 0 and 16 are single
  // reads on either strand.
  static constexpr std::array<int, 6> kFlags = {99, 147, 83, 163, 0, 16};
  for (std::size_t c = 0; c < nchr; ++c) {
    const std::uint64_t cbudget =
        std::max<std::uint64_t>(budget * static_cast<std::uint64_t>(kChrLen[c]) / total, 1);
    const std::uint64_t stop = out.written() + cbudget;
    const std::int64_t expected = std::max<std::int64_t>(cbudget / kAvgLine, 1);
    const std::int64_t mean_gap = std::max<std::int64_t>(kChrLen[c] * 4 / (expected * 5), 2);
    const std::string name = chr_name(c);
    std::int64_t pos = rng.range(10000, 10000 + mean_gap);
    while (out.written() < stop && pos + 2000 <= kChrLen[c]) {
      const int flag = kFlags[rng.below(kFlags.size())];
      const bool paired = flag & 1;
      out.put(run);
      out.put('.');
      // The number goes up with each line, so no two lines of a file share a read name.
      out.num(++n);
      out.put('\t');
      out.num(flag);
      out.put('\t');
      out.put(name);
      out.put('\t');
      out.num(pos);
      out.put('\t');
      out.num(rng.chance(0.05) ? rng.range(0, 3) : 60);
      out.put('\t');
      out.put(random_cigar(rng));
      if (paired) {
        const std::int64_t tlen = rng.range(200, 600);
        const bool reverse = flag & 16;
        out.put("\t=\t");
        // The mate lies to the right of a forward read and to the left of a reversed one. With pos
        // 10000 and tlen 300, a forward read has its mate at 10150, ending at 10299, the last base
        // of the template; a reversed read has it at 9850.
        out.num(reverse ? std::max<std::int64_t>(1, pos - tlen + 150) : pos + tlen - 150);
        out.put('\t');
        // SAM gives the leftmost read of a template a positive length and the rightmost a negative
        // one.
        out.num(reverse ? -tlen : tlen);
        out.put('\t');
      } else {
        out.put("\t*\t0\t0\t");
      }
      // Must stay at 150, the query length that random_cigar builds for.
      random_bases(rng, seq, 150);
      random_quals(rng, qual, seq);
      out.put(seq);
      out.put('\t');
      out.put(qual);
      out.put("\tNM:i:");
      out.num(rng.range(0, 3));
      out.put("\tAS:i:");
      out.num(rng.range(120, 150));
      out.put("\tRG:Z:rg1\n");
      // A step of 0 is allowed: reads may share a position, and the order still satisfies
      // SO:coordinate.
      pos += rng.range(0, 2 * mean_gap);
    }
  }
}

// ---------------------------------------------------------------- BED

void write_bed_records(Out& out, Rng& rng, std::uint64_t target, std::size_t nchr,
                       const std::string& prefix) {
  constexpr std::uint64_t kAvgLine = 45;
  std::int64_t total = 0;
  for (std::size_t c = 0; c < nchr; ++c) total += kChrLen[c];
  const std::uint64_t start = out.written();
  const std::uint64_t budget = target > start ? target - start : 0;
  std::int64_t n = 0;
  for (std::size_t c = 0; c < nchr; ++c) {
    const std::uint64_t cbudget =
        std::max<std::uint64_t>(budget * static_cast<std::uint64_t>(kChrLen[c]) / total, 1);
    const std::uint64_t stop = out.written() + cbudget;
    const std::int64_t expected = std::max<std::int64_t>(cbudget / kAvgLine, 1);
    const std::int64_t mean_gap = std::max<std::int64_t>(kChrLen[c] / expected, 2);
    const std::string name = chr_name(c);
    // BED starts count from 0, so the first base of a chromosome is a possible start.
    std::int64_t s = rng.range(0, mean_gap);
    while (out.written() < stop) {
      out.put(name);
      out.put('\t');
      out.num(s);
      out.put('\t');
      // The end is exclusive and at least 50 above the start, so no interval is empty.
      out.num(s + rng.range(50, 2000));
      out.put('\t');
      out.put(prefix);
      out.num(++n);
      out.put('\t');
      out.num(rng.range(0, 1000));
      out.put('\t');
      // The draw picks one of the three characters and cannot reach the terminator of the literal.
      out.put("+-."[rng.below(3)]);
      out.put('\n');
      // The step is never negative, which keeps the starts in order; intervals may still overlap
      // or share a start.
      s += rng.range(0, 2 * mean_gap);
    }
  }
}

// ---------------------------------------------------------------- GFF3

void write_gff_header(Out& out, std::size_t nchr) {
  out.put("##gff-version 3\n");
  contig_lines(out, nchr, "##sequence-region ", " 1 ", "\n");
}

// Writes the nine GFF3 columns, with a fixed source. Coordinates count from 1 and include both
// ends. The callers pass '.' as the phase for everything but CDS lines.
void gff_line(Out& out, const std::string& chr, std::string_view type, std::int64_t s,
              std::int64_t e, std::string_view score, char strand, char phase,
              const std::string& attrs) {
  out.put(chr);
  out.put("\tbench\t");
  out.put(type);
  out.put('\t');
  out.num(s);
  out.put('\t');
  out.num(e);
  out.put('\t');
  out.put(score);
  out.put('\t');
  out.put(strand);
  out.put('\t');
  out.put(phase);
  out.put('\t');
  out.put(attrs);
  out.put('\n');
}

// Each round makes one gene with one transcript: the exons are laid out first, since the gene and
// mRNA lines that precede them need their full extent, and then gene, mRNA, exon and CDS lines
// follow, parents before children.
void write_gff_records(Out& out, Rng& rng, std::uint64_t target, std::size_t nchr,
                       const std::string& prefix) {
  constexpr std::uint64_t kAvgGene = 1400;  // bytes per gene block
  std::int64_t total = 0;
  for (std::size_t c = 0; c < nchr; ++c) total += kChrLen[c];
  const std::uint64_t start = out.written();
  const std::uint64_t budget = target > start ? target - start : 0;
  std::int64_t g = 0;
  // Both ends are included, so the length is e - s + 1.
  struct Exon {
    std::int64_t s, e;
  };
  std::vector<Exon> exons;
  std::vector<char> phases;
  for (std::size_t c = 0; c < nchr; ++c) {
    const std::uint64_t cbudget =
        std::max<std::uint64_t>(budget * static_cast<std::uint64_t>(kChrLen[c]) / total, 1);
    const std::uint64_t stop = out.written() + cbudget;
    const std::int64_t expected = std::max<std::int64_t>(cbudget / kAvgGene, 1);
    const std::int64_t mean_gap = std::max<std::int64_t>(kChrLen[c] * 4 / (expected * 5), 2);
    const std::string chr = chr_name(c);
    std::int64_t pos = rng.range(1000, 1000 + mean_gap);
    // The longest gene, 8 exons of 400 bases and 7 introns of 3000, spans 24,200 bases, so the
    // margin of 50,000 keeps every gene inside its contig.
    while (out.written() < stop && pos + 50000 <= kChrLen[c]) {
      ++g;
      const char strand = rng.chance(0.5) ? '+' : '-';
      const int nexon = static_cast<int>(rng.range(2, 8));
      exons.clear();
      std::int64_t p = pos;
      for (int i = 0; i < nexon; ++i) {
        const std::int64_t len = rng.range(60, 400);
        exons.push_back({p, p + len - 1});
        // The gap is at least 100, so exons of a gene never touch or overlap. The value left after
        // the last exon is not used.
        p += len + rng.range(100, 3000);
      }
      const std::int64_t gs = exons.front().s, ge = exons.back().e;
      char id[64];
      // The number is padded to six digits and grows wider beyond that: prefix "G" and gene 1 give
      // G000001. It runs on across chromosomes, which keeps IDs unique within the file.
      std::snprintf(id, sizeof id, "%s%06lld", prefix.c_str(), static_cast<long long>(g));
      const std::string gid = std::string("gene:") + id, tid = std::string("transcript:") + id;
      gff_line(out, chr, "gene", gs, ge, ".", strand, '.',
               "ID=" + gid + ";Name=" + id + ";biotype=protein_coding");
      gff_line(out, chr, "mRNA", gs, ge, ".", strand, '.',
               "ID=" + tid + ";Parent=" + gid + ";Name=" + id + "-201");
      for (int i = 0; i < nexon; ++i)
        gff_line(out, chr, "exon", exons[i].s, exons[i].e, ".", strand, '.',
                 "ID=exon:" + std::string(id) + "." + std::to_string(i + 1) + ";Parent=" + tid);
      // CDS phases follow the direction of transcription.
      phases.assign(nexon, '0');
      std::int64_t done = 0;
      for (int k = 0; k < nexon; ++k) {
        // On the minus strand transcription begins at the exon with the highest coordinates, so
        // the exons are visited from last to first while each phase is stored under the exon's own
        // index.
        const int i = strand == '+' ? k : nexon - 1 - k;
        // The phase is the number of bases to skip to reach the next codon. After 100 coding
        // bases, 100 % 3 is 1, one base of a codon is done and the phase is 2. The outer % 3 turns
        // 3 into 0 at a codon boundary.
        phases[i] = static_cast<char>('0' + (3 - done % 3) % 3);
        done += exons[i].e - exons[i].s + 1;
      }
      // The lines go out in coordinate order on both strands. They share one ID, which in GFF3
      // marks them as parts of a single CDS.
      for (int i = 0; i < nexon; ++i)
        gff_line(out, chr, "CDS", exons[i].s, exons[i].e, ".", strand, phases[i],
                 "ID=cds:" + std::string(id) + ";Parent=" + tid);
      // Genes may overlap: the next one starts a gap after this one's start.
      pos = gs + rng.range(1, 2 * mean_gap);
    }
  }
}

// ---------------------------------------------------------------- derived files

std::string read_file(const fs::path& p) {
  // Returns the whole file as one string, in binary mode so that line endings arrive unchanged.
  // Memory use therefore grows with SIZE_MB.
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (f == nullptr) die("open " + p.string());
  std::string s;
  std::array<char, 1 << 16> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) s.append(buf.data(), n);
  std::fclose(f);
  return s;
}

void write_crlf(const fs::path& in, const fs::path& outp) {
  const std::string s = read_file(in);
  Out out(outp);
  std::size_t b = 0;
  while (b < s.size()) {
    std::size_t e = s.find('\n', b);
    // A last line without a newline ends at the end of the text. It still gets CR LF, and b then
    // passes the size and ends the loop.
    if (e == std::string::npos) e = s.size();
    out.put(std::string_view(s).substr(b, e - b));
    out.put("\r\n");
    b = e + 1;
  }
}

// Keeps the header lines in front and permutes the rest. The records are views into s, so s must
// live, unmodified, until the last one is written.
void write_shuffled(const fs::path& in, const fs::path& outp, std::uint64_t seed) {
  const std::string s = read_file(in);
  std::vector<std::string_view> records;
  std::size_t b = 0, header_end = 0;
  while (b < s.size()) {
    std::size_t e = s.find('\n', b);
    // Makes e the last byte, so that e - b + 1 covers exactly what remains when there is no final
    // newline.
    if (e == std::string::npos) e = s.size() - 1;
    std::string_view line(s.data() + b, e - b + 1);
    if (line.starts_with('#'))
      header_end = e + 1;
    else
      records.push_back(line);
    b = e + 1;
  }
  Rng rng(seed);
  // A Fisher-Yates shuffle, written out because std::shuffle leaves its use of the draws to the
  // library and the order could then differ between platforms. Zero or one record needs no swap.
  for (std::size_t i = records.size(); i > 1; --i) std::swap(records[i - 1], records[rng.below(i)]);
  Out out(outp);
  out.put(std::string_view(s).substr(0, header_end));
  for (auto r : records) out.put(r);
}

// Cuts the input into blocks that are each a complete gzip member, so a reader can start at any
// block, and ordinary gzip tools can read the whole.
void write_bgzf(const fs::path& in, const fs::path& outp) {
  const std::string s = read_file(in);
  std::FILE* f = std::fopen(outp.c_str(), "wb");
  if (f == nullptr) die("open " + outp.string());
  constexpr std::size_t kBlock = 0xff00;  // uncompressed bytes per block
  // Larger than a block may become, so deflate can finish each block in a single call.
  std::vector<unsigned char> cdata(70000);
  z_stream zs{};
  // Negative window bits ask for raw deflate data without zlib's own wrapper, because the gzip
  // header and trailer are written by hand below.
  if (deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) die("deflateInit2");
  for (std::size_t off = 0; off < s.size(); off += kBlock) {
    const std::size_t n = std::min(kBlock, s.size() - off);
    // Clears the history, so no block refers back to data in an earlier one, while the allocated
    // memory is kept for reuse.
    deflateReset(&zs);
    // The cast only satisfies the type of next_in; deflate does not write to its input.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data() + off));
    zs.avail_in = static_cast<uInt>(n);
    zs.next_out = cdata.data();
    zs.avail_out = static_cast<uInt>(cdata.size());
    // With Z_FINISH, Z_STREAM_END means that all input was consumed and all output fitted. Any
    // other result would leave a truncated block.
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) die("deflate");
    const std::size_t clen = cdata.size() - zs.avail_out;
    const std::size_t bsize = 18 + clen + 8;
    // The header stores the block size minus one in 16 bits, so 65536 is the largest size it can
    // express.
    if (bsize > 65536) die("BGZF block too large");
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(s.data() + off), static_cast<uInt>(n)));
    // The last two bytes hold the total block size minus one, low byte first: a block of 20,000
    // bytes stores 19,999 as 0x1f, 0x4e. This lets a reader hop from block to block without
    // decompressing.
    unsigned char hdr[18] = {0x1f,
                             0x8b,
                             8,
                             4,
                             0,
                             0,
                             0,
                             0,
                             0,
                             0xff,
                             6,
                             0,
                             'B',
                             'C',
                             2,
                             0,
                             static_cast<unsigned char>((bsize - 1) & 0xff),
                             static_cast<unsigned char>((bsize - 1) >> 8)};
    // The trailer holds the CRC-32 and the length of the uncompressed data, four bytes each, low
    // byte first.
    unsigned char tail[8];
    for (int i = 0; i < 4; ++i) {
      tail[i] = static_cast<unsigned char>(crc >> (8 * i));
      tail[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(n) >> (8 * i));
    }
    if (std::fwrite(hdr, 1, 18, f) != 18 || std::fwrite(cdata.data(), 1, clen, f) != clen ||
        std::fwrite(tail, 1, 8, f) != 8)
      die("write " + outp.string());
  }
  deflateEnd(&zs);
  static constexpr unsigned char kEof[28] = {0x1f, 0x8b, 8,    4,    0, 0, 0,    0, 0, 0xff,
                                             6,    0,    0x42, 0x43, 2, 0, 0x1b, 0, 3, 0,
                                             0,    0,    0,    0,    0, 0, 0,    0};
  // Also written for an empty input, for which the loop produces no block.
  if (std::fwrite(kEof, 1, sizeof kEof, f) != sizeof kEof) die("write " + outp.string());
  if (std::fclose(f) != 0) die("close " + outp.string());
}

// One generator runs through all the files, so the content of each depends on those before it: a
// change in the draws of one format alters every later file too.
void write_small_files(const fs::path& dir, std::uint64_t seed) {
  constexpr int kFiles = 10000, kDirs = 100;
  Rng rng(seed);
  for (int d = 0; d < kDirs; ++d) fs::create_directories(dir / ("d" + std::to_string(d)));
  for (int i = 0; i < kFiles; ++i) {
    // Files are dealt out in turn, 100 to a directory. As 100 and 6 are both even, even-numbered
    // directories receive FASTQ, VCF and BED files and odd-numbered ones FASTA, SAM and GFF3.
    const fs::path sub = dir / ("d" + std::to_string(i % kDirs));
    const std::uint64_t size = static_cast<std::uint64_t>(rng.range(1000, 8000));
    const std::string tag = "s" + std::to_string(i) + "_";
    char name[32];
    switch (i % 6) {
      case 0: {
        std::snprintf(name, sizeof name, "f%05d.fastq", i);
        // Each case has its own scope, so the file is flushed and closed before the next one is
        // opened.
        Out out(sub / name);
        write_fastq_records(out, rng, size, "SRR" + std::to_string(100000 + i));
        break;
      }
      case 1: {
        std::snprintf(name, sizeof name, "f%05d.fa", i);
        Out out(sub / name);
        write_fasta_records(out, rng, size, 2, tag);
        break;
      }
      case 2: {
        std::snprintf(name, sizeof name, "f%05d.vcf", i);
        Out out(sub / name);
        write_vcf_header(out);
        // The header, with its 22 contig lines, can be larger than the drawn size, so the size is
        // added on top of it to leave room for records.
        write_vcf_records(out, rng, out.written() + size, 3);
        break;
      }
      case 3: {
        std::snprintf(name, sizeof name, "f%05d.sam", i);
        Out out(sub / name);
        write_sam_header(out, 3);
        write_sam_records(out, rng, out.written() + size, 3, "r" + std::to_string(i));
        break;
      }
      case 4: {
        std::snprintf(name, sizeof name, "f%05d.bed", i);
        Out out(sub / name);
        write_bed_records(out, rng, size, 3, tag);
        break;
      }
      default: {
        std::snprintf(name, sizeof name, "f%05d.gff3", i);
        Out out(sub / name);
        write_gff_header(out, 3);
        write_gff_records(out, rng, out.written() + size, 3, tag);
        break;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR SIZE_MB\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  // Text that does not begin with a number parses as 0 and is refused below; 25 gives 25,000,000
  // bytes.
  const std::uint64_t size = std::strtoull(argv[2], nullptr, 10) * 1000000ULL;
  if (size == 0) {
    std::fprintf(stderr, "SIZE_MB must be a positive integer\n");
    return 2;
  }
  fs::create_directories(dir);
  const std::size_t nchr = kChrLen.size();

  auto step = [](const char* what) { std::fprintf(stderr, "  generating %s\n", what); };

  step("reads.fastq");
  {
    // The braces matter here and below: leaving the block closes the file, and the derived copies
    // further down read some of these files back.
    Out out(dir / "reads.fastq");
    // Each output has its own seed, so changing how one is generated leaves the other primary
    // files as they were.
    Rng rng(1);
    write_fastq_records(out, rng, size, "SRR0000001");
  }
  step("genome.fa");
  {
    Out out(dir / "genome.fa");
    Rng rng(2);
    write_fasta_records(out, rng, size, 24, "contig");
  }
  step("calls.vcf");
  {
    Out out(dir / "calls.vcf");
    Rng rng(3);
    write_vcf_header(out);
    // size is the target for the whole file, header included, unlike in the small files.
    write_vcf_records(out, rng, size, nchr);
  }
  step("aligned.sam");
  {
    Out out(dir / "aligned.sam");
    Rng rng(4);
    write_sam_header(out, nchr);
    write_sam_records(out, rng, size, nchr, "SRR0000004");
  }
  step("peaks.bed");
  {
    Out out(dir / "peaks.bed");
    Rng rng(5);
    write_bed_records(out, rng, size, nchr, "peak");
  }
  step("genes.gff3");
  {
    Out out(dir / "genes.gff3");
    Rng rng(6);
    write_gff_header(out, nchr);
    write_gff_records(out, rng, size, nchr, "G");
  }
  step("calls.crlf.vcf");
  // Needs the finished calls.vcf, as do the shuffled and BGZF copies, so these steps must stay
  // after the block that writes it.
  write_crlf(dir / "calls.vcf", dir / "calls.crlf.vcf");
  step("calls.shuffled.vcf");
  write_shuffled(dir / "calls.vcf", dir / "calls.shuffled.vcf", 7);
  step("BGZF copies");
  write_bgzf(dir / "reads.fastq", dir / "reads.fastq.bgz");
  write_bgzf(dir / "calls.vcf", dir / "calls.vcf.bgz");
  step("small/ (10,000 files)");
  write_small_files(dir / "small", 8);
  step("pair/ (two large files)");
  // Out does not create directories, so this one must exist before the two files are opened.
  fs::create_directories(dir / "pair");
  {
    Out out(dir / "pair" / "a.fastq");
    Rng rng(9);
    write_fastq_records(out, rng, size, "SRR0000009");
  }
  {
    Out out(dir / "pair" / "b.fastq");
    Rng rng(10);
    write_fastq_records(out, rng, size, "SRR0000010");
  }
  return 0;
}
