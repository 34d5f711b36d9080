#include "cli/entry.h"

#include <cstdio>

#include "cli/command_line.h"

namespace seqvet {

int run_entry(int argc, char** argv) {
  ParsedCommand parsed = parse_command_line(argc, argv);
  if (auto* exit = std::get_if<ParseExit>(&parsed)) {
    std::fputs(exit->out.c_str(), stdout);
    std::fputs(exit->err.c_str(), stderr);
    std::fflush(stdout);
    return exit->status;
  }
  std::fputs("not built yet\n", stderr);
  return 1;
}

}  // namespace seqvet
