#!/usr/bin/env bash
# Runs a command beside one busy loop per core (or N), as a build machine busy with other jobs
# would run it, and stops the loops after; exits with the command's status.
#   scripts/isolated.sh scripts/busy.sh scripts/run-tests.sh build
#   scripts/busy.sh -n 16 build/bin/tst_foo
set -euo pipefail
loops=$(nproc)
if [ "${1:-}" = -n ]; then
  loops=${2:?usage: $0 [-n N] COMMAND [ARG...]}
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-n N] COMMAND [ARG...]" >&2; exit 2; }
case $loops in ''|*[!0-9]*) echo "$0: N must be a whole number" >&2; exit 2 ;; esac

pids=()
stop_loops() {
  # Only the loops this script started, each by its own id.
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
trap stop_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for ((i = 0; i < loops; i++)); do
  # A loop of the shell's own, run at the command's priority: no other program, so its id is
  # the one to stop.
  ( trap - EXIT INT TERM; while :; do :; done ) &
  pids+=($!)
done
echo "busy.sh: $loops busy loop(s) beside: $*" >&2

status=0
"$@" || status=$?
stop_loops
exit $status
