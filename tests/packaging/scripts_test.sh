#!/usr/bin/env bash
# The developer scripts, where they can be checked without building anything:
#   - git ignores the files the programs write in the folder they run in, with the names
#     read from the sources that write them;
#   - scripts/package --help and scripts/build-windows --help tell every option they take;
#   - scripts/bench builds only the sizes its variables ask for (scripts/bench plan), and its
#     --help prints the help and does nothing else;
#   - the phases of scripts/test: each runs after a failure, one that needs a failed phase is
#     skipped, and the table at the end tells each with its result.
#   scripts_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
cd "$source_dir"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The name a constant of the sources holds, e.g. "盘目录.pkl".
constant() {  # file, constant's name
  sed -n "s/.*$2 = \"\\([^\"]*\\)\".*/\\1/p" "$1" | head -n 1
}
index=$(constant src/index/index_file.h index_file_name)
theme=$(constant src/app/theme_file.cpp theme_file_name)
prefix=$(constant src/platform/file_io.h temporary_file_prefix)
for name in "$index" "$theme" "$prefix"; do [ -n "$name" ] || fail "a file name was not found in the sources"; done
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  for path in "$index" "$theme" "${prefix}1234-5" "tests/$index" "some folder/$theme"; do
    git check-ignore -q --no-index -- "$path" || fail "git does not ignore $path"
  done
  # A source of the same kind stays visible.
  if git check-ignore -q --no-index -- src/index/index_file.h; then fail "git ignores a source"; fi
else
  echo "not a git checkout: the ignore rules are not checked"
fi

help_names() {  # script, options...
  local script=$1 text
  shift
  text=$("$script" --help) || fail "$script --help failed"
  local option
  for option in "$@"; do
    grep -q -- "$option" <<<"$text" || fail "$script --help does not tell $option"
  done
}
help_names scripts/package --deb --zip --build-dir --out SOURCE_DATE_EPOCH
help_names scripts/build-windows --libs --programs --out CHAZHAO_WINDOWS_BUILD
scripts/package --no-such-option >/dev/null 2>&1 && fail "scripts/package took an unknown option"

plan() { env -u SIZES -u MADE_UP -u TWO_DRIVES "$@" scripts/bench plan; }
cases=(
  # variables, separated by ";" | made-up indexes | two drives of
  "|100000 1000000 10000000|500000"
  "SIZES=100000|100000|100000"
  "SIZES=1000000 100000|1000000 100000|100000"
  "SIZES=100000;MADE_UP=|none|100000"
  "SIZES=100000;TWO_DRIVES=0;MADE_UP=10000000|10000000|none"
)
for case in "${cases[@]}"; do
  IFS='|' read -r variables made_up two <<<"$case"
  IFS=';' read -r -a assignments <<<"$variables"
  said=$(plan "${assignments[@]}")
  grep -qx "made-up indexes: $made_up" <<<"$said" || fail "bench with '$variables' plans: $said"
  grep -qx "two drives of: $two" <<<"$said" || fail "bench with '$variables' plans: $said"
done

# --help before anything is installed, built or fetched: neither its build folder nor its
# data folder is made.
nowhere=$(mktemp -d)
trap 'rm -rf "$nowhere"' EXIT
for word in --help -h; do
  said=$(CHAZHAO_BENCH_DIR=$nowhere/data CHAZHAO_BENCH_BUILD=$nowhere/build scripts/bench "$word") ||
    fail "scripts/bench $word failed"
  grep -q '^Variables:' <<<"$said" || fail "scripts/bench $word tells no variables: $said"
done
[ -z "$(ls -A "$nowhere")" ] || fail "scripts/bench --help made: $(ls -A "$nowhere")"
if CHAZHAO_BENCH_DIR=$nowhere/data scripts/bench nonsense >/dev/null 2>&1; then
  fail "scripts/bench took an unknown command"
fi
[ -z "$(ls -A "$nowhere")" ] || fail "scripts/bench nonsense made: $(ls -A "$nowhere")"

# The phases with stand-ins: the second fails at its first command, although its last one
# passes; the fourth needs it and is skipped; the fifth runs all the same; the seventh needs
# a phase with blanks in its name that passed.
table=$(
  # shellcheck source=scripts/lib/phases.sh
  source scripts/lib/phases.sh
  fails_first() {
    false
    true
  }
  export -f fails_first
  run_phase one "" true
  run_phase "two (with blanks)" "" fails_first
  run_phase three "one" true
  run_phase four "one,two (with blanks)" true
  run_phase five "" true
  skip_phase six "not wanted"
  run_phase "build (a blank in its name)" "" true
  run_phase seven "build (a blank in its name)" true
  phase_table
) && fail "a table with a failed phase ended with status 0"
row() {  # phase, result
  grep -qE "^   $1 +$2 " <<<"$table" || fail "the phase table has no row '$1 $2': $table"
}
row one passed
row "two \\(with blanks\\)" failed
row three passed
row four skipped
row five passed
row six skipped
row seven passed
grep -q 'four .*two (with blanks) did not pass' <<<"$table" || fail "the skipped phase tells no reason: $table"
grep -q '== 1 of 8 phases failed' <<<"$table" || fail "the table counts no failure: $table"
passing=$(
  source scripts/lib/phases.sh
  run_phase one "" true
  phase_table
) || fail "a table of passed phases ended with a failure: $passing"

if [ "$failures" -ne 0 ]; then
  echo "$failures script check(s) failed"
  exit 1
fi
echo "script checks passed"
