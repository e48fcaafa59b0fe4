#!/usr/bin/env bash
# Builds the tool and runs an automatic update on the demo simulated machine: four
# controllers with different flash parts (demo/machine), an image made by zeqimage,
# and a settings file with the update and the result log switched on. zeqscan lists
# the controllers first; after the update /D shows the versions now in the flash.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zeq_tool zeqimage zeqscan zeqio

# The tool keeps its settings, image and log beside itself, as it would on a
# production PC: the demo gets a folder of its own in the build tree (made afresh
# each time, left for a look afterwards; nothing goes to /tmp).
work="$PWD/build/demo"
bin="$PWD/build/bin"
rm -rf "$work"
mkdir -p "$work"
cp build/bin/742XRTORVELIN build/bin/libzeqio.so demo/742XRTORVELIN.ini "$work/"
cp -r demo/machine "$work/machine"
build/bin/zeqimage build -o "$work/ZEQ742X_demo.rom" --oprom-version 1.07 \
  --firmware-size 0x20000 --fw-version 130115_00_02_07 --reg 1D42:2C >/dev/null
export ZEQIO_SIM="$work/machine"
cd "$work"

echo "== Demo folder: $work (simulated machine in machine/)"
echo "== zeqscan: the controllers found"
"$bin/zeqscan"
echo "== Before: 742XRTORVELIN /D"
./742XRTORVELIN /D 2>/dev/null
echo "== 742XRTORVELIN /A  (automatic update of every controller; narration on stderr)"
status=0
./742XRTORVELIN /A || status=$?
echo "== /A ended with exit status $status"
echo "== After: 742XRTORVELIN /D"
./742XRTORVELIN /D 2>/dev/null
echo "== Result log $(ls ./*.log)"
cat ./*.log
echo
exit "$status"
