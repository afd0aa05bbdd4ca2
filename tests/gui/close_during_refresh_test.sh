#!/usr/bin/env bash
# Starts the real program on a drive whose tree takes seconds to walk (a folder whose listing
# the preloaded library makes take seconds), starts a refresh from the keyboard, closes the window with the
# window manager's Alt+F4 a second later and checks that the program ended within half a
# second, that the former index is as it was and that nothing else is left in the working
# directory. Run under a window manager (own_display.sh --openbox).
# Usage: close_during_refresh_test.sh <chazhao binary> <slow listing library>
set -euo pipefail
program=$(realpath "$1")
slow_listing=$(realpath "$2")

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "close_during_refresh: $*" >&2; exit 1; }

# shellcheck source=find_window.sh
source "$(dirname "$0")/find_window.sh"

# C: holds a folder as on a disk that hardly answers: each read of it takes 3 s, and a walker
# inside one cannot stop before it returns. Only ending the program ends the wait.
mkdir -p "$work/config/chazhao/drives" "$work/cwd" "$work/c/stuck_walk"
ln -s "$work/c" "$work/config/chazhao/drives/c:"
cd "$work/cwd"
# The former index: one of no drives.
printf '\x80\x04\x5d\x94\x2e' >盘目录.pkl
former=$(od -An -tx1 盘目录.pkl)

# A sanitizer build would first look for leaks on its way out, and wants its runtime first.
ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0:verify_asan_link_order=0 \
  LD_PRELOAD=$slow_listing XDG_CONFIG_HOME=$work/config "$program" &
pid=$!

window=$(find_window "文件查找") || fail "the main window did not show"
# The start-up report's dialog (the index of no drives): Return until it has gone.
dialog=$(find_window "文件查找" "$window") || fail "the first dialog did not show"
for _ in $(seq 50); do
  xdotool key Return
  sleep 0.2
  xwininfo -id "$dialog" >/dev/null 2>&1 || break
done
xwininfo -id "$dialog" >/dev/null 2>&1 && fail "Return did not dismiss the dialog"
sleep 0.3

# From the window itself: Tab to the theme box, to C:/ (ticked with the space bar), to
# 刷新目录 (pressed with it).
xdotool key Tab Tab space Tab space
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended before it was closed"
[ "$(xdotool getwindowname "$(xdotool getwindowfocus)")" = "文件查找" ] ||
  fail "the main window does not have the focus"
xwininfo -id "$window" >/dev/null 2>&1 || fail "the window went by itself"

start=$(date +%s%N)
xdotool key alt+F4
ended=""
for _ in $(seq 500); do
  if ! kill -0 "$pid" 2>/dev/null; then
    ended=$(date +%s%N)
    break
  fi
  sleep 0.01
done
[ -n "$ended" ] || fail "the program did not end within 5 s of the close"
status=0
wait "$pid" || status=$?
pid=""
took_ms=$(((ended - start) / 1000000))
echo "close_during_refresh: the program ended $took_ms ms after Alt+F4, status $status"
[ "$status" = 0 ] || fail "the program ended with status $status"
[ "$took_ms" -le 500 ] || fail "the program took $took_ms ms to end"
[ "$(od -An -tx1 盘目录.pkl)" = "$former" ] || fail "the former index was replaced"
left=$(ls -A)
[ "$left" = "盘目录.pkl" ] || fail "left in the working directory: $left"
echo "close_during_refresh: passed"
