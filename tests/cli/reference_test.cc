// Files held against one reference genome (--reference, --genome) and FASTQ files checked as
// pairs, with the field's tools as the oracle: bcftools norm --check-ref e for REF bases, the
// lengths samtools faidx indexes for contigs and intervals, samtools view -T for CRAM decoding,
// and pairs written by samtools fastq -1 -2.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

// A reference of three contigs without N, some of it soft-masked, in 60-column lines.
struct Reference {
  // Kept in the order they are written to the FASTA. Bases carry their soft-masking as lower case.
  std::vector<std::pair<std::string, std::string>> contigs;

  // The name is followed by a description, so a reader has to end the contig name at the first
  // blank. `substr` stops at the end of the bases, so the last line may be shorter: chr1 with 3001
  // bases gives 50 full lines and one line of a single base.
  std::string fasta() const {
    std::string text;
    for (const auto& [name, bases] : contigs) {
      text += ">" + name + " assembled\n";
      for (std::size_t i = 0; i < bases.size(); i += 60) text += bases.substr(i, 60) + "\n";
    }
    return text;
  }
};

// Takes its draws from the caller's generator, so a fixed seed gives the same bases on each run,
// and anything the caller draws afterwards depends on how many were used here.
Reference make_reference(std::mt19937& rng) {
  Reference reference;
  const char* names[] = {"chr1", "chr2", "chrM"};
  // The `##contig` lines of the REF test spell out these same lengths; change both together.
  const std::size_t lengths[] = {3001, 1999, 577};
  for (int c = 0; c < 3; ++c) {
    std::string bases(lengths[c], 'A');
    for (char& base : bases) base = "ACGT"[rng() % 4];
    // Lower-cases the zero-based bases 100 to 159, one stretch of 60 in each contig, so that
    // comparisons with the reference have to ignore case.
    for (std::size_t i = 100; i < 160 && i < bases.size(); ++i)
      bases[i] = static_cast<char>(::tolower(bases[i]));
    reference.contigs.emplace_back(names[c], bases);
  }
  return reference;
}

// Codes of the findings of each file in a compact report.
std::map<std::string, std::set<std::string>> codes_by_file(const std::string& compact) {
  std::map<std::string, std::set<std::string>> codes;
  std::istringstream lines(compact);
  for (std::string line; std::getline(lines, line);) {
    // The path ends at the first colon, so the names of the test files must not contain one.
    const std::size_t colon = line.find(':');
    const std::size_t open = line.find(" [");
    if (colon == std::string::npos || open == std::string::npos) continue;
    // Keeps only the file name, since a run over a directory may report paths with a directory in
    // front. The offset of 3 skips the blank, the bracket and the severity letter: " [EVCF031]"
    // gives "VCF031". A file without findings gets no entry, so callers must ask `contains` before
    // `at`.
    codes[fs::path(line.substr(0, colon)).filename()].insert(
        line.substr(open + 3, line.find(']', open) - open - 3));
  }
  return codes;
}

