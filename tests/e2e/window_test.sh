#!/bin/bash
# The Linux build in a real X window, driven as a user would: under a private Xvfb, run the
# program, look at the screen, press Escape / close the window / hide and show it.
#
#   window_test.sh PROGRAM [XCLOSE] [SCENE_DIR]
#
# PROGRAM is the built viewer, XCLOSE our WM_DELETE_WINDOW helper, SCENE_DIR the folder the
# program runs in (its models); without one it runs in an empty folder and draws no models.
# WINDOW_NAME (default Tessarok) is the title to look for, so the host probe can stand in.
# With TESSAROK_DEVICE set, the program must name that device, and only the parts that concern
# a device run (Escape, close, hidden and shown again: a lost device and its reset).
# Exit 77 when something needed is missing (ctest reports the test as skipped).
set -u

PROGRAM=${1:-}
XCLOSE=${2:-}
SCENE=${3:-}
WINDOW_NAME=${WINDOW_NAME:-Tessarok}

skip() { echo "SKIP: $*"; exit 77; }
fail() {
  echo "FAIL: $*"
  for log in "$WORK"/run*.log; do
    [ -s "$log" ] && { echo "--- $log"; tail -n 30 "$log"; }
  done
  exit 1
}

[ -n "$PROGRAM" ] && [ -x "$PROGRAM" ] || skip "the program is not built (${PROGRAM:-no path given})"
# The program runs in another folder: absolute paths.
PROGRAM=$(cd "$(dirname "$PROGRAM")" && pwd)/$(basename "$PROGRAM")
[ -n "$XCLOSE" ] && [ -x "$XCLOSE" ] && XCLOSE=$(cd "$(dirname "$XCLOSE")" && pwd)/$(basename "$XCLOSE")
for tool in Xvfb xdotool xwininfo import convert compare timeout; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/window_test.XXXXXX")
XVFB_PID=
PROGRAM_PID=
cleanup() {
  # timeout leads a process group of its own: take the program with it.
  [ -n "$PROGRAM_PID" ] && { kill -9 -- "-$PROGRAM_PID" 2>/dev/null || kill -9 "$PROGRAM_PID" 2>/dev/null; }
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

if [ -n "$SCENE" ]; then
  [ -d "$SCENE" ] || fail "no scene folder $SCENE"
  RUN_DIR=$SCENE
else
  RUN_DIR=$WORK/empty
  mkdir -p "$RUN_DIR"
fi

# A display of our own: -displayfd picks a free number, so parallel runs do not collide;
# -noreset keeps the server (and the pointer) as it is when one run's program leaves.
timeout -k 5 600 Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 \
  3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 100); do
  grep -q '[0-9]' "$WORK/display" 2>/dev/null && break
  sleep 0.1
done
grep -q '[0-9]' "$WORK/display" || { cat "$WORK/xvfb.log"; skip "Xvfb did not start"; }
export DISPLAY=:$(tr -dc '0-9' <"$WORK/display")
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# In a sanitizer build: what the system's display libraries keep until exit is not our leak.
printf 'leak:%s\n' libdbus-1.so libSDL2 libX11.so libxcb libfontconfig libXi.so libXext.so \
  libXcursor.so libXrandr.so >"$WORK/lsan.supp"
export LSAN_OPTIONS="suppressions=$WORK/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

X() { timeout -k 2 10 "$@"; }

# start_program NAME: runs the program in RUN_DIR in the background; the host keeps the number
# of frames presented in $FRAMES.
FRAMES=$WORK/frames
start_program() {
  rm -f "$FRAMES"
  (cd "$RUN_DIR" && TESSAROK_HOST_FRAMES=$FRAMES exec timeout -k 5 60 "$PROGRAM") >"$WORK/run-$1.log" 2>&1 &
  PROGRAM_PID=$!
}

frames() { local n; n=$(tr -dc '0-9' <"$FRAMES" 2>/dev/null); echo "${n:-0}"; }

# wait_frames N: waits until N more frames have been presented (10 s at most), so whatever was
# sent before has been drawn.
wait_frames() {
  local until=$(($(frames) + $1))
  for _ in $(seq 100); do
    running || fail "the program ended while drawing"
    [ "$(frames)" -ge "$until" ] && return 0
    sleep 0.1
  done
  fail "fewer than $1 frames in 10 s (at $(frames))"
}

running() { kill -0 "$PROGRAM_PID" 2>/dev/null; }

# wait_window: sets WID to the program's mapped window, or fails.
wait_window() {
  WID=
  for _ in $(seq 150); do
    running || fail "the program ended before showing its window"
    for id in $(X xdotool search --name "^$WINDOW_NAME\$" 2>/dev/null); do
      if X xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        WID=$id
        return 0
      fi
    done
    sleep 0.1
  done
  fail "no $WINDOW_NAME window appeared"
}

# wait_exit SECONDS: the program's exit code in CODE, or fails when it keeps running.
wait_exit() {
  for _ in $(seq $(($1 * 10))); do
    running || break
    sleep 0.1
  done
  running && fail "the program did not end within $1 s"
  wait "$PROGRAM_PID"
  CODE=$?
  PROGRAM_PID=
}

# The background 0x6464C8 as a 16-bit back buffer shows it: 5:6:5, widened again (on both
# devices: llvmpipe's blit widens by rounding too).
BACKGROUND='(99,101,197)'
DEVICE=${TESSAROK_DEVICE:-}
[ -n "$DEVICE" ] && export TESSAROK_HOST_STATS=1

