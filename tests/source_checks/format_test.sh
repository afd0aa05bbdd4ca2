#!/usr/bin/env bash
# The C++ sources keep the repository's format (.clang-format): clang-format would change
# nothing. Prints what it would change.
set -euo pipefail
clang_format=$1
cd "$2"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 "$clang_format" --dry-run -Werror