// Writes all the cases first, checks them in one seqvet run, then has bcftools judge each file.
// Three answers are compared per case: whether a base was mutated, whether bcftools refused the
// file, and whether seqvet reported VCF031.
TEST(ReferenceTest, RefBasesAsBcftoolsNormCheckRefDecides) {
  std::mt19937 rng(20261216);
  TempDir dir;
  const Reference reference = make_reference(rng);
  dir.write("ref.fa", reference.fasta());
  // Cases: records at random positions with the reference's bases as REF (in either case), one
  // of them mutated to another base in some cases.
  const int kCases = 120;
  std::vector<bool> mutated(kCases);
  for (int k = 0; k < kCases; ++k) {
    std::string vcf =
        "##fileformat=VCFv4.2\n##contig=<ID=chr1,length=3001>\n##contig=<ID=chr2,length=1999>\n"
        "##contig=<ID=chrM,length=577>\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
    // About a third of the cases stay intact (-1); the others name which of the eight chr2
    // records, counted after sorting, gets a wrong base.
    const int mutate = rng() % 3 == 0 ? -1 : static_cast<int>(rng() % 8);
    mutated[k] = mutate >= 0;
    for (const auto& [name, bases] : reference.contigs) {
      std::vector<std::size_t> positions;
      // Staying 4 short of the end leaves room for the longest REF of 4 bases, so `substr` never
      // cuts one at the end of a contig.
      for (int r = 0; r < 8; ++r) positions.push_back(rng() % (bases.size() - 4));
      // Records go out in coordinate order, because the test accepts no finding other than VCF031
      // in these files.
      std::sort(positions.begin(), positions.end());
      for (int r = 0; r < 8; ++r) {
        std::string ref = bases.substr(positions[r], 1 + rng() % 4);
        // Half of the REFs are upper-cased, the others keep the soft-masking, so a mere difference
        // in case must not count as a mismatch.
        if (rng() % 2) std::transform(ref.begin(), ref.end(), ref.begin(), ::toupper);
        if (name == "chr2" && r == mutate) {
          // Each base is replaced by the next one in the cycle A, C, G, T, A, so the result always
          // differs from the reference. The upper-casing comes first because a soft-masked base
          // would not be found in "ACGT".
          const std::size_t at = rng() % ref.size();
          const char upper = static_cast<char>(::toupper(ref[at]));
          ref[at] = "CGTA"[std::string("ACGT").find(upper)];
        }
        // POS is 1-based while `positions` holds zero-based offsets. A symbolic ALT can never
        // equal the REF, whichever bases were drawn.
        vcf +=
            name + "\t" + std::to_string(positions[r] + 1) + "\t.\t" + ref + "\t<DEL>\t.\t.\t.\n";
      }
    }
    dir.write("case" + std::to_string(k) + ".vcf", vcf);
  }
  const RunResult run = run_seqvet(
      {"check", "--output-format", "compact", "--reference", "ref.fa", "--no-pairs", "."},
      dir.path());
  const auto codes = codes_by_file(run.out);
  // Nothing was written beside the reference (bcftools, below, writes its index).
  EXPECT_FALSE(fs::exists(dir.path() / "ref.fa.fai"));
  // Prints one exit status per line in the order of k, which is how the loop below matches them to
  // the cases.
  const Shell oracle =
      shell(dir.path(), "for k in $(seq 0 " + std::to_string(kCases - 1) +
                            "); do bcftools norm --check-ref e -f ref.fa -o /dev/null "
                            "case$k.vcf 2>/dev/null; echo $?; done");
  std::istringstream statuses(oracle.out);
  int refused = 0;
  for (int k = 0; k < kCases; ++k) {
    SCOPED_TRACE("case" + std::to_string(k));
    int status = -1;
    statuses >> status;
    const std::string file = "case" + std::to_string(k) + ".vcf";
    const bool seqvet_refuses = codes.contains(file) && codes.at(file).contains("VCF031");
    // Tests the oracle itself: bcftools must refuse exactly the files that were mutated. Only then
    // does agreeing with it mean something.
    EXPECT_EQ(status != 0, mutated[k]);
    EXPECT_EQ(seqvet_refuses, status != 0);
    if (codes.contains(file)) {
      EXPECT_EQ(codes.at(file), std::set<std::string>{"VCF031"});
    }
    refused += status != 0;
  }
  // Guards against a run in which hardly anything was refused and agreement would prove little.
  // With two thirds of 120 cases mutated, about 80 are expected against the 60 required.
  EXPECT_GT(refused, kCases / 2);
  EXPECT_EQ(run.status, 1);
}

