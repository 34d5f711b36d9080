#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "check/input_path.h"
#include "check/path_exclusion.h"

namespace seqvet {

struct DirectoryId {
  dev_t device;
  ino_t inode;
  auto operator<=>(const DirectoryId&) const = default;
};

struct WalkRoot {
  std::string path;
  DirectoryId id;
  std::size_t argument;  // position on the command line; breaks ties between equal paths
  // Where the path below the walked directory begins in `path` (after the root as given).
  std::size_t relative_start = path.size();
};

// Receives each file found and the argument of the root it was found under.
using FoundPath = std::function<void(InputPath found, std::size_t argument)>;

// Walks the directories recursively, following symbolic links, and hands on the regular files
// that hold data of a recognised format (detect_data_file_format), at the walk's path (the root
// as given joined with the entry's relative path). Hidden entries are included; entries and
// directories that `exclusion` names are left out; broken links, link loops and entries that
// vanish are skipped. A directory that cannot be listed or searched, and an entry whose path is
// too long to open, are handed on with their error, so that the run reports them.
//
// Each directory (device, inode) is walked at most once, at the first path that reaches it in
// path order (component by component, as the file list is sorted), whatever the order of the
// roots: the walk always goes on with the smallest path still pending. Links that join
// directories in any pattern therefore cost one visit per directory, and a file reached only
// through links is found once.
void walk_directories(const std::vector<WalkRoot>& roots, const PathExclusion& exclusion,
                      const FoundPath& found);

}  // namespace seqvet
