#!/bin/sh
# Prints llvm-mca's estimate of the cycles one 64-byte block's fixed encoding
# work takes, for each family on the processor models it runs on (see
# bench/block_cycles.cc). llvm-mca reads straight-line code: clang -O3
# unrolls the block's loops, and a block with a branch left is refused. Run from the project's root; needs
# clang, llvm-mca and, for NEON, the aarch64 C library headers
# (libc6-dev-arm64-cross).
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# family | file | compiler flags | llvm-mca's triple | processor models
while IFS='|' read -r family file flags triple models; do
  clang++ -std=c++20 -O3 -I. -S -o "$work/$family.s" $flags \
    -DFAMILY_FILE="\"kernels/$file\"" -DFAMILY="${family}_family" \
    -DFAMILY_IS_AVX512="$([ "$family" = avx512 ] && echo 1 || echo 0)" bench/block_cycles.cc
  awk '/LLVM-MCA-BEGIN/ { on = 1; next } /LLVM-MCA-END/ { on = 0 } on' "$work/$family.s" |
    grep -vE '^[[:space:]]*(//|#|\.)' > "$work/$family-block.s"
  if grep -qE '^[[:space:]]*(j[a-z]+|b|b\.[a-z]+|cbn?z|tbn?z)[[:space:]]' "$work/$family-block.s"; then
    echo "block_cycles: $family's block has a branch left; its cycles would be wrong" >&2
    exit 1
  fi
  for model in $(echo "$models" | tr , ' '); do
    llvm-mca -mtriple="$triple" -mcpu="$model" -iterations=100 "$work/$family-block.s" |
      awk -v family="$family" -v model="$model" '
        /^Instructions:/ { instructions = $2 / 100 }
        /^Total Cycles:/ { cycles = $3 / 100 }
        END { printf "%-8s %-15s %5d instructions %7.1f cycles a block\n", family, model, instructions, cycles }'
  done
done <<'FAMILIES'
neon|neon/neon.cc|--target=aarch64-linux-gnu -isystem /usr/aarch64-linux-gnu/include|aarch64|neoverse-n1,apple-m1
sse2|sse2/sse2.cc|-msse2|x86_64|haswell,skylake,znver3
avx2|avx2/avx2.cc|-mavx2 -mbmi -mbmi2|x86_64|haswell,skylake,znver3
avx512|avx512/avx512.cc|-march=icelake-server|x86_64|icelake-server
FAMILIES