// Takes the contig lengths from the index samtools wrote, places three-base intervals around each
// contig's end in four formats, and expects the same findings whether seqvet gets the FASTA or the
// index.
TEST(ReferenceTest, ContigsAndIntervalsAgainstSamtoolsFaidxLengths) {
  std::mt19937 rng(7);
  TempDir dir;
  const Reference reference = make_reference(rng);
  dir.write("ref/ref.fa", reference.fasta());
  ASSERT_EQ(shell(dir.path(), "samtools faidx ref/ref.fa && cut -f1,2 ref/ref.fa.fai").status, 0);
  std::map<std::string, std::uint64_t> lengths;
  {
    std::istringstream fai(shell(dir.path(), "cut -f1,2 ref/ref.fa.fai").out);
    std::string name;
    std::uint64_t length;
    while (fai >> name >> length) lengths[name] = length;
  }
  ASSERT_EQ(lengths.size(), 3u);
  // One record per file: an interval ending at, before or past its contig's end, or on a contig
  // renamed away from the reference.
  struct Case {
    std::string file;
    bool beyond;
    bool missing;
  };
  std::vector<Case> cases;
  int n = 0;
  for (const auto& [name, length] : lengths) {
    // The first two ends lie within the contig, the second exactly on its last base; 1 is the
    // smallest overrun. The negative shift wraps in unsigned arithmetic and still gives the right
    // sum: 577 and -5 make 572.
    for (int shift : {-5, 0, 1, 40}) {
      for (bool rename : {false, true}) {
        // "chr1" becomes "1_alt", which matches no reference name even if a "chr" prefix is put
        // back.
        const std::string contig = rename ? name.substr(3) + "_alt" : name;
        const std::uint64_t end = length + shift;
        const std::string id = std::to_string(n++);
        // BED takes this zero-based start as it is, the other formats add 1. For chr1 and a shift
        // of 1, BED has 2999 to 3002, and GFF, SAM (3M) and VCF (NNN) all cover bases 3000 to
        // 3002.
        const std::uint64_t start = end - 3;
        dir.write("c" + id + ".bed",
                  contig + "\t" + std::to_string(start) + "\t" + std::to_string(end) + "\n");
        dir.write("c" + id + ".gff3", "##gff-version 3\n" + contig + "\t.\tgene\t" +
                                          std::to_string(start + 1) + "\t" + std::to_string(end) +
                                          "\t.\t+\t.\tID=g\n");
        // The file's own LN lies 100 past the interval, so the read overruns only the reference's
        // contig, not the one its header declares.
        dir.write("c" + id + ".sam", "@SQ\tSN:" + contig + "\tLN:" + std::to_string(end + 100) +
                                         "\nr\t0\t" + contig + "\t" + std::to_string(start + 1) +
                                         "\t60\t3M\t*\t0\t0\tACG\t*\n");
        dir.write("c" + id + ".vcf",
                  "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n" + contig +
                      "\t" + std::to_string(start + 1) + "\t.\tNNN\t<DEL>\t.\t.\t.\n");
        for (const char* ext : {".bed", ".gff3", ".sam", ".vcf"}) {
          // A renamed contig has no reference length to run past, so it is expected to be missing
          // and never beyond.
          cases.push_back({"c" + id + ext, !rename && end > length, rename});
        }
      }
    }
  }
  // For each extension, the code for an interval past the end comes first, then the one for a
  // contig the reference lacks.
  const std::map<std::string, std::pair<std::string, std::string>> codes_of = {
      {".bed", {"BED012", "BED011"}},
      {".gff3", {"GFF020", "GFF019"}},
      {".sam", {"SAM030", "SAM029"}},
      {".vcf", {"VCF029", "VCF028"}}};
  for (const std::vector<std::string>& option :
       {std::vector<std::string>{"--reference", "ref/ref.fa"},
        std::vector<std::string>{"--genome", "ref/ref.fa.fai"}}) {
    SCOPED_TRACE(option[0]);
    std::vector<std::string> args = {"check", "--output-format", "compact"};
    args.insert(args.end(), option.begin(), option.end());
    for (const Case& c : cases) args.push_back(c.file);
    const RunResult run = run_seqvet(args, dir.path());
    const auto codes = codes_by_file(run.out);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      const auto& [beyond_code, missing_code] = codes_of.at(fs::path(c.file).extension());
      std::set<std::string> expected;
      if (c.beyond) expected.insert(beyond_code);
      if (c.missing) expected.insert(missing_code);
      // Only the two codes under test are compared. Other findings are possible, as the LN written
      // above never equals the reference's length.
      std::set<std::string> found;
      if (codes.contains(c.file)) {
        for (const std::string& code : codes.at(c.file)) {
          if (code == beyond_code || code == missing_code) found.insert(code);
        }
      }
      EXPECT_EQ(found, expected);
    }
  }
}

