# Wall time of each phase of a script, printed when it ends.
#   phase NAME COMMAND [ARGS...]   runs the command and records its time
#   phases_report TITLE            prints every phase recorded so far
# TESMIRA_PHASE_LOG names a file that collects the phases of several scripts
# (.ci/run hands one to scripts/test); without it each script keeps its own.
: "${TESMIRA_PHASE_LOG:=$(mktemp "${TMPDIR:-/tmp}/tesmira-phases.XXXXXX")}"
export TESMIRA_PHASE_LOG

# A function it runs must chain its commands with &&: set -e does not
# stop inside a command whose status is tested.
phase() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  printf '%s\t%d\t%d\n' "$name" $((SECONDS - start)) "$status" >>"$TESMIRA_PHASE_LOG"
  return "$status"
}

phases_report() {
  local total=0 name secs status
  echo
  echo "$1"
  while IFS=$'\t' read -r name secs status; do
    total=$((total + secs))
    printf '  %-34s %3d min %02d s%s\n' "$name" $((secs / 60)) $((secs % 60)) \
      "$([ "$status" = 0 ] || echo "  (failed: $status)")"
  done <"$TESMIRA_PHASE_LOG"
  printf '  %-34s %3d min %02d s\n' "in all" $((total / 60)) $((total % 60))
}
