#!/usr/bin/env bash
# The menu entry's launcher, copied where the package puts it, with a stand-in beside it for
# the window program that tells as which process it runs, where and with what arguments, and
# stand-ins on the PATH for logger and notify-send that keep what they were asked to say.
#   launcher_test.sh LAUNCHER
set -euo pipefail
launcher=$1

# A name that would run commands if the launcher ever let the shell read it as code.
# shellcheck disable=SC2016 # the name is meant to hold what a shell would run
scratch=$(mktemp -d "${TMPDIR:-/tmp}/launcher \$(touch x) 'q'.XXXXXX")
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/usr/libexec/chazhao" "$scratch/usr/bin" "$scratch/tools"
cp -- "$launcher" "$scratch/usr/libexec/chazhao/chazhao-launcher"
cat >"$scratch/usr/bin/chazhao" <<'EOF'
#!/bin/sh
{ echo "$$"; pwd -P; printf '%s\n' "$@"; } >"$STAND_IN_RECORDS/program"
EOF
cat >"$scratch/tools/logger" <<'EOF'
#!/bin/sh
printf '%s\n' "$@" >"$STAND_IN_RECORDS/${0##*/}"
EOF
cp "$scratch/tools/logger" "$scratch/tools/notify-send"
chmod +x "$scratch/usr/bin/chazhao" "$scratch/tools/logger" "$scratch/tools/notify-send"
echo "not a folder" >"$scratch/a file"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# As a user: root's override of permissions would let it write where a user cannot.
as_user=()
if [ "$(id -u)" = 0 ]; then
  without_override=-dac_override,-dac_read_search
  as_user=(setpriv --bounding-set "$without_override")
fi

# launch XDG_DATA_HOME XDG_RUNTIME_DIR [LANG]: runs the launcher from / with a home of the
# test's own and those (unset where empty); the stand-ins' records go to $records.
launch() {
  records=$(mktemp -d "$scratch/records.XXXXXX")
  # shellcheck disable=SC2016 # passed on as it is, never run
  local arguments=(--one 'two words' '$(touch x)')
  (cd / && exec "${as_user[@]}" env -i PATH="$scratch/tools:/usr/bin:/bin" HOME="$scratch/home" \
    TMPDIR="$scratch/tmp" STAND_IN_RECORDS="$records" ${1:+XDG_DATA_HOME="$1"} \
    ${2:+XDG_RUNTIME_DIR="$2"} ${3:+LANG="$3"} "$scratch/usr/libexec/chazhao/chazhao-launcher" \
    "${arguments[@]}") \
    2>"$records/errors" &
  local pid=$!
  wait "$pid" || fail "the launcher ended with status $?"
  [ -f "$records/program" ] || return 0
  # Exec'd in place: the window program is the process the menu started.
  [ "$(sed -n 1p "$records/program")" = "$pid" ] || fail "the program runs in a child of the launcher"
  [ "$(sed -n '3,$p' "$records/program")" = "$(printf '%s\n' "${arguments[@]}")" ] ||
    fail "the program was given: $(sed -n '3,$p' "$records/program")"
}

mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/runtime"
# Folders that can be entered but not written in, as a data folder left read-only.
mkdir -p "$scratch/read-only/chazhao" "$scratch/read-only runtime/chazhao"
chmod 555 "$scratch/read-only/chazhao" "$scratch/read-only runtime/chazhao"
cases=(
  # what | XDG_DATA_HOME | XDG_RUNTIME_DIR | the folder the program should run in | the reason
  "the data folder|$scratch/data|$scratch/runtime|$scratch/data/chazhao|"
  "the default data folder||$scratch/runtime|$scratch/home/.local/share/chazhao|"
  "a file as XDG_DATA_HOME|$scratch/a file|$scratch/runtime|$scratch/runtime/chazhao|Not a directory"
  "no runtime folder|$scratch/a file||$scratch/tmp/chazhao.*|Not a directory"
  "a file as runtime folder too|$scratch/a file|$scratch/a file|$scratch/tmp/chazhao.*|Not a directory"
  "a read-only data folder|$scratch/read-only|$scratch/runtime|$scratch/runtime/chazhao|Permission denied"
  "a read-only runtime folder too|$scratch/read-only|$scratch/read-only runtime|$scratch/tmp/chazhao.*|Permission denied"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what data_home runtime want reason <<<"$case"
  rm -rf "$scratch/tmp/"* "$scratch/runtime/"*
  launch "$data_home" "$runtime"
  if [ ! -f "$records/program" ]; then
    fail "$what: the program did not start: $(cat "$records/errors")"
    continue
  fi
  ran_in=$(sed -n 2p "$records/program")
  # shellcheck disable=SC2053 # $want may be a pattern
  [[ $ran_in == $want ]] || fail "$what: the program ran in '$ran_in', not '$want'"
  [ "$(stat -c %a "$ran_in")" = 700 ] || fail "$what: '$ran_in' is open to others"
  if [[ $want == "$data_home/chazhao" || -z $data_home ]]; then
    [ ! -e "$ran_in/why-this-folder.txt" ] || fail "$what: a note where all went well"
    [ ! -s "$records/errors" ] || fail "$what: the launcher said: $(cat "$records/errors")"
    [ ! -e "$records/logger" ] || fail "$what: the launcher logged: $(cat "$records/logger")"
    continue
  fi
  # Why, in every place it is told: the folder it could not use, the system's reason and
  # where the program runs instead.
  [ "$(sed -n '1,4p' "$records/logger" 2>/dev/null)" = $'-t\nchazhao\n-p\nuser.warning' ] ||
    fail "$what: logged as: $(cat "$records/logger" 2>/dev/null)"
  for _ in $(seq 300); do # notify-send is not waited for
    [ -s "$records/notify-send" ] && break
    sleep 0.1
  done
  for told in "$ran_in/why-this-folder.txt" "$records/logger" "$records/notify-send" \
    "$records/errors"; do
    text=$(cat "$told" 2>/dev/null) || true
    for part in "$data_home/chazhao" "$reason" "runs in $ran_in"; do
      [[ $text == *"$part"* ]] || fail "$what: ${told##*/} does not say '$part': $text"
    done
  done
done
if [ -e /x ] || [ -n "$(find "$scratch" -name x)" ]; then fail "the launcher ran a name as a command"; fi
# The test of writing leaves nothing behind.
if [ -n "$(find "$scratch" -name '.chazhao-write-test.*')" ]; then fail "a probe file was left"; fi

# In a Simplified Chinese locale the note is Chinese, in any other one English.
for locale in zh_CN.UTF-8 zh_CN zh_SG.GB18030 zh en_US.UTF-8 zh_TW.UTF-8; do
  rm -rf "${scratch:?}/runtime/"*
  launch "$scratch/a file" "$scratch/runtime" "$locale"
  note=$(cat "$scratch/runtime/chazhao/why-this-folder.txt" 2>/dev/null) || true
  case $locale in
    zh_TW* | en*)
      said=("文件查找 could not use its data folder $scratch/a file/chazhao (" "Not a directory)"
        "so it runs in $scratch/runtime/chazhao: its index and theme file there last only until you log out.")
      ;;
    *)
      said=("文件查找无法使用它的数据文件夹 $scratch/a file/chazhao（" "Not a directory），"
        "所以在 $scratch/runtime/chazhao 中运行：在那里建立的目录和主题文件只保留到注销为止。")
      ;;
  esac
  for part in "${said[@]}"; do
    [[ $note == *"$part"* ]] || fail "LANG=$locale: the note does not say '$part': $note"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures launcher check(s) failed"
  exit 1
fi
echo "the launcher started the program in the right folder in ${#cases[@]} cases"
