#!/usr/bin/env bash
# Runs a command (as root) in a network namespace of its own, with only a loopback: the test
# programs' fixed UDP ports and the PostgreSQL test cluster then meet nobody else's, so that two
# test runs (two working copies, or a run beside a busy machine's other jobs) can go at once.
#   scripts/isolated.sh scripts/run-tests.sh build
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
NS=velmora-$$-$RANDOM
ip netns add "$NS"
trap 'ip netns del "$NS" 2>/dev/null || true' EXIT
ip netns exec "$NS" ip link set lo up
ip netns exec "$NS" "$@"
