#!/usr/bin/env bash
# Regenerates the committed seeds of fuzz_image_validate with the image tool's own
# builder:  fuzz/image/make_seeds.sh [path/to/zeqimage]
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=${1:-build/bin/zeqimage}
out=fuzz/seeds/fuzz_image_validate
mkdir -p "$out"
"$tool" build -o "$out/empty_header.rom" >/dev/null
"$tool" build -o "$out/oprom_only.rom" --reg 0001:07F0 --oprom-version 1.07 --oprom-size 0x40 >/dev/null
"$tool" build -o "$out/full.rom" --reg 1234:0100 --oprom-version 2.05 --oprom-size 0x40 \
  --fw-version 120921_00_00_01 --firmware-size 0x40 --extra-size 0x20 >/dev/null
