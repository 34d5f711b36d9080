#pragma once

#include <string>

namespace seqvet {

// What --version prints: the program's name and version, then the versions of the libraries that
// read and decompress its input, as this process runs them (ISA-L's as it was built: the library
// does not tell its version at run time). No final line feed.
std::string version_text();

}  // namespace seqvet
