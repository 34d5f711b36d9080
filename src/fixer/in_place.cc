#include "fixer/in_place.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

std::expected<void, IoError> sync(int fd) {
  if (::fsync(fd) != 0) return std::unexpected(os_error(errno));
  return {};
}

bool same_file_unchanged(const struct stat& then, const struct stat& now) {
  return then.st_dev == now.st_dev && then.st_ino == now.st_ino && then.st_size == now.st_size &&
         then.st_mtim.tv_sec == now.st_mtim.tv_sec && then.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

// What the user can do when an index of `format` cannot be rebuilt; nothing for formats without
// positions.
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

// Builds the new index for each index beside the input; one that cannot be built is recorded as
// removed, with the reason.
std::expected<std::vector<NewIndex>, IoError> rebuild_indexes(const std::string& path,
                                                              FileFormat format, TempFile& temp,
                                                              FixStats& stats) {
  std::vector<NewIndex> built;
  for (IndexFile& index : indexes_beside(path)) {
    auto file = create_temp_file(directory_of(path));
    if (!file) return std::unexpected(file.error());
    auto done = build_tabix_index(temp.fd(), format, index.csi, file->fd());
    if (!done) {
      stats.removed_indexes.push_back({index.path, done.error(), index_remedy(format)});
      continue;
    }
    // The new index keeps what the old one had: owner, mode, attributes.
    const UniqueFd old_index(::open(index.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (old_index) {
      if (auto copied = copy_file_attributes(old_index.get(), file->fd()); !copied) {
        return std::unexpected(copied.error());
      }
    }
    if (auto synced = sync(file->fd()); !synced) return std::unexpected(synced.error());
    stats.rebuilt_indexes.push_back(index.path);
    built.push_back({std::move(*file), std::move(index.path)});
  }
  return built;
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
  // An old index goes before the data changes, so that no moment pairs it with the new data.
  std::vector<std::string> old_indexes;
  for (const NewIndex& index : indexes) old_indexes.push_back(index.path);
  for (const RemovedIndex& index : stats.removed_indexes) old_indexes.push_back(index.path);
  for (const std::string& old_index : old_indexes) {
    if (::unlink(old_index.c_str()) != 0 && errno != ENOENT) {
      return std::unexpected(IoError{fmt::format("cannot remove the old index '{}': {}",
                                                 path_text(old_index), os_error(errno).text)});
    }
  }
  if (auto renamed = temp.rename_onto(path); !renamed) return renamed;
  for (NewIndex& index : indexes) {
    if (auto renamed = index.file.rename_onto(index.path); !renamed) return renamed;
  }
  const UniqueFd directory(::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory || (::fsync(directory.get()) != 0 && errno != EINVAL)) {
    return std::unexpected(IoError{
        fmt::format("the input was replaced, but its directory could not be flushed to disk: {}",
                    os_error(errno).text)});
  }
  return {};
}

}  // namespace seqvet
