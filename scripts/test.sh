#!/usr/bin/env bash
# Builds everything and runs every test: a plain build (its tests include building,
# unpacking and running the Debian package), then the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the threaded tests under
# ThreadSanitizer, then a Release build with clang and the tests off, as a user or a
# distribution builds it. Warnings are errors in every one of them. Exits non-zero
# when any build or test fails. (scripts/build-matrix.sh builds every configuration.)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
run() {  # run DIR SANITIZER "CMAKE OPTIONS" [ctest args...]
  local dir=$1 san=$2 options=$3; shift 3
  # shellcheck disable=SC2086
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEQ_SANITIZE="$san" -DZEQ_WARNINGS_AS_ERRORS=ON \
    $options >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

echo "== plain build"
run build "" ""
echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run build-asan address "-DZEQ_BUILD_BENCH=OFF"
echo "== ThreadSanitizer (threaded tests)"
TSAN_OPTIONS=halt_on_error=1 run build-tsan thread "-DZEQ_BUILD_BENCH=OFF -DZEQ_THREADED_TESTS_ONLY=ON" -L threaded
echo "== Release build with clang, tests off"
cmake -S . -B build-release-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZEQ_BUILD_TESTS=OFF -DZEQ_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-release-clang -j "$jobs"
build-release-clang/bin/742XRTORVELIN --version
