#!/usr/bin/env bash
# Builds the tool and runs it on the demo simulated machine (demo/machine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

# Work on a copy, so the demo can be run again from the same starting point.
work=$(mktemp -d /tmp/zeq-demo-XXXXXX)
cp -r demo/machine/. "$work/"
echo "Simulated machine: $work"
export ZEQIO_SIM=$work
build/bin/zeqscan
