#!/usr/bin/env bash
# Runtime-folder table: the windowed tool started the way sudo and pkexec start it,
# with a display (a private Xvfb: the xcb platform, the one that autolaunches a
# session bus) and no XDG_RUNTIME_DIR nor DBUS_SESSION_BUS_ADDRESS, ended in every way
# a run ends: /D, /A, /T, the close box and SIGTERM. After each, nothing may be left:
# no 742XRTORVELIN-runtime-* folder in TMPDIR, and no session bus (dbus-launch or
# dbus-daemon with the run's environment) started for it. With dbus-x11 installed this is the
# case where libdbus would autolaunch a bus; the table says whether it is installed.
#   scripts/runtime-folder-table.sh BUILD_DIR
# Needs Xvfb (package xvfb); without it the script says so and exits 77 (skipped).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
command -v Xvfb >/dev/null || { echo "runtime-folder table: Xvfb not installed (package xvfb), skipped"; exit 77; }

tmp=$(mktemp -d /tmp/zeq-runtime-table-XXXXXX)
pids=()
# Bus processes started by this table's runs: they inherit the runs' TMPDIR.
bus_processes() {
  local p
  for p in $(pgrep -x dbus-launch || true) $(pgrep -x dbus-daemon || true); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "TMPDIR=$tmp/t" && echo "$p"
  done
  return 0
}
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  for p in $(bus_processes); do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# Under its own name the tool would end other copies running on this machine.
folder="$tmp/program"
mkdir -p "$folder" "$tmp/t"
tool="$folder/742XRTORVELIN-runtime-table"
cp "$build/bin/742XRTORVELIN" "$tool"
cp "$build/bin/libzeqio.so" "$src/demo/742XRTORVELIN.ini" "$folder/"
cp -r "$src/demo/machine" "$tmp/machine"
"$build/bin/zeqimage" build -o "$folder/ZEQ742X_table.rom" --oprom-version 1.07 \
  --firmware-size 0x20000 --fw-version 130115_00_02_08 >/dev/null

Xvfb -displayfd 3 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.1; done
[[ -s $tmp/display ]] || { cat "$tmp/xvfb.log" >&2; echo "runtime-folder table: Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$tmp/display")"

run_env=(env -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ZEQ_HEADLESS
  DISPLAY="$display" ZEQIO_SIM="$tmp/machine" TMPDIR="$tmp/t")
close_box=("$build/tests/close_box")

# end CASE: runs the tool and ends it that way; prints its exit status.
end() {
  local status=0 pid
  case $1 in
    /D | /A) (cd "$folder" && "${run_env[@]}" timeout 90 "$tool" "$1" </dev/null >"$tmp/out" 2>"$tmp/err") || status=$? ;;
    /T) (cd "$folder" && "${run_env[@]}" timeout 90 "$tool" /T XX >"$tmp/out" 2>"$tmp/err") || status=$? ;;
    close | SIGTERM)
      # A folder of its own, without the update settings the /A above used: the window
      # starts idle, waiting for its operator.
      rm -rf "$tmp/window" "$tmp/trace" && mkdir "$tmp/window" && cp "$tool" "$folder/libzeqio.so" "$tmp/window/"
      (cd "$tmp/window" && exec "${run_env[@]}" ZEQ_TRACE="$tmp/trace" "./${tool##*/}" </dev/null >"$tmp/out" 2>"$tmp/err") &
      pid=$!
      # The window shows while the start-up scan may still run, and the close box asks
      # a question while it does: wait until the scan's trace has been quiet for 2 s.
      DISPLAY=$display "${close_box[@]}" --wait-only "$pid" 60 >&2 || true
      local size=-1 quiet=0 now
      for _ in $(seq 600); do
        now=$(stat -c %s "$tmp/trace" 2>/dev/null || echo 0)
        if [[ $now == "$size" && $now != 0 ]]; then quiet=$((quiet + 1)); else quiet=0; fi
        size=$now
        ((quiet >= 20)) && break
        sleep 0.1
      done
      if [[ $1 == close ]]; then
        # On a loaded machine a close message sent once, right after the scan, now and
        # then never reaches the window (its close handler does not run; the tool sits
        # idle). An operator clicks again: so does the table, every 5 s.
        for _ in 1 2 3 4 5 6; do
          DISPLAY=$display "${close_box[@]}" "$pid" 10 >&2 || true
          for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
          kill -0 "$pid" 2>/dev/null || break
        done
      else
        kill -TERM "$pid"
      fi
      for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      if kill -0 "$pid" 2>/dev/null; then
        # Still there: what each of its threads waits in, and the end of its trace, so
        # that a row that fails says where the tool stood.
        echo "runtime-folder table: $1 did not end the tool; its threads (name, state, wait):" >&2
        for t in /proc/"$pid"/task/*; do
          echo "  $(cat "$t/comm" 2>/dev/null) $(awk '{print $3}' "$t/stat" 2>/dev/null) $(cat "$t/wchan" 2>/dev/null)" >&2
        done
        tail -n 5 "$tmp/trace" >&2 2>/dev/null || true
        kill -KILL "$pid"
      fi
      wait "$pid" || status=$?
      ;;
  esac
  echo "$status"
}

declare -A expected=([/D]=0 [/A]=0 [/T]=254 [close]=0 [SIGTERM]=143)
if command -v dbus-launch >/dev/null; then dbus_x11="installed (libdbus would autolaunch a bus)"; else dbus_x11="not installed"; fi
failures=0
echo "== runtime-folder table on $display (Xvfb), no XDG_RUNTIME_DIR, dbus-x11 $dbus_x11"
printf '%-8s %-7s %-9s %-13s %s\n' "end" "status" "expected" "folders left" "bus processes"
for c in /D /A /T close SIGTERM; do
  status=$(end "$c")
  left=$(find "$tmp/t" -mindepth 1 -maxdepth 1 | wc -l)
  bus=$(bus_processes | wc -l)
  printf '%-8s %-7s %-9s %-13s %s\n' "$c" "$status" "${expected[$c]}" "$left" "$bus"
  if [[ $status != "${expected[$c]}" || $left != 0 || $bus != 0 ]]; then
    failures=$((failures + 1))
    cat "$tmp/err" >&2
    find "$tmp/t" -mindepth 1 >&2
  fi
  rm -rf "${tmp:?}/t/"*
  for p in $(bus_processes); do kill "$p" 2>/dev/null || true; done
done
((failures == 0))
