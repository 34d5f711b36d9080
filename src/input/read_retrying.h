#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace seqvet {

// read(2) with interrupted calls retried: the byte count, 0 at the end, or -1 with errno set.
inline ssize_t read_retrying(int fd, void* out, std::size_t size) {
  ssize_t got;
  do {
    got = ::read(fd, out, size);
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace seqvet
