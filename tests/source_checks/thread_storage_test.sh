#!/usr/bin/env bash
# Every thread the programs start gets its own copy of their thread-local storage, cleared
# before the thread runs: a reading pass starts a thread per core, so a large buffer held per
# thread costs every pass that clearing, walker or not. The programs keep at most this much
# there; buffers a thread reuses belong to the object that does the work.
set -euo pipefail
limit=$((16 * 1024))
status=0
for program in "$@"; do
  size=$(readelf -lW "$program" | awk '$1 == "TLS" { print $6 }')
  bytes=$((${size:-0}))
  if [ "$bytes" -gt "$limit" ]; then
    echo "$program keeps $bytes bytes of thread-local storage (at most $limit)"
    status=1
  fi
done
exit $status
