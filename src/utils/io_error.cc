#include "utils/io_error.h"

#include <fmt/format.h>

#include <cstring>

namespace seqvet {

IoError os_error(int errnum) {
  char buffer[256];
  // GNU strerror_r returns the message, which may or may not live in `buffer`.
  const char* description = strerror_r(errnum, buffer, sizeof buffer);
  return IoError{fmt::format("{} (os error {})", description, errnum), errnum};
}

}  // namespace seqvet