TEST(ReferenceTest, CramDecodedWithTheReferenceGivenAsSamtoolsViewDoes) {
  std::mt19937 rng(11);
  TempDir dir;
  const Reference reference = make_reference(rng);
  dir.write("made/ref.fa", reference.fasta());
  std::string sam = "@HD\tVN:1.6\tSO:coordinate\n";
  for (const auto& [name, bases] : reference.contigs) {
    sam += "@SQ\tSN:" + name + "\tLN:" + std::to_string(bases.size()) + "\n";
  }
  for (const auto& [name, bases] : reference.contigs) {
    // Reads start every 97 bases from POS 1, each copying 50 reference bases, which keeps them in
    // the coordinate order the header claims.
    for (std::size_t pos = 1; pos + 50 < bases.size(); pos += 97) {
      std::string read = bases.substr(pos - 1, 50);
      std::transform(read.begin(), read.end(), read.begin(), ::toupper);
      // The contig is part of the read name because the same positions recur in each contig.
      sam += std::string(1, 'r').append(std::to_string(pos)) + name + "\t0\t" + name + "\t" +
             std::to_string(pos) + "\t60\t50M\t*\t0\t0\t" + read + "\t" + std::string(50, 'I') +
             "\n";
    }
  }
  dir.write("in.sam", sam);
  Reference wrong = reference;
  // Index 500 lies outside the soft-masked stretch, so the swap changes the base and not just its
  // case. It also lies under a read: the one at POS 486 covers bases 486 to 535.
  wrong.contigs[1].second[500] = wrong.contigs[1].second[500] == 'A' ? 'C' : 'A';
  dir.write("wrong.fa", wrong.fasta());
  // The CRAM's @SQ lines name where its reference was; it is moved away from there.
  ASSERT_EQ(shell(dir.path(),
                  "samtools faidx made/ref.fa && samtools view -C -T made/ref.fa -o "
                  "in.cram in.sam && mv made given && rm given/ref.fa.fai")
                .status,
            0);
  // htslib looks up reference sequences by checksum through these two variables. Pointing them at
  // a directory that does not exist leaves `--reference` as the only source of bases.
  const std::vector<std::string> no_lookup = {"REF_PATH=" + (dir.path() / "none").string(),
                                              "REF_CACHE=" + (dir.path() / "none/%s").string()};

  const RunResult good =
      run_seqvet({"check", "--reference", "given/ref.fa", "in.cram"}, dir.path(), no_lookup);
  EXPECT_EQ(good.status, 0) << good.out;
  const RunResult bad =
      run_seqvet({"check", "--output-format", "compact", "--reference", "wrong.fa", "in.cram"},
                 dir.path(), no_lookup);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("[ESAM032] @SQ 'chr2' has M5"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("[EGLB002] Failed to read file: CRAM record cannot be decoded with the "
                         "reference given"),
            std::string::npos)
      << bad.out;
  // Without a reference the CRAM cannot be decoded at all.
  EXPECT_EQ(run_seqvet({"check", "in.cram"}, dir.path(), no_lookup).status, 1);
  // No run wrote an index beside a reference (samtools, below, writes its own).
  EXPECT_FALSE(fs::exists(dir.path() / "given/ref.fa.fai"));
  // These checks must stay ahead of the samtools calls below, which would create the index files
  // themselves.
  EXPECT_FALSE(fs::exists(dir.path() / "wrong.fa.fai"));
  // The oracle: samtools decodes the CRAM with the one reference and refuses the other.
  const std::string env = "REF_PATH=none REF_CACHE=none/%s ";
  EXPECT_EQ(shell(dir.path(), env + "samtools view -T given/ref.fa in.cram >/dev/null").status, 0);
  EXPECT_NE(shell(dir.path(), env + "samtools view -T wrong.fa in.cram >/dev/null").status, 0);
}

// Reads of a paired SAM written out by samtools fastq -1 -2.
std::vector<std::string> fastq_records(const std::string& text) {
  std::vector<std::string> records;
  std::istringstream lines(text);
  std::string line;
  std::string record;
  // Every fourth line closes a record; an incomplete record at the end is dropped.
  for (int i = 0; std::getline(lines, line); ++i) {
    record += line + "\n";
    if (i % 4 == 3) {
      records.push_back(record);
      record.clear();
    }
  }
  return records;
}

// Undoes `fastq_records`, so records can be cut, swapped or removed as whole units and written
// back as a file.
std::string joined(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& record : records) text += record;
  return text;
}

