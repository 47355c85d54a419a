#!/usr/bin/env bash
# Runs every test of a built tree (or, with "bench" after the folder, every benchmark). Starts a
# throw-away PostgreSQL cluster for the server-database tests (as the postgres user when run as
# root, on a private socket and port) and stops it after.
set -euo pipefail
BUILD=${1:?build folder}
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
PGDIR=$(mktemp -d /tmp/velmora-pg.XXXXXX)
# The cluster's port lies below the range from which the system hands free ports to any program
# that asks (32768 and up by default), so that no other program's socket holds it; the test
# programs' UDP ports lie lower still (tests/support/TestPorts.h).
pick_pg_port() { echo $((28000 + RANDOM % 4000)); }
PGPORT=${VELMORA_TEST_PG_PORT:-$(pick_pg_port)}

pg() { if [ "$(id -u)" = 0 ]; then su postgres -s /bin/sh -c "$*"; else sh -c "$*"; fi; }

TESTTMP=

stop_pg() {
  pg "'$PGBIN/pg_ctl' -D '$PGDIR/data' -m immediate stop" >/dev/null 2>&1 || true
  rm -rf "$PGDIR"
  if [ -n "$TESTTMP" ]; then rm -rf "$TESTTMP"; fi
}
trap stop_pg EXIT

[ "$(id -u)" = 0 ] && chown postgres "$PGDIR"
pg "'$PGBIN/initdb' -D '$PGDIR/data' -A trust -U postgres" >"$PGDIR.initdb.log" 2>&1
# A port picked at random may be taken by then: another one is tried, and the server's own log
# is shown if none will do.
for try in 1 2 3; do
  if pg "'$PGBIN/pg_ctl' -D '$PGDIR/data' -l '$PGDIR/server.log' -w \
      -o \"-k '$PGDIR' -p $PGPORT -h 127.0.0.1 -c fsync=off -c max_connections=200\" start" >/dev/null; then
    break
  fi
  cat "$PGDIR/server.log" >&2 || true
  [ "$try" = 3 ] && { echo "PostgreSQL test cluster did not start" >&2; exit 1; }
  [ -n "${VELMORA_TEST_PG_PORT:-}" ] && { echo "PostgreSQL test cluster did not start on port $PGPORT" >&2; exit 1; }
  PGPORT=$(pick_pg_port)
done
rm -f "$PGDIR.initdb.log"
echo "PostgreSQL test cluster on 127.0.0.1:$PGPORT"

# Each test makes a program folder of some hundred files and its embedded database, and removes
# them after: in memory when there is room, which costs a fraction of the same on a disk.
if [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -ge $((2 * 1024 * 1024)) ] 2>/dev/null; then
  TESTTMP=$(mktemp -d /dev/shm/velmora-tests.XXXXXX) && export TMPDIR=$TESTTMP
fi

export VELMORA_TEST_PG_HOST=127.0.0.1 VELMORA_TEST_PG_PORT=$PGPORT VELMORA_TEST_PG_USER=postgres
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
if [ "${2:-}" = bench ]; then
  # The benchmarks instead of the tests: every bench_* program in turn, on the same cluster.
  status=0
  for b in "$BUILD"/bin/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    (cd "$BUILD/bin" && "$b") || status=1
  done
  exit $status
fi
# Most tests wait on controllers, timers and the database rather than compute, so twice as many
# run at once as there are cores. The tests labelled `waits` spend their minutes waiting on
# device replies and barely compute (a few seconds of processor in a minute each): they run
# after the others, all at once. Neither pass needs a quiet machine.
# VELMORA_TEST_REGEX, when set, runs only the tests whose names match it (ctest -R).
only=()
[ -n "${VELMORA_TEST_REGEX:-}" ] && only=(-R "$VELMORA_TEST_REGEX")
status=0
ctest --output-on-failure -j "$(( $(nproc) * 2 ))" --timeout 1200 -LE waits "${only[@]}" || status=1
ctest --output-on-failure -j 32 --timeout 1200 -L waits "${only[@]}" || status=1
exit $status
