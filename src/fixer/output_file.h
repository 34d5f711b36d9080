#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>

#include "fixer/temp_file.h"
#include "fixer/unique_fd.h"
#include "utils/io_error.h"

namespace seqvet {

// The file a fix writes its output to. A regular file, or a name not taken yet, is written through
// a temporary file in the directory of the file the name leads to (symbolic links followed) and
// renamed onto it only once the output is complete: a failed fix leaves whatever was there as it
// was, and no partial output. Anything else (a device, a FIFO) is opened and written as a stream.
class OutputFile {
 public:
  // Opens the output named `path` (raw bytes, as given).
  [[nodiscard]] static std::expected<OutputFile, IoError> open(const std::string& path);

  // A descriptor of the output, for the writer.
  [[nodiscard]] std::expected<UniqueFd, IoError> descriptor();

  // For a complete output: gives the temporary file what the file it replaces had (owner, mode,
  // attributes), or the mode a new file gets (0666 less the umask), and renames it onto its final
  // path. Nothing to do for a stream.
  [[nodiscard]] std::expected<void, IoError> commit();

 private:
  OutputFile() = default;

  std::string final_path_;
  std::optional<TempFile> temp_;
  UniqueFd stream_;
};

}  // namespace seqvet
