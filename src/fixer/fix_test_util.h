#pragma once

// Test-only helpers for the fixer: a scratch directory, files in it, gzip through the system tool
// and running one transformation over inline bytes.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "fixer/fix_writer.h"
#include "input/lines/line_source.h"

namespace seqvet::testing {

// A fresh directory in the system's temporary directory (TMPDIR), removed with everything in it
// at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string name = (std::filesystem::temp_directory_path() / "seqvet_fix_XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string path = file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Compresses `text` with the system gzip, never with our own encoder.
  std::string write_gzip(const std::string& name, const std::string& text) const {
    const std::string plain = write(name + ".src", text);
    const std::string path = file(name);
    const std::string command = "gzip -c -n '" + plain + "' > '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove(plain);
    return path;
  }

 private:
  std::string path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decompresses a whole gzip file with zlib; empty with a failed expectation when it is not one.
inline std::string gunzip(const std::string& compressed) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, 16 + MAX_WBITS), Z_OK);
  std::string out;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int code = Z_OK;
  char chunk[4096];
  while (code == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    code = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
  }
  EXPECT_EQ(code, Z_STREAM_END);
  EXPECT_EQ(stream.avail_in, 0u) << "bytes after the gzip member";
  inflateEnd(&stream);
  return out;
}

// Runs `transform(source, writer)` over `input` written to a file and returns what it wrote.
template <class Transform>
std::string transform_bytes(const std::string& input, Transform&& transform) {
  ScratchDir dir;
  auto source = open_input(dir.write("in", input));
  EXPECT_TRUE(source.has_value());
  auto writer = FixWriter::create(dir.file("out"), FixWriter::Compression::Plain);
  EXPECT_TRUE(writer.has_value());
  if (!source || !writer) return {};
  auto done = transform(*source, *writer);
  EXPECT_TRUE(done.has_value()) << done.error().text;
  auto finished = writer->finish();
  EXPECT_TRUE(finished.has_value()) << finished.error().text;
  return read_file(dir.file("out"));
}

}  // namespace seqvet::testing
