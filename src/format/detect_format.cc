#include "format/detect_format.h"

#include <utility>

#include "input/lines/line_source.h"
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

namespace {

// Detection looks at no more than this of a file's first bytes: a longer line is judged by its
// part within the window, so that no line of any length is held whole to tell a format.
constexpr std::size_t kContentWindow = std::size_t{16} << 20;
// One line of the window: its bytes with the LF, and how it ends.
struct WindowLine {
  std::string_view text;
  bool cut = false;     // the window ends inside the line, the stream going on
  bool failed = false;  // the stream fails inside the line
};

class Window {
 public:
  explicit Window(LineSource& source) : source_(source) {}

  // Line `index` (from 0) of the stream; nothing past the window or the stream's end.
  std::optional<WindowLine> line(std::size_t index) {
    // The bytes gathered so far first; then one more read at a time, only while the line runs on.
    for (std::size_t want = 0;; want = kContentWindow) {
      view_ = source_.look_ahead(want);
      if (view_.bytes.size() > kContentWindow) {
        view_ = {view_.bytes.substr(0, kContentWindow), false, false};
      }
      // A line the window cuts is final only at the window's full size.
      auto found = find(index);
      const bool full = view_.bytes.size() == kContentWindow;
      if ((found && !found->cut) || view_.ends || full) return found;
    }
  }

 private:
  std::optional<WindowLine> find(std::size_t index) const {
    std::string_view rest = view_.bytes;
    for (std::size_t i = 0;; ++i) {
      const std::size_t lf = rest.find('\n');
      if (lf != std::string_view::npos) {
        if (i == index) return WindowLine{rest.substr(0, lf + 1)};
        rest.remove_prefix(lf + 1);
        continue;
      }
      if (i != index) return std::nullopt;
      if (view_.ends) return WindowLine{rest, false, view_.failed};
      return WindowLine{rest, true, false};
    }
  }

  LineSource& source_;
  LineSource::LookAhead view_;
};

// Whether `line` is UTF-8; for a line cut by the window, a character cut with it counts as valid.
bool is_utf8_line(const WindowLine& line) {
  if (is_valid_utf8(line.text)) return true;
  if (!line.cut) return false;
  for (std::size_t drop = 1; drop <= 3 && drop <= line.text.size(); ++drop) {
    const auto lead = static_cast<unsigned char>(line.text[line.text.size() - drop]);
    if ((lead & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > drop && is_valid_utf8(line.text.substr(0, line.text.size() - drop));
  }
  return false;
}

}  // namespace

std::optional<FileFormat> format_from_content(LineSource& source) {
  if (const auto binary = source.binary_format()) return format_from_binary(*binary);
  // The first lines are looked at, not consumed, so the file is read once, even from a pipe.
  Window window(source);
  const std::optional<WindowLine> first = window.line(0);
  if (!first || first->failed || !is_utf8_line(*first)) return std::nullopt;
  std::optional<std::string_view> third;
  if (!trim_end_white_space(first->text).empty() && first->text.front() == '@') {
    // The second line is skipped whatever it holds; the third is taken as text: bytes that are
    // not UTF-8 count as an empty line, and a failed read leaves what it read before failing.
    // A second line longer than the window leaves no third.
    const std::optional<WindowLine> second = window.line(1);
    const std::optional<WindowLine> line =
        second && !second->failed && !second->cut ? window.line(2) : std::nullopt;
    third = std::string_view();
    if (line && (line->failed || is_utf8_line(*line))) third = line->text;
  }
  // Looking further may have moved the window's bytes: the first line is found again (the
  // window only grows, so `third` stays valid).
  return format_from_first_lines(window.line(0)->text, third);
}

std::optional<FileFormat> detect_format(const std::string& path) {
  if (auto by_name = format_from_path(path)) return by_name;
  auto source = open_input(path);
  if (!source) return std::nullopt;
  return format_from_content(*source);
}

}  // namespace seqvet
