#include "cli/entry.h"

int main(int argc, char** argv) { return seqvet::run_entry(argc, argv); }
