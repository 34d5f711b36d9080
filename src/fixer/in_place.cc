#include "fixer/in_place.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "fixer/file_attributes.h"
#include "fixer/output_path.h"
#include "fixer/signal_cleanup.h"
#include "fixer/tabix_index.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

struct NewIndex {
  TempFile file;
  std::string path;
};

// An old index moved aside under a temporary name while the data change: put back when the fix
// fails before the data's rename, removed with its holder once the new data are in place (or
// when a terminating signal ends the process, which at worst leaves the index missing).
struct AsideIndex {
  std::string path;  // where it was
  TempFile holder;   // its temporary name; removing the holder removes the old index
};

std::expected<void, IoError> sync(int fd) {
  if (::fsync(fd) != 0) return std::unexpected(os_error(errno));
  return {};
}

bool same_file_unchanged(const struct stat& then, const struct stat& now) {
  return then.st_dev == now.st_dev && then.st_ino == now.st_ino && then.st_size == now.st_size &&
         then.st_mtim.tv_sec == now.st_mtim.tv_sec && then.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

// What the user can do when an index of `format` cannot be rebuilt because the records are out
// of order; nothing for formats without positions.
std::string index_remedy(FileFormat format) {
  switch (format) {
    case FileFormat::Vcf:
    case FileFormat::Bed:
      return "sort the records with `seqvet fix --sort`, then index the file again with tabix";
    case FileFormat::Gff3:
    case FileFormat::Gtf:
      return "sort the records by contig and start, then index the file again with tabix";
    case FileFormat::Fastq:
    case FileFormat::Fasta:
    case FileFormat::Sam:
    case FileFormat::Bam:
    case FileFormat::Cram:
    case FileFormat::Bcf:
      break;
  }
  return {};
}

IoError index_error(const std::string& index, const std::string& reason) {
  return IoError{fmt::format("cannot write the new index '{}': {}", path_text(index), reason)};
}

// Builds the new index for each index beside the input, each completely, in a temporary file.
// One that cannot be built because of the records is recorded as removed, with the reason; any
// other failure ends the fix.
std::expected<std::vector<NewIndex>, IoError> rebuild_indexes(const std::string& path,
                                                              FileFormat format, TempFile& temp,
                                                              FixStats& stats) {
  std::vector<NewIndex> built;
  for (IndexFile& index : indexes_beside(path)) {
    auto file = create_temp_file(directory_of(path));
    if (!file) return std::unexpected(index_error(index.path, file.error().text));
    auto done = build_tabix_index(temp.fd(), format, index.csi, file->fd());
    if (!done) {
      if (done.error().kind == IndexFailure::Kind::Io) {
        return std::unexpected(index_error(index.path, done.error().text));
      }
      stats.removed_indexes.push_back(
          {index.path, done.error().text,
           done.error().kind == IndexFailure::Kind::Unsorted ? index_remedy(format) : ""});
      continue;
    }
    // The new index keeps what the old one had: owner, mode, attributes.
    const UniqueFd old_index(::open(index.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (old_index) {
      if (auto copied = copy_file_attributes(old_index.get(), file->fd()); !copied) {
        return std::unexpected(index_error(index.path, copied.error().text));
      }
    }
    if (auto synced = sync(file->fd()); !synced) {
      return std::unexpected(index_error(index.path, synced.error().text));
    }
    stats.rebuilt_indexes.push_back(index.path);
    built.push_back({std::move(*file), std::move(index.path)});
  }
  return built;
}

// Puts every index moved aside back where it was; the first failure is returned.
std::expected<void, IoError> put_back(std::vector<AsideIndex>& aside) {
  std::expected<void, IoError> result;
  for (AsideIndex& index : aside) {
    if (std::rename(index.holder.path().c_str(), index.path.c_str()) != 0 && result) {
      result = std::unexpected(IoError{fmt::format("cannot put the old index '{}' back: {}",
                                                   path_text(index.path), os_error(errno).text)});
    }
  }
  aside.clear();
  return result;
}

// Moves each old index aside; on failure, puts those already moved back.
std::expected<std::vector<AsideIndex>, IoError> move_aside(const std::vector<std::string>& paths,
                                                           const std::string& directory) {
  std::vector<AsideIndex> aside;
  for (const std::string& path : paths) {
    auto holder = create_temp_file(directory);
    std::optional<IoError> failure;
    if (!holder) {
      failure = holder.error();
    } else if (std::rename(path.c_str(), holder->path().c_str()) != 0) {
      if (errno == ENOENT) continue;  // gone already
      failure = os_error(errno);
    }
    if (failure) {
      (void)put_back(aside);
      return std::unexpected(IoError{
          fmt::format("cannot replace the old index '{}': {}", path_text(path), failure->text)});
    }
    aside.push_back({path, std::move(*holder)});
  }
  return aside;
}

}  // namespace

std::expected<void, IoError> replace_input(const std::string& path, const FixInput& input,
                                           FileFormat format, TempFile& temp, FixStats& stats) {
  std::vector<NewIndex> indexes;
  if (input.compression == OutputCompression::Bgzf) {
    auto built = rebuild_indexes(path, format, temp, stats);
    if (!built) return std::unexpected(built.error());
    indexes = std::move(*built);
  }
  if (auto copied = copy_file_attributes(input.fd.get(), temp.fd()); !copied) return copied;
  if (auto synced = sync(temp.fd()); !synced) return synced;

  // From the last look at the input to the last rename, a signal waits.
  SignalsBlocked blocked;
  struct stat now {};
  if (::stat(path.c_str(), &now) != 0) return std::unexpected(os_error(errno));
  if (!same_file_unchanged(input.status, now)) {
    return std::unexpected(
        IoError{"the input changed while it was being fixed (its size or modification time differs "
                "from when the fix began); it was left as it is"});
  }
  // The old indexes leave before the data change, so that none is ever paired with the new data;
  // they stay recoverable until the data's rename has succeeded.
  std::vector<std::string> old_indexes;
  for (const NewIndex& index : indexes) old_indexes.push_back(index.path);
  for (const RemovedIndex& index : stats.removed_indexes) old_indexes.push_back(index.path);
  auto aside = move_aside(old_indexes, directory_of(path));
  if (!aside) return std::unexpected(aside.error());
  if (auto renamed = temp.rename_onto(path); !renamed) {
    (void)put_back(*aside);
    return renamed;
  }
  for (NewIndex& index : indexes) {
    if (auto renamed = index.file.rename_onto(index.path); !renamed) {
      return std::unexpected(IoError{
          fmt::format("the input was replaced, but its new index '{}' could not be put in place "
                      "(the old one is removed): {}",
                      path_text(index.path), renamed.error().text)});
    }
  }
  aside->clear();  // the old indexes go
  const UniqueFd directory(::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory || (::fsync(directory.get()) != 0 && errno != EINVAL)) {
    return std::unexpected(IoError{
        fmt::format("the input was replaced, but its directory could not be flushed to disk: {}",
                    os_error(errno).text)});
  }
  return {};
}

}  // namespace seqvet
