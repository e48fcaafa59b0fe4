#!/usr/bin/env bash
# Builds everything and runs every test: a plain build, then the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the threaded tests under
# ThreadSanitizer. Exits non-zero when any build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
run() {  # run DIR SANITIZER "CMAKE OPTIONS" [ctest args...]
  local dir=$1 san=$2 options=$3; shift 3
  # shellcheck disable=SC2086
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEQ_SANITIZE="$san" $options >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

echo "== plain build"
run build "" ""
echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run build-asan address "-DZEQ_BUILD_BENCH=OFF"
echo "== ThreadSanitizer (threaded tests)"
TSAN_OPTIONS=halt_on_error=1 run build-tsan thread "-DZEQ_BUILD_BENCH=OFF -DZEQ_THREADED_TESTS_ONLY=ON" -L threaded
