#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "check/input_path.h"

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
};

// Receives each file found and the argument of the root it was found under.
using FoundPath = std::function<void(InputPath found, std::size_t argument)>;

// Walks the directories recursively, following symbolic links, and hands on the regular files
// whose format is recognised, at the walk's path (the root as given joined with the entry's
// relative path). Hidden entries are included; unreadable entries, broken links and link loops
// are skipped. An entry whose path is too long to open is handed on with its error.
//
// Each directory (device, inode) is walked at most once, at the first path that reaches it in
// path order (component by component, as the file list is sorted), whatever the order of the
// roots: the walk always goes on with the smallest path still pending. Links that join
// directories in any pattern therefore cost one visit per directory, and a file reached only
// through links is found once.
void walk_directories(const std::vector<WalkRoot>& roots, const FoundPath& found);

}  // namespace seqvet
