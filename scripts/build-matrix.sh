#!/usr/bin/env bash
# Configures and builds every documented configuration with GCC and with Clang, with
# warnings as errors, each in its own folder under build-matrix/, and runs a quick
# check on each: the unit and simulated-machine tests where tests are built (not the
# process and package tests, which scripts/test.sh runs), --version of the tool otherwise.
#   scripts/build-matrix.sh [--compilers "gcc clang"] [--only NAME...] [--list]
# Exits non-zero when any configuration fails to configure, build or pass its check;
# the summary at the end names each configuration with its result.
set -euo pipefail
cd "$(dirname "$0")/.."

# name | build type | cmake options
configurations=(
  "debug|Debug|"
  "release|Release|"
  "relwithdebinfo|RelWithDebInfo|"
  "release-no-tests|Release|-DZEQ_BUILD_TESTS=OFF"
  "release-no-bench|Release|-DZEQ_BUILD_BENCH=OFF"
  "release-no-tests-no-bench|Release|-DZEQ_BUILD_TESTS=OFF -DZEQ_BUILD_BENCH=OFF"
)
compilers=(gcc clang)
only=()
while (($#)); do
  case $1 in
    --compilers) read -r -a compilers <<<"$2"; shift 2 ;;
    --only) only+=("$2"); shift 2 ;;
    --list) for c in "${configurations[@]}"; do echo "${c%%|*}"; done; exit 0 ;;
    *) echo "usage: $0 [--compilers \"gcc clang\"] [--only NAME...] [--list]" >&2; exit 2 ;;
  esac
done

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
jobs=$(nproc)
results=()
failed=0

for compiler in "${compilers[@]}"; do
  case $compiler in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
    *) echo "unknown compiler: $compiler" >&2; exit 2 ;;
  esac
  for c in "${configurations[@]}"; do
    IFS='|' read -r name type options <<<"$c"
    if ((${#only[@]})) && [[ " ${only[*]} " != *" $name "* ]]; then continue; fi
    dir=build-matrix/$compiler-$name
    echo "== $compiler $name ($type $options) in $dir"
    start=$SECONDS
    step=configure
    # shellcheck disable=SC2086
    if cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_C_COMPILER="$cc" \
         -DCMAKE_CXX_COMPILER="$cxx" -DZEQ_WARNINGS_AS_ERRORS=ON "${launcher[@]}" $options >/dev/null &&
       step=build && cmake --build "$dir" -j "$jobs" &&
       step=check && if [[ -f $dir/CTestTestfile.cmake ]]; then
         (cd "$dir" && ctest -j "$jobs" -LE "process|package" --output-on-failure >ctest.log 2>&1 ||
           { cat ctest.log; false; })
       else
         "$dir/bin/742XRTORVELIN" --version >/dev/null
       fi; then
      results+=("ok      $compiler $name ($((SECONDS - start)) s)")
    else
      results+=("FAILED  $compiler $name: $step")
      failed=1
    fi
  done
done

echo "== build matrix"
printf '%s\n' "${results[@]}"
exit "$failed"
