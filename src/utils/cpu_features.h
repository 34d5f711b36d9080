#pragma once

namespace seqvet {

// Whether the processor runs AVX2 instructions, asked once per process: code built for the
// x86-64 baseline (SSE2) picks its AVX2 paths by this.
inline bool has_avx2() {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

}  // namespace seqvet
