#!/usr/bin/env bash
# Each layer of src/ includes only its own headers and those of the layers its library links
# (src/*/CMakeLists.txt); the ui headers are the seam every layer may include. The office
# readers (platform/office) are a library above the system units of platform/, which search
# links. Nothing below the two programs includes app/ or cli/. Prints each include that breaks this.
set -euo pipefail
src=$1
status=0

# may_include LAYER FOLDER...: the folders whose headers LAYER may include.
may_include() {
  local layer=$1
  shift
  local allowed
  allowed=$(IFS='|' && echo "$*")
  local found
  found=$(grep -rnE '^#include "[a-z_]+/' "$src/$layer" | grep -vE "#include \"($allowed)/" || true)
  if [ -n "$found" ]; then
    echo "$found"
    status=1
  fi
}

may_include platform platform
# The office readers stand on the system units; those never reach up into them.
found=$(grep -rnE '^#include "platform/office/' "$src/platform" --exclude-dir=office || true)
if [ -n "$found" ]; then
  echo "$found"
  status=1
fi
may_include messages messages ui
may_include results results messages platform ui
may_include index index messages platform ui
may_include search search index messages platform ui
may_include ui ui index
exit $status
