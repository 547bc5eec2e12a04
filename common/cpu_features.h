// Which vector code the hot loops may use. The build stays portable: SSE2 is
// part of every x86-64, and AVX2 and AVX-512 code is compiled for its own
// functions and chosen when the program runs, if the processor has it.
// Defining ATKRASTER_PORTABLE leaves only plain C++ (to test that code on x86).
#pragma once

#if defined(__SSE2__) && !defined(ATKRASTER_PORTABLE)
#define ATKRASTER_SSE2 1
#else
#define ATKRASTER_SSE2 0
#endif

#if ATKRASTER_SSE2 && (defined(__GNUC__) || defined(__clang__))
#define ATKRASTER_AVX2 1
#define ATKRASTER_TARGET_AVX2 __attribute__((target("avx2")))
// AVX-512 with byte permutes and compresses (VBMI, VBMI2) and bit-matrix
// products (GFNI), with BMI2's bit deposits: Ice Lake, Zen 4 and later.
#define ATKRASTER_TARGET_AVX512 \
  __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,gfni,bmi2")))
#define ATKRASTER_ALWAYS_INLINE inline __attribute__((always_inline))
inline bool cpu_has_avx2() {
  return __builtin_cpu_supports("avx2");
}
inline bool cpu_has_avx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("gfni") && __builtin_cpu_supports("bmi2");
}
#else
#define ATKRASTER_AVX2 0
#define ATKRASTER_ALWAYS_INLINE inline
inline bool cpu_has_avx2() {
  return false;
}
inline bool cpu_has_avx512() {
  return false;
}
#endif
