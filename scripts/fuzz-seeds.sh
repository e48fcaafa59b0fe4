#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build over its committed seeds, then fuzzes each for
# a few seconds:   scripts/fuzz-seeds.sh BUILD-DIR [SECONDS]
# A target without seeds fails, as does a crash or a failed check on any input. New
# inputs go to a scratch folder, never into fuzz/seeds; a finding is kept as
# BUILD-DIR/fuzz-findings/<target>/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-5}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
((${#targets[@]})) || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }
status=0
for bin in "${targets[@]}"; do
  name=$(basename "$bin")
  seeds=fuzz/seeds/$name
  if [[ ! -d $seeds ]] || [[ -z $(ls -A "$seeds") ]]; then
    echo "$name: no seeds in $seeds" >&2
    status=1
    continue
  fi
  findings=$build/fuzz-findings/$name
  mkdir -p "$scratch/$name" "$findings"
  if "$bin" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$findings/" \
       "$scratch/$name" "$seeds" >"$scratch/$name.log" 2>&1; then
    echo "$name: $(find "$seeds" -type f | wc -l) seeds and ${seconds} s of fuzzing, no finding"
  else
    tail -n 40 "$scratch/$name.log" >&2
    echo "$name: FAILED (input kept in $findings)" >&2
    status=1
  fi
done
exit "$status"
