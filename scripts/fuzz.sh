#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them.
#   scripts/fuzz.sh TARGET [SECONDS]     e.g. scripts/fuzz.sh fuzz_image_validate 600
# The corpus lives in fuzz-corpus/TARGET (not committed); findings land in the
# current directory as crash-* files.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1
seconds=${2:-60}
bash scripts/install-deps.sh --fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEQ_BUILD_FUZZERS=ON -DZEQ_BUILD_TESTS=OFF -DZEQ_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j 2 --target "$target"
# The committed seeds (fuzz/seeds/TARGET) are read, never written: new inputs go to
# the corpus folder.
mkdir -p "fuzz-corpus/$target"
seeds=()
[[ -d "fuzz/seeds/$target" ]] && seeds=("fuzz/seeds/$target")
"build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
  "fuzz-corpus/$target" "${seeds[@]}"
