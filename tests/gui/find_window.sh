# Sourced by the window test scripts.

# Waits up to 10 s for a shown window whose title is exactly $1, other than window $2 (if
# given); prints its id. (xdotool's own search by name does not match titles outside
# Latin-1, so titles are compared here.)
find_window() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --name '.' 2>/dev/null || true); do
      [ "$id" = "${2:-}" ] && continue
      if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] &&
        xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}
