#pragma once

#include <optional>
#include <string_view>

namespace seqvet {

// The processors this process can run threads on at once: the CPUs of its affinity mask, fewer
// when a cgroup CPU quota allows less (as batch schedulers and containers set them); at least 1.
unsigned available_processors();

// The threads a run may start, decided once: `requested` (-j) when it is not 0, else
// available_processors(). Every part that starts threads takes its share of this number.
unsigned thread_budget(unsigned requested);

// Threads that work on one file (its decoders, or fix's compressors): its share of the budget,
// never more than the processors can run at once (more only take turns and multiply the file's
// memory).
unsigned threads_for_one_file(unsigned share);

// The CPUs a cgroup v2 "cpu.max" text allows ("200000 100000": 2; "150000 100000": 2; "max
// 100000": no limit, nothing); nothing when the text cannot be read as one.
std::optional<unsigned> processors_of_cpu_max(std::string_view text);

}  // namespace seqvet
