#!/usr/bin/env bash
# Checks that every C and C++ source of the repository is formatted as .clang-format
# says; names each file that is not. One formatter version (Debian 12's clang-format 14):
# another version formats some constructs differently. To format a file:
#   clang-format-14 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
command -v "$format" >/dev/null || format=clang-format
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 "$format" --dry-run -Werror
