#pragma once

namespace seqvet {

// Parses the arguments, runs one subcommand and returns the process exit status.
int run_entry(int argc, char** argv);

}  // namespace seqvet
