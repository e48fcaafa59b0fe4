#!/usr/bin/env bash
# Checks the sources' format (scripts/check-format.sh), then builds everything and
# runs every test, in four stages:
#   1. a plain GCC build and all its tests (they include building, unpacking and
#      running the Debian package);
#   2. a Clang build under AddressSanitizer + UndefinedBehaviorSanitizer and the same
#      tests (so Clang's warnings and checks see the tests too);
#   3. the threaded tests under ThreadSanitizer: only their programs and what they
#      link are built, without Qt;
#   4. every libFuzzer target (Clang, only the fuzz targets and what they link) over
#      its seeds in fuzz/seeds/<target> and then a few seconds of fuzzing, so that a
#      harness that fails on its own seeds cannot go unnoticed.
# Warnings are errors in every one of them. The process tests mostly wait on the tool,
# so they run with more jobs than there are cores. With ccache on the PATH, compiles
# go through it; its cache stays outside the clone, so every clone on this machine
# reuses it. Prints each stage's time and the total; exits non-zero when any build or
# test fails. (scripts/build-matrix.sh builds every configuration, the Release builds
# with the tests off among them.)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

jobs=$(nproc)
process_jobs=$((jobs * 3))

# Stage times, printed at the end even when a stage fails; then the stages a failure
# kept from running are named, so that a red run never reads as a shorter green one.
all_stages=("dependencies" "format check" "plain build (GCC)" "plain tests"
  "AddressSanitizer + UndefinedBehaviorSanitizer build (Clang)" "AddressSanitizer + UndefinedBehaviorSanitizer tests"
  "ThreadSanitizer build (threaded tests, no Qt)" "ThreadSanitizer tests"
  "fuzz build (Clang, fuzz targets only)" "fuzzers over their seeds")
stage_names=() stage_seconds=() stage="" stage_start=$SECONDS failed=""
minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
begin() {  # begin NAME: ends the running stage and starts the next one
  if [[ -n $stage ]]; then stage_names+=("$stage") stage_seconds+=($((SECONDS - stage_start))); fi
  stage=$1 stage_start=$SECONDS
  [[ -n $stage ]] && echo "== $stage"
  return 0
}
report() {
  local status=$? i
  if [[ -n $stage && $status -ne 0 ]]; then failed=$stage stage="$stage (FAILED)"; fi
  begin ""
  echo "== stage times"
  for i in "${!stage_names[@]}"; do printf '%12s  %s\n' "$(minutes "${stage_seconds[$i]}")" "${stage_names[$i]}"; done
  printf '%12s  total\n' "$(minutes "$SECONDS")"
  if [[ -n $failed ]]; then
    local after=0 s not_run=()
    for s in "${all_stages[@]}"; do
      ((after)) && not_run+=("$s")
      [[ $s == "$failed" ]] && after=1
    done
    echo "== failed: $failed; stages not run: ${#not_run[@]}"
    for s in "${not_run[@]}"; do echo "   not run: $s"; done
  fi
  exit "$status"
}
trap report EXIT

begin "dependencies"
bash scripts/install-deps.sh --fuzz

# ccache keeps its cache where it was told (CCACHE_DIR) or in its own default under
# the home folder, never in the clone. Paths are hashed relative to the clone and
# without the working folder, so two clones of the same tree share their hits.
launcher=()
if command -v ccache >/dev/null && cache=$(ccache --get-config cache_dir 2>/dev/null) &&
   mkdir -p "$cache" 2>/dev/null && [[ -w $cache ]]; then
  # Depend mode takes the included files from the compiler's own dependency list
  # instead of running the preprocessor once more on every miss: a cold cache costs
  # about one compile per file, not one and a bit.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true CCACHE_DEPEND=true
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  echo "ccache: $cache"
fi

# The builds are most of the run's time. The test programs are built in batches
# (unity builds) at -O1 with line tables only (-g1), in every stage: compiled one by one
# at -O2 with full debug information they cost about three times as much, and buy a
# test nothing. The plain stage builds the program itself as it ships (-O2 -g); the
# sanitizer stages build everything at -O1 with line tables, as the sanitizers advise,
# which keeps file and line in their reports.
test_options=(-DZEQ_UNITY_TESTS=ON -DZEQ_TEST_COMPILE_OPTIONS="-O1;-g1")
sanitizer_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
configure() {  # configure DIR CMAKE-OPTIONS...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEQ_WARNINGS_AS_ERRORS=ON \
    "${launcher[@]}" "${test_options[@]}" "$@" >/dev/null
}
run_tests() {  # run_tests DIR [CTEST-ARGS...]: the process tests apart, with more jobs
  local dir=$1; shift
  (cd "$dir" && ctest --output-on-failure -j "$jobs" -LE process "$@")
  (cd "$dir" && ctest --output-on-failure -j "$process_jobs" -L process "$@" --no-tests=ignore)
}

begin "format check"
bash scripts/check-format.sh

begin "plain build (GCC)"
configure build -DZEQ_SANITIZE=
cmake --build build -j "$jobs"
begin "plain tests"
run_tests build

begin "AddressSanitizer + UndefinedBehaviorSanitizer build (Clang)"
configure build-asan -DZEQ_SANITIZE=address -DZEQ_BUILD_BENCH=OFF "${sanitizer_flags[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-asan -j "$jobs"
begin "AddressSanitizer + UndefinedBehaviorSanitizer tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan

begin "ThreadSanitizer build (threaded tests, no Qt)"
configure build-tsan -DZEQ_SANITIZE=thread -DZEQ_THREADED_TESTS_ONLY=ON -DZEQ_BUILD_BENCH=OFF -DZEQ_WITH_QT=OFF \
  "${sanitizer_flags[@]}"
cmake --build build-tsan -j "$jobs" --target threaded_tests
begin "ThreadSanitizer tests"
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" -L threaded)

begin "fuzz build (Clang, fuzz targets only)"
configure build-fuzz -DZEQ_SANITIZE= -DZEQ_BUILD_FUZZERS=ON -DZEQ_BUILD_TESTS=OFF -DZEQ_BUILD_BENCH=OFF \
  -DZEQ_WITH_QT=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "$jobs" --target fuzzers
begin "fuzzers over their seeds"
bash scripts/fuzz-seeds.sh build-fuzz 5