TEST(ReferenceTest, PairsWrittenBySamtoolsFastqCheckedInStep) {
  std::mt19937 rng(3);
  TempDir dir;
  std::string sam = "@HD\tVN:1.6\tSO:queryname\n";
  const int reads = 3000;
  for (int i = 0; i < reads; ++i) {
    std::string a(60, 'A');
    std::string b(60, 'A');
    for (char& c : a) c = "ACGT"[rng() % 4];
    for (char& c : b) c = "ACGT"[rng() % 4];
    const std::string name = "frag" + std::to_string(i);
    // Flag 77 is paired, unmapped, mate unmapped, first in pair (1+4+8+64); 141 has 128 for the
    // second instead of 64. samtools uses them to send the reads to `-1` and `-2`.
    sam += name + "\t77\t*\t0\t0\t*\t*\t0\t0\t" + a + "\t" + std::string(60, 'F') + "\n";
    sam += name + "\t141\t*\t0\t0\t*\t*\t0\t0\t" + b + "\t" + std::string(60, 'F') + "\n";
  }
  dir.write("pairs.sam", sam);
  ASSERT_EQ(shell(dir.path(),
                  "samtools fastq -N -1 r1.fq -2 r2.fq -0 /dev/null -s /dev/null "
                  "pairs.sam 2>/dev/null")
                .status,
            0);
  const std::vector<std::string> r1 = fastq_records(dir.read("r1.fq"));
  const std::vector<std::string> r2 = fastq_records(dir.read("r2.fq"));
  ASSERT_EQ(r1.size(), static_cast<std::size_t>(reads));
  ASSERT_EQ(r2.size(), static_cast<std::size_t>(reads));
  ASSERT_EQ(r1[0].substr(0, 9), "@frag0/1\n");  // -N marks the mates

  std::vector<std::string> cut(r2.begin(), r2.begin() + 2000);
  std::vector<std::string> shuffled = r2;
  std::swap(shuffled[1500], shuffled[1700]);
  std::vector<std::string> removed = r1;
  removed.erase(removed.begin() + 100);
  const struct {
    std::string name;
    std::string first;
    std::string second;
    std::string expected;  // the compact report
  } cases[] = {
      {"intact", joined(r1), joined(r2), ""},
      {"second cut", joined(r1), joined(cut),
       "s_R2.fastq:8000:1: [EFQ008] File ends after 2000 records, but its mate 's_R1.fastq' goes "
       "on (record 2001 on line 8001)\n"},
      {"shuffled", joined(r1), joined(shuffled),
       "s_R2.fastq:6001:2: [EFQ007] Read 'frag1700/2' of record 1501 does not match its mate "
       "'frag1500/1' on line 6001 of 's_R1.fastq': the paired files are out of step from here "
       "on\n"},
      {"one read removed", joined(removed), joined(r2),
       "s_R1.fastq:11996:1: [EFQ008] File ends after 2999 records, but its mate 's_R2.fastq' goes "
       "on (record 3000 on line 11997)\n"
       "s_R2.fastq:401:2: [EFQ007] Read 'frag100/2' of record 101 does not match its mate "
       "'frag101/1' on line 401 of 's_R1.fastq': the paired files are out of step from here on\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("run/s_R1.fastq", c.first);
    dir.write("run/s_R2.fastq", c.second);
    // The report must be identical, order included, with one thread and with two.
    for (const char* threads : {"1", "2"}) {
      const RunResult run = run_seqvet(
          {"check", "--output-format", "compact", "-j", threads, "s_R1.fastq", "s_R2.fastq"},
          dir.path() / "run");
      EXPECT_EQ(run.out, c.expected);
      EXPECT_EQ(run.status, c.expected.empty() ? 0 : 1);
    }
    // Apart, each file is clean.
    EXPECT_EQ(
        run_seqvet({"check", "--no-pairs", "s_R1.fastq", "s_R2.fastq"}, dir.path() / "run").status,
        0);
  }
  // --pairs pairs files whatever their names, and needs no FILES.
  dir.write("run/a.fq", joined(r1));
  dir.write("run/b.fq", joined(cut));
  const RunResult named = run_seqvet(
      {"check", "--output-format", "compact", "--pairs", "a.fq", "b.fq"}, dir.path() / "run");
  EXPECT_EQ(named.out,
            "b.fq:8000:1: [EFQ008] File ends after 2000 records, but its mate 'a.fq' goes on "
            "(record 2001 on line 8001)\n");
}

TEST(ReferenceTest, OptionsThatCannotBeFollowed) {
  TempDir dir;
  dir.write("a.bed", "chr1\t0\t10\n");
  dir.write("ref.fa", ">chr1\nACGT\n");
  dir.write("g.sizes", "chr1\t4\n");
  // Contradictory or missing arguments end with status 2; a reference that cannot be read, or a
  // file named twice in `--pairs`, ends with status 1.
  const RunResult both =
      run_seqvet({"check", "--reference", "ref.fa", "--genome", "g.sizes", "a.bed"}, dir.path());
  EXPECT_EQ(both.status, 2);
  const RunResult missing = run_seqvet({"check", "--reference", "none.fa", "a.bed"}, dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("Failed to check files: cannot read the reference 'none.fa': No such "
                             "file or directory (os error 2)"),
            std::string::npos)
      << missing.err;
  const RunResult no_files = run_seqvet({"check"}, dir.path());
  EXPECT_EQ(no_files.status, 2);
  EXPECT_EQ(no_files.err, "FILES is required\nRun with --help for more information.\n");
  const RunResult twice = run_seqvet({"check", "--pairs", "a.bed", "a.bed"}, dir.path());
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("--pairs names 'a.bed' in more than one pair"), std::string::npos);
}

}  // namespace
}  // namespace seqvet::test
