#!/usr/bin/env bash
# Pictures of the tool's windows for docs/screenshots/: the real executable, run on
# copies of the demo's simulated machine under a virtual X display, driven with
# xdotool and grabbed with ImageMagick's import. Nothing here touches real hardware
# or any display but the virtual one it starts.
#
# The tool ends other running copies of itself by name, so it runs here under
# another name, in a folder of its own (it keeps its settings beside itself).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/docs/screenshots
bash scripts/install-deps.sh --screenshots
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target zeq_tool zeqimage zeqio >/dev/null
mkdir -p "$out"

work=$(mktemp -d /tmp/zeq-shots-XXXXXX)
tool_name=742XRTORVELIN-shots
xvfb_pid=""
tool_pid=""
cleanup() {
  [[ -n "$tool_pid" ]] && kill "$tool_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
for n in $(seq 90 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
unset ZEQ_HEADLESS QT_QPA_PLATFORM WAYLAND_DISPLAY

build/bin/zeqimage build -o "$work/ZEQ742X_demo.rom" --oprom-version 1.07 \
  --firmware-size 0x20000 --fw-version 130115_00_02_07 --reg 1D42:2C >/dev/null

# setup NAME MACHINE-EDIT [KEY=VALUE ...]: a folder with the tool, the image, the demo
# settings (image chosen, KEY=VALUE lines replaced) and a copy of the demo machine,
# changed by MACHINE-EDIT (Python on its JSON as `m`; empty: unchanged).
setup() {
  local name=$1 machine_edit=$2; shift 2
  local dir=$work/$name
  mkdir -p "$dir"
  cp build/bin/742XRTORVELIN "$dir/$tool_name"
  cp build/bin/libzeqio.so "$dir/"
  cp -r demo/machine "$dir/machine"
  python3 - "$dir/machine/machine.json" "$machine_edit" <<'EOF'
import json, sys
path, edit = sys.argv[1], sys.argv[2]
machine = json.load(open(path))
if edit:
    exec(edit, {"m": machine})
json.dump(machine, open(path, "w"), indent=2)
EOF
  # The image beside the tool, where an automatic run looks for it.
  cp "$work/ZEQ742X_demo.rom" "$dir/"
  sed "s|^load_fw=.*|load_fw=$dir/ZEQ742X_demo.rom|" demo/742XRTORVELIN.ini > "$dir/742XRTORVELIN.ini"
  for kv in "$@"; do
    sed -i "s|^${kv%%=*}=.*|$kv|" "$dir/742XRTORVELIN.ini"
  done
  echo "$dir"
}

# start DIR [options]: runs the tool there and waits for its window.
start() {
  local dir=$1; shift
  (cd "$dir" && ZEQIO_SIM="$dir/machine" exec "./$tool_name" "$@" >/dev/null 2>&1) &
  tool_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$tool_pid" --name "742xRTORVELIN" | head -1)
}

stop() {
  kill "$tool_pid" 2>/dev/null || true
  wait "$tool_pid" 2>/dev/null || true
  tool_pid=""
}

shot() {  # shot WINDOW NAME
  import -window "$1" "$out/$2.png"
  echo "  $out/$2.png"
}

# Centres of the controls the script clicks, in pixels of the window at the default
# 9 point font (dialog units x 7/4, y 14/8).
# Clicks are spaced beyond the double-click time, so two clicks on one button stay two.
click() {  # click X Y
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 1
}
lock_button=(56 51)
start_button=(588 502)
save_ini_button=(47 460)

# Keys go through the X server's test extension to the window with the focus (the
# one just opened): sent to a window directly, a key whose press closes the window
# leaves its release undelivered, and the server then repeats the press.
type_keys() {
  xdotool type --delay 30 "$1"
}

login() {  # login PASSWORD [SHOT-NAME]
  click "${lock_button[@]}"
  local login_window
  login_window=$(timeout 10 xdotool search --sync --onlyvisible --name "^Login$" | head -1)
  type_keys "$1"
  [[ -n "${2:-}" ]] && shot "$login_window" "$2"
  xdotool key Return
  sleep 1
}

echo "== Production window"
dir=$(setup manual "")
start "$dir"
sleep 2  # the start-up scan lists the controllers
shot "$window" locked
login quilter login
shot "$window" level1
click "${lock_button[@]}"  # "Lock " locks at once
login marvos
shot "$window" level2
click "${start_button[@]}"
sleep 3
shot "$window" pass
stop

echo "== Save ini window"
dir=$(setup save-ini "")
start "$dir"
sleep 2
login quilter
click "${save_ini_button[@]}"
save_window=$(timeout 10 xdotool search --sync --onlyvisible --name "^Save ini$" | head -1)
sleep 1
shot "$save_window" save-ini
xdotool key Escape
stop

echo "== A controller that fails"
dir=$(setup fail 'm["controllers"][1]["flash"]["faults"] = {"ignore_program": True}')
start "$dir"
sleep 2
login quilter
click "${start_button[@]}"
sleep 4
shot "$window" fail
stop

echo "== Serial-number window"
dir=$(setup serial "" serialnumber_enable=1 BarCode_enable=1)
start "$dir"
sleep 2
login quilter
click "${start_button[@]}"
serial_window=$(timeout 10 xdotool search --sync --onlyvisible --name "^Serial Number Entering$" | head -1)
type_keys "1a2b3c"
shot "$serial_window" serial-number
stop

echo "== Auto mode"
dir=$(setup auto 'for c in m["controllers"]: c["flash"]["timing"] = "datasheet"')
start "$dir" /A
sleep 1.5
shot "$window" auto-running
stop

# A failing automatic run ends the program a few seconds after it failed: the last
# picture taken while the window was still up shows the end. Here no controller has
# the subsystem IDs the run is restricted to (/I).
dir=$(setup auto-fail "")
start "$dir" /A /I 1111/2222
for _ in $(seq 200); do  # at most a minute
  kill -0 "$tool_pid" 2>/dev/null || break
  import -window "$window" "$work/last.png" 2>/dev/null && cp "$work/last.png" "$out/auto-failed.png"
  sleep 0.3
done
stop
echo "  $out/auto-failed.png"

# A screen smaller than the window: 1024 x 768 at a scale factor of 2 leaves 512 x 384
# device-independent pixels. The window fits the screen and scrolls; after a run it
# shows the result and "Start". The picture is the whole screen.
echo "== A small screen at a scale factor of 2"
for n in $(seq 141 190); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { small_display=:$n; break; }
done
Xvfb "$small_display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
small_xvfb_pid=$!
trap 'cleanup; kill "$small_xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY=$small_display QT_SCALE_FACTOR=2
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
dir=$(setup small-screen "")
start "$dir"
sleep 2
# Screen pixels are twice the window's: the lock button of the unscrolled window.
click $((lock_button[0] * 2)) $((lock_button[1] * 2))
timeout 10 xdotool search --sync --onlyvisible --name "^Login$" >/dev/null
type_keys quilter
xdotool key Return
sleep 1
# The wheel scrolls to the bottom right, where "Start" is: buttons 5 (down) and 7 (right).
xdotool mousemove --window "$window" 300 300
xdotool click --repeat 20 --delay 50 5
xdotool click --repeat 20 --delay 50 7
sleep 0.5
# The canvas is 677 x 620, the view 512 x 384 less the scroll bars (16 wide): "Start"
# is then at its template place less the part of the canvas the view does not show.
bar=16
click $(( (start_button[0] - (677 - (512 - bar))) * 2 )) $(( (start_button[1] - (620 - (384 - bar))) * 2 ))
sleep 3
import -window root "$out/small-screen.png"
echo "  $out/small-screen.png"
stop
