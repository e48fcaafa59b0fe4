#!/usr/bin/env bash
# Start-up table on a real X server: starts the tool many times as the only client of
# a fresh Xvfb (which resets whenever its last client leaves, as a desktop's server
# without -noreset does), with every core kept busy, and prints how the starts ended.
# Fails when any start aborts or ends with anything but /D's 0, or prints the
# toolkit's XDG_RUNTIME_DIR warning, or leaves a runtime directory behind.
#   scripts/startup-table.sh BUILD_DIR [STARTS]      (default 30 starts)
# Needs Xvfb (package xvfb); without it the script says so and exits 77 (skipped).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
starts=${2:-30}
command -v Xvfb >/dev/null || { echo "startup table: Xvfb not installed (package xvfb), skipped"; exit 77; }

tmp=$(mktemp -d /tmp/zeq-startup-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# Under its own name the tool would end other copies running on this machine.
tool="$tmp/742XRTORVELIN-startup"
cp "$build/bin/742XRTORVELIN" "$tool"
cp "$build/bin/libzeqio.so" "$tmp/"
cp -r "$src/demo/machine" "$tmp/machine"

# Xvfb picks a free display number itself and writes it to the descriptor.
Xvfb -displayfd 3 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
[[ -s $tmp/display ]] || { cat "$tmp/xvfb.log" >&2; echo "startup table: Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$tmp/display")"

# A busy machine: one spinning process per core while the table runs.
for _ in $(seq "$(nproc)"); do
  yes >/dev/null &
  pids+=($!)
done

declare -A ended
aborts=0 warnings=0
for i in $(seq "$starts"); do
  status=0
  env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ZEQ_HEADLESS \
    DISPLAY="$display" ZEQIO_SIM="$tmp/machine" TMPDIR="$tmp" \
    timeout 60 "$tool" /D >"$tmp/out" 2>"$tmp/err" || status=$?
  ended[$status]=$((${ended[$status]:-0} + 1))
  if ((status != 0)); then
    aborts=$((aborts + 1))
    echo "start $i ended with $status:" >&2
    cat "$tmp/err" >&2
  fi
  if grep -q "XDG_RUNTIME_DIR\|runtime directory" "$tmp/err"; then
    warnings=$((warnings + 1))
    cat "$tmp/err" >&2
  fi
done
left=$(find "$tmp" -maxdepth 1 -name "742XRTORVELIN-runtime-*" | wc -l)

echo "== start-up table: $starts starts of /D on $display (Xvfb, its only client), $(nproc) cores busy"
printf '%-12s %s\n' "exit status" "starts"
for s in $(printf '%s\n' "${!ended[@]}" | sort -n); do printf '%-12s %s\n' "$s" "${ended[$s]}"; done
echo "not 0 (aborts): $aborts; XDG_RUNTIME_DIR warnings: $warnings; runtime directories left: $left"
((aborts == 0 && warnings == 0 && left == 0))
