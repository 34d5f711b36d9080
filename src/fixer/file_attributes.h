#pragma once

#include <expected>

#include "utils/io_error.h"

namespace seqvet {

// Gives the open file `to` what the open file `from` has besides its content: owner and group
// (each only where the process may set it), extended attributes (ACLs among them; attributes
// `to` has and `from` lacks, such as an inherited default ACL, are removed; one the process may
// not set is skipped) and the permission bits. Works on descriptors only, never on names.
[[nodiscard]] std::expected<void, IoError> copy_file_attributes(int from, int to);

}  // namespace seqvet
