# Phases of a long run (sourced by scripts/test): each phase runs even when an earlier one
# failed, except one that needs a phase that did not pass, which is skipped with the reason.
# phase_table prints every phase with its result and seconds at the end.
#
#   run_phase NAME NEEDS COMMAND [ARGUMENT...]   NEEDS: phases (by name, comma-separated)
#                                                that must have passed, or ""; COMMAND is a
#                                                program or an exported function (export -f)
#   skip_phase NAME REASON
#   phase_result NAME                            passed, failed, skipped, or nothing
#   phase_table                                  the table; status 1 when a phase failed

phase_names=()
phase_results=()
phase_seconds=()
phase_notes=()

phase_result() {
  local i
  for i in "${!phase_names[@]}"; do
    if [ "${phase_names[$i]}" = "$1" ]; then
      echo "${phase_results[$i]}"
      return 0
    fi
  done
}

record_phase() {  # name, result, seconds, note
  phase_names+=("$1")
  phase_results+=("$2")
  phase_seconds+=("$3")
  phase_notes+=("$4")
}

skip_phase() {
  echo "== $1: skipped ($2)"
  record_phase "$1" skipped "" "$2"
}

run_phase() {
  local name=$1 need needs=()
  IFS=, read -r -a needs <<<"$2"
  shift 2
  for need in "${needs[@]}"; do
    if [ "$(phase_result "$need")" != passed ]; then
      skip_phase "$name" "$need did not pass"
      return 0
    fi
  done
  echo "== $name"
  local start status=0
  start=$(date +%s)
  # In a shell of its own, so that the first command failing inside the phase ends it:
  # errexit does not hold inside a function whose status is tested, nor in a subshell of one.
  bash -euo pipefail -c '"$@"' "$name" "$@" || status=$?
  local seconds=$(($(date +%s) - start))
  if [ "$status" -eq 0 ]; then
    echo "   ($name: passed, $seconds s)"
    record_phase "$name" passed "$seconds" ""
  else
    echo "   ($name: FAILED with status $status, $seconds s)"
    record_phase "$name" failed "$seconds" "status $status"
  fi
}

phase_table() {
  local i failed=0
  echo "== phases"
  printf '   %-44s %-8s %8s\n' phase result seconds
  for i in "${!phase_names[@]}"; do
    printf '   %-44s %-8s %8s' "${phase_names[$i]}" "${phase_results[$i]}" "${phase_seconds[$i]}"
    if [ -n "${phase_notes[$i]}" ]; then printf '  %s' "${phase_notes[$i]}"; fi
    printf '\n'
    if [ "${phase_results[$i]}" = failed ]; then failed=$((failed + 1)); fi
  done
  if [ "$failed" -ne 0 ]; then
    echo "== $failed of ${#phase_names[@]} phases failed"
    return 1
  fi
  echo "== no phase failed"
}
