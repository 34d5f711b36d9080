#include "cli/entry.h"

namespace seqvet {

int run_entry(int, char**) { return 0; }

}  // namespace seqvet
