#include "cli/entry.h"
#include "input/hts/hts_environment.h"

int main(int argc, char** argv) {
  // The environment is settled before any thread can read it.
  seqvet::settle_htslib_environment();
  return seqvet::run_entry(argc, argv);
}
