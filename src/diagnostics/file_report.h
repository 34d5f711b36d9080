#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/diagnostic.h"
#include "diagnostics/file_format.h"
#include "diagnostics/text_store.h"

namespace seqvet {

// The result for one checked file. `errors` and `warnings` always equal the counts of the
// findings of each severity: findings enter only through add() and count().
struct FileReport {
  std::string path;  // raw path bytes
  std::optional<FileFormat> format;
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
  // A deque: a million findings grow it block by block, never by copying all of them.
  std::deque<Diagnostic> diagnostics;
  std::uint64_t lines_scanned = 0;

  // Counts a finding and keeps it.
  void add(const Diagnostic& diagnostic) {
    count(diagnostic.severity);
    diagnostics.push_back(diagnostic);
  }

  // Counts a finding that is not kept (a run that reports only its status).
  void count(Severity severity) {
    if (severity == Severity::Error) {
      ++errors;
    } else {
      ++warnings;
    }
  }

  // Where the texts of this report's findings are kept; shared by copies of the report.
  TextStore& texts() {
    if (!texts_) texts_ = std::make_shared<TextStore>();
    return *texts_;
  }

 private:
  std::shared_ptr<TextStore> texts_;
};

}  // namespace seqvet
