#include "format/detect_format.h"

#include <utility>

#include "input/line_source.h"
#include "utils/lowercase.h"
#include "utils/parse_int.h"
#include "utils/path_text.h"
#include "utils/utf8.h"
#include "utils/white_space.h"

namespace seqvet {
std::optional<FileFormat> format_from_binary(BinaryFormat format) {
  switch (format) {
    case BinaryFormat::Bam:
      return FileFormat::Bam;
    case BinaryFormat::Cram:
      return FileFormat::Cram;
    case BinaryFormat::Bcf:
      return FileFormat::Bcf;
  }
  return std::nullopt;
}

std::optional<BinaryFormat> binary_container_of(FileFormat format) {
  switch (format) {
    case FileFormat::Bam:
      return BinaryFormat::Bam;
    case FileFormat::Cram:
      return BinaryFormat::Cram;
    case FileFormat::Bcf:
      return BinaryFormat::Bcf;
    default:
      return std::nullopt;
  }
}

std::optional<FileFormat> format_from_path(const std::string& path) {
  std::string name = to_lower_unicode(path_text(path));
  // Binary containers are compressed by themselves: no ".gz" is dropped for them.
  for (const auto& [suffix, format] :
       {std::pair{".bam", FileFormat::Bam}, std::pair{".cram", FileFormat::Cram},
        std::pair{".bcf", FileFormat::Bcf}}) {
    if (name.ends_with(suffix)) return format;
  }
  if (name.ends_with(".gz")) {
    name.resize(name.size() - 3);
  } else if (name.ends_with(".bgz")) {
    name.resize(name.size() - 4);
  }
  struct Ending {
    std::string_view suffix;
    FileFormat format;
  };
  static constexpr Ending kEndings[] = {
      {".vcf", FileFormat::Vcf},   {".fq", FileFormat::Fastq},    {".fastq", FileFormat::Fastq},
      {".fa", FileFormat::Fasta},  {".fasta", FileFormat::Fasta}, {".fna", FileFormat::Fasta},
      {".faa", FileFormat::Fasta}, {".bed", FileFormat::Bed},     {".gff", FileFormat::Gff3},
      {".gff3", FileFormat::Gff3}, {".gtf", FileFormat::Gtf},     {".sam", FileFormat::Sam},
  };
  for (const auto& ending : kEndings) {
    if (name.ends_with(ending.suffix)) return ending.format;
  }
  return std::nullopt;
}

std::optional<FileFormat> format_from_first_lines(std::string_view first_line,
                                                  std::optional<std::string_view> third_line) {
  const std::string_view line = trim_end_white_space(first_line);
  if (line.starts_with("##fileformat=VCF") || line.starts_with("#CHROM")) return FileFormat::Vcf;
  if (line.empty()) return std::nullopt;
  if (line.front() == '>') return FileFormat::Fasta;
  if (line.size() >= 4 && line[3] == '\t') {
    for (std::string_view tag : {"@HD", "@SQ", "@RG", "@PG", "@CO"}) {
      if (line.starts_with(tag)) return FileFormat::Sam;
    }
  }
  if (line.front() == '@' && third_line) {
    const std::string_view third = trim_end_white_space(*third_line);
    if (!third.empty() && third.front() == '+') return FileFormat::Fastq;
  }
  std::size_t tabs = 0;
  for (char c : line) tabs += c == '\t';
  if (tabs == 8) {
    std::string_view fields[9];
    std::string_view rest = line;
    for (int i = 0; i < 8; ++i) {
      const std::size_t tab = rest.find('\t');
      fields[i] = rest.substr(0, tab);
      rest.remove_prefix(tab + 1);
    }
    fields[8] = rest;
    if (parse_i64(fields[3]) && parse_i64(fields[4])) return FileFormat::Gff3;
    return FileFormat::Bed;
  }
  if (tabs >= 2 && tabs <= 14) return FileFormat::Bed;
  return std::nullopt;
}

std::optional<FileFormat> format_from_content(LineSource& source) {
  if (const auto binary = source.binary_format()) return format_from_binary(*binary);
  // Every byte read is put back, so the file is read once, even from a pipe.
  std::string head;
  auto first = source.read_line_bytes(head);
  if (!first || !is_valid_utf8(head)) {
    source.unread(head);
    return std::nullopt;
  }
  const std::size_t first_size = head.size();
  std::optional<std::string_view> third;
  if (!trim_end_white_space(head).empty() && head.front() == '@') {
    // The second line is skipped whatever it holds; the third is taken as text: bytes that are
    // not UTF-8 count as an empty line, and a failed read leaves what it read before failing.
    (void)source.read_line_bytes(head);
    const std::size_t third_start = head.size();
    auto read = source.read_line_bytes(head);
    third = std::string_view(head).substr(third_start);
    if (read && !is_valid_utf8(*third)) third = std::string_view();
  }
  const auto format = format_from_first_lines(std::string_view(head).substr(0, first_size), third);
  source.unread(head);
  return format;
}

std::optional<FileFormat> detect_format(const std::string& path) {
  if (auto by_name = format_from_path(path)) return by_name;
  auto source = open_input(path);
  if (!source) return std::nullopt;
  return format_from_content(*source);
}

}  // namespace seqvet
