#!/usr/bin/env bash
# Each layer of src/ reaches only its own headers and those of the layers its library links
# (src/*/CMakeLists.txt), following includes through every header on the way, so that no
# layer leans on another through a header of a third; the ui headers are the seam every layer
# may include, and they include nothing of the layers. The office readers (platform/office)
# are a library above the system units of platform/, which search links. Nothing below the
# two programs includes app/ or cli/. Prints each include chain that breaks this.
set -euo pipefail
src=$1
status=0

# The project headers each file includes directly, as paths below src/.
declare -A includes
while IFS= read -r file; do
  relative=${file#"$src"/}
  includes[$relative]=$(sed -nE 's/^#include "([a-z_]+\/[^"]+)".*/\1/p' "$file" | tr '\n' ' ')
done < <(find "$src" -name '*.h' -o -name '*.cpp')

# reaches LAYER FOLDER...: follows the includes of every file of LAYER and prints each chain
# that arrives at a header outside the folders given.
reaches() {
  local layer=$1
  shift
  local allowed
  allowed="^($(IFS='|' && echo "$*"))/"
  local -A seen=()
  local -a queue=()
  local -A chain=()
  local file
  for file in "${!includes[@]}"; do
    [[ $file == "$layer"/* ]] || continue
    queue+=("$file")
    seen[$file]=1
    chain[$file]=$file
  done
  local i=0
  while [ $i -lt ${#queue[@]} ]; do
    file=${queue[$i]}
    i=$((i + 1))
    local header
    for header in ${includes[$file]:-}; do
      [ -n "${seen[$header]:-}" ] && continue
      seen[$header]=1
      chain[$header]="${chain[$file]} -> $header"
      if [[ ! $header =~ $allowed ]]; then
        echo "$layer reaches $header: ${chain[$header]}"
        status=1
        continue
      fi
      queue+=("$header")
    done
  done
}

reaches platform platform
# The office readers stand on the system units; those never reach up into them.
found=$(grep -rnE '^#include "platform/office/' "$src/platform" --exclude-dir=office || true)
if [ -n "$found" ]; then
  echo "$found"
  status=1
fi
reaches ui ui
reaches messages messages ui
reaches results results messages platform ui
reaches index index messages platform ui
reaches search search index messages platform ui
exit $status