# wait_picture NAME: waits for a screenshot that is not all black and shows the background.
wait_picture() {
  local shot=$WORK/$1.png
  for _ in $(seq 50); do
    running || fail "the program ended while drawing"
    if X import -window root "$shot" 2>/dev/null; then
      local brightest
      brightest=$(X convert "$shot" -format '%[fx:maxima]' info: 2>/dev/null)
      if [ -n "$brightest" ] && [ "$brightest" != "0" ] &&
        X convert "$shot" -format %c histogram:info:- 2>/dev/null | grep -q "$BACKGROUND"; then
        return 0
      fi
    fi
    sleep 0.2
  done
  fail "the screen never showed the background colour $BACKGROUND ($shot)"
}

# 1. Escape ends the program with exit code 0.
start_program escape
wait_window
wait_picture escape
if [ -n "$DEVICE" ] && [ -n "$SCENE" ] && [ -d "$SCENE" ]; then
  # Upright: the sky at the top, the landscape at the bottom (a device that flips shows both).
  pixel() { X convert "$WORK/escape.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null | tr -d ' '; }
  [ "$(pixel 640 5)" = "srgb$BACKGROUND" ] || fail "the top of the $DEVICE device's picture is not the sky: $(pixel 640 5)"
  [ "$(pixel 640 1018)" != "srgb$BACKGROUND" ] || fail "the bottom of the $DEVICE device's picture is the sky"
fi
X xdotool key Escape || fail "xdotool key failed"
wait_exit 10
[ "$CODE" = 0 ] || fail "Escape: exit code $CODE"
if [ -n "$DEVICE" ]; then
  grep -q "d3d9: device $DEVICE" "$WORK/run-escape.log" || fail "the program did not draw on the $DEVICE device"
fi
echo "ok: Escape ends the program"

# 2. The window manager's close (WM_DELETE_WINDOW) ends it too.
if [ -n "$XCLOSE" ] && [ -x "$XCLOSE" ]; then
  start_program close
  wait_window
  wait_picture close
  X "$XCLOSE" "$WID" || fail "xclose failed"
  wait_exit 10
  [ "$CODE" = 0 ] || fail "close: exit code $CODE"
  echo "ok: a close request ends the program"
else
  echo "skipped: no xclose helper"
fi

# 3. Hidden and shown again (the device is lost, then reset): it keeps running and drawing.
start_program hide
wait_window
wait_picture hide-before
X xdotool windowunmap "$WID" || fail "xdotool windowunmap failed"
for _ in $(seq 50); do
  X xwininfo -id "$WID" 2>/dev/null | grep -q 'Map State: IsUnMapped' && break
  sleep 0.1
done
X xwininfo -id "$WID" 2>/dev/null | grep -q 'Map State: IsUnMapped' || fail "the window did not hide"
# Hidden, the device is lost: the loop goes on without presenting. Give it time to notice.
sleep 1
running || fail "the program ended when its window was hidden"
X xdotool windowmap "$WID" || fail "xdotool windowmap failed"
X xdotool windowfocus "$WID" || fail "xdotool windowfocus failed"
# Back, the device is reset and frames are presented again.
wait_frames 5
wait_picture hide-after
X xdotool key Escape || fail "xdotool key failed"
wait_exit 10
[ "$CODE" = 0 ] || fail "hide/show: exit code $CODE"
echo "ok: hidden and shown again, then Escape"

[ -n "$DEVICE" ] && exit 0

# 4. SIGTERM asks the program to end, as a session logout would: it closes its window, exit 0.
start_program term
wait_window
wait_picture term
kill -TERM "$PROGRAM_PID"
wait_exit 10
[ "$CODE" = 0 ] || fail "SIGTERM: exit code $CODE"
echo "ok: SIGTERM ends the program"

# 6. The mouse: horizontal motion turns the camera round the scene; vertical motion, the wheel and
# the buttons change nothing. Needs the scene, or there is nothing to see turn.
if [ -n "$SCENE" ]; then
  shot() { X import -window root "$WORK/$1.png" || fail "import failed"; }
  # differ A B: the number of pixels that differ between two screenshots.
  differ() {
    local n
    n=$(X compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 >/dev/null)
    echo "${n%% *}"
  }
  start_program mouse
  wait_window
  wait_picture mouse
  wait_frames 3
  shot still1
  wait_frames 5
  shot still2
  [ "$(differ still1 still2)" = 0 ] || fail "the picture changes without input"
  X xdotool mousemove_relative -- 0 150 || fail "xdotool mousemove_relative failed"
  X xdotool click 4 click 5 click 1 click 3 || fail "xdotool click failed"
  wait_frames 5
  shot vertical
  [ "$(differ still1 vertical)" = 0 ] || fail "vertical motion, the wheel or a button changed the view"
  X xdotool mousemove_relative -- 300 0 || fail "xdotool mousemove_relative failed"
  # The turn shows within a few frames; wait for the changed picture, with a deadline.
  for _ in $(seq 50); do
    wait_frames 2
    shot turned
    [ "$(differ still1 turned)" != 0 ] && break
  done
  [ "$(differ still1 turned)" != 0 ] || fail "horizontal motion did not turn the camera"
  X xdotool key Escape || fail "xdotool key failed"
  wait_exit 10
  [ "$CODE" = 0 ] || fail "mouse: exit code $CODE"
  echo "ok: the mouse turns the camera left and right, and nothing else moves it"
fi

# 5. Without a display it says so and fails instead of running unseen.
(cd "$RUN_DIR" && env -u DISPLAY timeout -k 5 20 "$PROGRAM") >"$WORK/run-nodisplay.log" 2>&1
CODE=$?
[ "$CODE" != 0 ] && [ "$CODE" != 124 ] && [ "$CODE" != 137 ] ||
  fail "without a display: exit code $CODE"
grep -q "no display" "$WORK/run-nodisplay.log" || fail "without a display: no message"
echo "ok: no display is a clear failure"
exit 0
