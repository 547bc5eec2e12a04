// Which processor families this build compiles kernels for, what each needs
// of the processor, and how a family's functions are compiled for it. The
// build stays portable: AVX2 and AVX-512 functions carry their own target and
// are chosen when the program runs, if the processor has what they need. The
// CMake option ATKRASTER_KERNELS sets ATKRASTER_KERNELS_LEVEL to cap the
// families: 0 plain C++ only, 1 SSE2, NEON or SIMD128, 2 AVX2, 3 AVX-512; unset means
// all.
#pragma once

#ifndef ATKRASTER_KERNELS_LEVEL
#define ATKRASTER_KERNELS_LEVEL 3
#endif

#if defined(__GNUC__) || defined(__clang__)
#define ATKRASTER_ALWAYS_INLINE inline __attribute__((always_inline))
#define ATKRASTER_NEVER_INLINE __attribute__((noinline))
#else
#define ATKRASTER_ALWAYS_INLINE inline
#define ATKRASTER_NEVER_INLINE
#endif

// What a family chosen at run time needs of the processor, stated once:
// X(glibc's name, the compiler's name) for each feature. The family's target
// string, its run-time check and the tests' cross-check are all made from it.
// AVX2 with BMI's bit scans and BMI2's shifts by any register, which every
// processor with AVX2 has too (x86-64-v3 takes them together).
#define ATKRASTER_AVX2_FEATURES(X) X(AVX2, "avx2") X(BMI1, "bmi") X(BMI2, "bmi2")
// Byte permutes and compresses (VBMI, VBMI2), bit-matrix products (GFNI),
// BMI's bit scans, BMI2's bit deposits and carry-less products: Ice Lake,
// Zen 4 and later.
// clang-format off
#define ATKRASTER_AVX512_FEATURES(X) \
  X(AVX512F, "avx512f")              \
  X(AVX512BW, "avx512bw")            \
  X(AVX512_VBMI, "avx512vbmi")       \
  X(AVX512_VBMI2, "avx512vbmi2")     \
  X(GFNI, "gfni")                    \
  X(BMI1, "bmi")                     \
  X(BMI2, "bmi2")                    \
  X(PCLMULQDQ, "pclmul")
// clang-format on

// "sse2,avx2": every family chosen at run time builds on SSE2.
#define ATKRASTER_COMMA_AND_NAME(glibc_name, name) "," name
#define ATKRASTER_TARGET_OF(FEATURES) "sse2" FEATURES(ATKRASTER_COMMA_AND_NAME)

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__)) && ATKRASTER_KERNELS_LEVEL >= 1
#define ATKRASTER_WITH_SSE2 1
#else
#define ATKRASTER_WITH_SSE2 0
#endif

#if ATKRASTER_WITH_SSE2 && ATKRASTER_KERNELS_LEVEL >= 2
#define ATKRASTER_WITH_AVX2 1
#define ATKRASTER_AVX2_TARGET ATKRASTER_TARGET_OF(ATKRASTER_AVX2_FEATURES)
#else
#define ATKRASTER_WITH_AVX2 0
#endif

// Its masks are 64-bit, so only on x86-64.
#if ATKRASTER_WITH_AVX2 && defined(__x86_64__) && ATKRASTER_KERNELS_LEVEL >= 3
#define ATKRASTER_WITH_AVX512 1
#define ATKRASTER_AVX512_TARGET ATKRASTER_TARGET_OF(ATKRASTER_AVX512_FEATURES)
#else
#define ATKRASTER_WITH_AVX512 0
#endif

// NEON is part of every aarch64.
#if defined(__aarch64__) && defined(__ARM_NEON) && ATKRASTER_KERNELS_LEVEL >= 1
#define ATKRASTER_WITH_NEON 1
#else
#define ATKRASTER_WITH_NEON 0
#endif

// SIMD128 where the WebAssembly build is compiled for it (-msimd128): the
// module is only loaded by a runtime that runs it.
#if defined(__wasm_simd128__) && ATKRASTER_KERNELS_LEVEL >= 1
#define ATKRASTER_WITH_SIMD128 1
#else
#define ATKRASTER_WITH_SIMD128 0
#endif

// Every function defined between these two is compiled for target T, as if
// the file had its own flags, while what was included before keeps the
// build's; a family's file wraps its generic code and vector layer in one.
#define ATKRASTER_STRINGIFY(x) #x
#if defined(__clang__)
#define ATKRASTER_TARGET_REGION(T) \
  _Pragma(                         \
      ATKRASTER_STRINGIFY(clang attribute push(__attribute__((target(T))), apply_to = function)))
#define ATKRASTER_END_TARGET_REGION _Pragma("clang attribute pop")
#else
#define ATKRASTER_TARGET_REGION(T) \
  _Pragma("GCC push_options") _Pragma(ATKRASTER_STRINGIFY(GCC target(T)))
#define ATKRASTER_END_TARGET_REGION _Pragma("GCC pop_options")
#endif
