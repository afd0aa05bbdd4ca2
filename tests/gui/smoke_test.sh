#!/usr/bin/env bash
# Starts the real window program in an empty working directory, answers its first dialog
# (no index yet), takes a screenshot, checks that it shows something, closes the window and
# checks that the program ended.
# Usage: smoke_test.sh <chazhao binary> <screenshot.png>
set -euo pipefail
program=$(realpath "$1")
screenshot=$(realpath -m "$2")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$@"
fi

work=$(mktemp -d)
config=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  rm -rf "$work" "$config"
}
trap cleanup EXIT

fail() { echo "smoke: $*" >&2; exit 1; }

# shellcheck source=find_window.sh
source "$(dirname "$0")/find_window.sh"

# The drive map points at an empty folder: C: only, standing for it.
mkdir -p "$config/chazhao/drives" "$work/c"
ln -s "$work/c" "$config/chazhao/drives/c:"
mkdir "$work/cwd"
cd "$work/cwd"
XDG_CONFIG_HOME=$config "$program" &
pid=$!

window=$(find_window "文件查找") || fail "the main window did not show"
# The start-up report's dialog: no index in this folder. It bears the program's title too
# and holds the keyboard focus.
dialog=$(find_window "文件查找" "$window") || fail "the first dialog did not show"
# The dialog takes the focus just after it shows: press Return until it has gone.
for _ in $(seq 50); do
  xdotool key Return
  sleep 0.2
  xwininfo -id "$dialog" >/dev/null 2>&1 || break
done
xwininfo -id "$dialog" >/dev/null 2>&1 && fail "Return did not dismiss the dialog"

sleep 0.5
import -window "$window" "$screenshot"
colours=$(identify -format '%k' "$screenshot")
echo "smoke: screenshot $screenshot with $colours colours"
[ "$colours" -ge 8 ] || fail "the screenshot is nearly blank"

xdotool windowclose "$window"
# A sanitizer build checks for leaks on its way out, which takes a while on a busy machine.
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end when its window closed"
wait "$pid" || fail "the program ended with status $?"
pid=""
echo "smoke: passed"
