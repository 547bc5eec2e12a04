// The list of kernel sets, and the choice of the best one the processor runs.
#include <iterator>

#include "kernels/kernel_set.h"
#include "kernels/target.h"

kernel_set portable_kernel_set();
kernel_set sse2_kernel_set();
kernel_set avx2_kernel_set();
kernel_set avx512_kernel_set();
kernel_set neon_kernel_set();
kernel_set simd128_kernel_set();

// glibc has asked the processor what it has as the program started; asking
// again traps into the hypervisor for each question on a virtual machine.
// Its header is C that only g++ takes as C++.
#if (ATKRASTER_WITH_AVX2 || ATKRASTER_WITH_AVX512) && defined(__GNUC__) && !defined(__clang__) && \
    __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define ATKRASTER_AND_CPU_HAS(glibc_name, name) &&CPU_FEATURE_ACTIVE(glibc_name)
#else
#define ATKRASTER_AND_CPU_HAS(glibc_name, name) &&__builtin_cpu_supports(name)
#endif

namespace {

bool always() {
  return true;
}

#if ATKRASTER_WITH_AVX2
bool cpu_has_avx2() {
  return true ATKRASTER_AVX2_FEATURES(ATKRASTER_AND_CPU_HAS);
}
#endif

#if ATKRASTER_WITH_AVX512
bool cpu_has_avx512() {
  return true ATKRASTER_AVX512_FEATURES(ATKRASTER_AND_CPU_HAS);
}
#endif

struct family_entry {
  kernel_set (*make)();
  bool (*runs_here)();
};

// Plainest first, best last.
constexpr family_entry FAMILIES[] = {
    {portable_kernel_set, always},
#if ATKRASTER_WITH_SSE2
    {sse2_kernel_set, always},
#endif
#if ATKRASTER_WITH_AVX2
    {avx2_kernel_set, cpu_has_avx2},
#endif
#if ATKRASTER_WITH_AVX512
    {avx512_kernel_set, cpu_has_avx512},
#endif
#if ATKRASTER_WITH_NEON
    {neon_kernel_set, always},
#endif
#if ATKRASTER_WITH_SIMD128
    {simd128_kernel_set, always},
#endif
};

}  // namespace

const std::vector<kernel_set>& kernel_sets() {
  static const std::vector<kernel_set> sets = [] {
    std::vector<kernel_set> runnable;
    for (const family_entry& family : FAMILIES) {
      if (family.runs_here()) runnable.push_back(family.make());
    }
    return runnable;
  }();
  return sets;
}

// Made on its own, not from the list: at start-up only the set the program
// runs is touched.
const kernel_set& best_kernel_set() {
  static const kernel_set best = [] {
    for (auto family = std::rbegin(FAMILIES); family != std::rend(FAMILIES); ++family) {
      if (family->runs_here()) return family->make();
    }
    return portable_kernel_set();
  }();
  return best;
}
