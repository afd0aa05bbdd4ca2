#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, with a screen of the given size and,
# with --dpi, that many pixels per inch, and with --openbox under the openbox window
# manager; ends both afterwards.
# Usage: own_display.sh <width>x<height> [--dpi <n>] [--openbox] -- <command> [args...]
set -euo pipefail
size=$1
shift
window_manager=""
dpi=()
if [ "$1" = "--dpi" ]; then
  dpi=(-dpi "$2")
  shift 2
fi
if [ "$1" = "--openbox" ]; then
  window_manager=openbox
  shift
fi
[ "$1" = "--" ] && shift

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 "${size}x24" "${dpi[@]}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "own_display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
# Taking connections once a client can read the root window: on a loaded machine that came
# after the display's number, and a window manager started before it gave up at once.
for _ in $(seq 100); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.1
done

if [ -n "$window_manager" ]; then
  # Ready once it announces itself on the root window; started again if it ended first.
  for _ in 1 2 3; do
    HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill "$wm_pid" 2>/dev/null || true
    wm_pid=""
  done
  [ -n "$wm_pid" ] ||
    { echo "own_display: openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }
fi

status=0
"$@" || status=$?
exit "$status"
