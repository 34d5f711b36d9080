#pragma once

#include <string>

namespace seqvet {

// A failure that carries its display text, for example "No such file or directory (os error 2)"
// or a decoder's "incomplete deflate stream".
struct IoError {
  std::string text;
  int errnum = 0;  // the system's error number; 0 when the failure is not a system error
};

// "{strerror(errnum)} (os error {errnum})".
IoError os_error(int errnum);

}  // namespace seqvet
