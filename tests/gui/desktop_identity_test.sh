#!/usr/bin/env bash
# Starts the real window program and checks how the desktop knows its window: the window
# class (WM_CLASS "chazhao", "chazhao", which the menu entry's StartupWMClass names) and
# the icon for the taskbar and the window switcher (_NET_WM_ICON: the built-in images at
# 48 and 128 pixels, pixel for pixel those of the PNG files they were built from).
# Usage: desktop_identity_test.sh <chazhao binary> <folder of the icon PNG files>
set -euo pipefail
program=$(realpath "$1")
icons=$(realpath "$2")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "desktop identity: $*" >&2; exit 1; }

# shellcheck source=find_window.sh
source "$(dirname "$0")/find_window.sh"

# The first window with the title is the main window: the start-up dialog comes after it.
mkdir -p "$work/cwd" "$work/config/chazhao/drives" "$work/c"
ln -s "$work/c" "$work/config/chazhao/drives/c:"
(cd "$work/cwd" && XDG_CONFIG_HOME=$work/config exec "$program") &
pid=$!
window=$(find_window "文件查找") || fail "the main window did not show"

class=$(xprop -id "$window" WM_CLASS)
echo "desktop identity: $class"
[ "$class" = 'WM_CLASS(STRING) = "chazhao", "chazhao"' ] || fail "window class: $class"

# _NET_WM_ICON is a list of icons, each its width, its height, then one ARGB number per
# pixel, row by row.
xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON |
  sed 's/^[^=]*=//' | tr ',' '\n' | tr -d ' ' | grep . >"$work/icon" ||
  fail "the window has no _NET_WM_ICON"
# The same shape from a PNG file: its RGBA bytes as ARGB numbers.
expected() {
  local size=$1
  echo "$size"
  echo "$size"
  convert "$icons/chazhao-$size.png" -depth 8 rgba:- | od -An -v -tu1 -w4 |
    awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
}
{ expected 48; expected 128; } >"$work/expected"
[ "$(wc -l <"$work/expected")" -eq $((2 + 48 * 48 + 2 + 128 * 128)) ] ||
  fail "could not read the PNG files in $icons"
cmp -s "$work/icon" "$work/expected" ||
  fail "the window's icon is not the 48 and 128 pixel images ($(head -n 2 "$work/icon" | tr '\n' ' ')...)"
echo "desktop identity: icons of 48 and 128 pixels as in $icons"

xdotool windowclose "$window"
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
pid=""
echo "desktop identity: passed"
