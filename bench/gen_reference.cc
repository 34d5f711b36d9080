// Makes the inputs of bench/reference.sh from those of gen_inputs.cc:
//   gen_reference DATA
// writes DATA/ref/genome.fa, a reference with the contigs and lengths of the ##contig lines of
// DATA/calls.vcf whose bases are random except where the records lie, and DATA/ref/calls.vcf,
// calls.vcf with every REF replaced by the reference's bases, so that it is clean against it.
// It also writes DATA/ref/mates_R1.fastq and mates_R2.fastq, the two files of pair/ with the read
// names of a.fastq in both, so that they are a pair in step.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gen_reference DATA\n";
    return 2;
  }
  const std::string data = argv[1];
  std::vector<std::pair<std::string, std::string>> contigs;
  std::map<std::string, std::size_t> index;
  std::mt19937_64 rng(42);
  {
    std::ifstream in(data + "/calls.vcf");
    std::string line;
    while (std::getline(in, line) && line.starts_with("##")) {
      if (!line.starts_with("##contig=<ID=")) continue;
      const std::size_t id = 13;
      const std::size_t comma = line.find(',', id);
      const std::string name = line.substr(id, comma - id);
      const std::size_t length_at = line.find("length=") + 7;
      const std::uint64_t length = std::stoull(line.substr(length_at));
      std::string bases(length, 'A');
      for (char& base : bases) base = "ACGT"[rng() & 3];
      index[name] = contigs.size();
      contigs.emplace_back(name, std::move(bases));
    }
    // The records' REF bases, later records over earlier ones.
    while (std::getline(in, line)) {
      const std::vector<std::string> fields = split(line);
      std::string& bases = contigs[index.at(fields[0])].second;
      const std::uint64_t pos = std::stoull(fields[1]);
      bases.replace(pos - 1, fields[3].size(), fields[3]);
    }
  }
  {
    std::ofstream out(data + "/ref/genome.fa");
    for (const auto& [name, bases] : contigs) {
      out << '>' << name << '\n';
      for (std::size_t i = 0; i < bases.size(); i += 60) out << bases.substr(i, 60) << '\n';
    }
  }
  {
    std::ifstream in(data + "/calls.vcf");
    std::ofstream out(data + "/ref/calls.vcf");
    std::string line;
    while (std::getline(in, line)) {
      if (!line.starts_with('#')) {
        std::vector<std::string> fields = split(line);
        const std::string& bases = contigs[index.at(fields[0])].second;
        fields[3] = bases.substr(std::stoull(fields[1]) - 1, fields[3].size());
        line.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
      }
      out << line << '\n';
    }
  }
  {
    std::ifstream a(data + "/pair/a.fastq");
    std::ifstream b(data + "/pair/b.fastq");
    std::ofstream r1(data + "/ref/mates_R1.fastq");
    std::ofstream r2(data + "/ref/mates_R2.fastq");
    std::string a_line;
    std::string b_line;
    for (std::uint64_t n = 0; std::getline(a, a_line) && std::getline(b, b_line); ++n) {
      r1 << a_line << '\n';
      r2 << (n % 4 == 0 ? a_line : b_line) << '\n';
    }
  }
  return 0;
}
