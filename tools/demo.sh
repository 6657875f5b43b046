#!/usr/bin/env bash
# The demo, from the build's bin folder: a simulated LMT9 limiter on a
# pseudo-terminal, lmtserver on it, and lmtclient. With a desktop the server and
# the client open their windows; without one the server runs headless and
# lmtctl shows what the client would read. Ctrl-C (or closing the client) ends
# everything.
set -euo pipefail
BIN=${1:?bin folder}
WORK=$(mktemp -d -t lmt-demo.XXXXXX)
PORT=${LMT_DEMO_NET_PORT:-10001}
today=$(date +%F)
pids=()
cleanup() {
  trap - EXIT INT TERM
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  keep_audit
  rm -rf "$WORK"
}
# The server's audit trail outlives the demo, for trying it as an inspector
# would: what was changed, and whether the chain holds after editing a line.
keep_audit() {
  [ -s "$WORK/server/LMT9Audit.log" ] || return 0
  local keep
  keep=$(mktemp -d -t lmt-demo-audit.XXXXXX) || return 0
  cp -p "$WORK/server"/LMT9Audit.log* "$keep"/
  echo
  echo "--- lmtserver --config-dir $keep --audit-report $today $today"
  "$BIN/lmtserver" --config-dir "$keep" --audit-report "$today" "$today" || true
  echo "--- lmtserver --config-dir $keep --verify-audit"
  "$BIN/lmtserver" --config-dir "$keep" --verify-audit || true
  echo "The demo's audit trail stays in $keep (edit a line there and verify again)."
}
trap cleanup EXIT INT TERM

desktop=""
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && desktop=yes

# The simulator prints "PTY <path>" first; --link gives it a stable name. It
# reads its console commands (mic 95, cover on, help) from a pipe that the
# demo feeds with the lines typed here.
mkfifo "$WORK/sim.in"
exec 3<>"$WORK/sim.in"
"$BIN/lmtsim" lmt9 --days 14 --link "$WORK/lmt9" <"$WORK/sim.in" >"$WORK/sim.out" 2>&1 &
sim=$!
pids+=($sim)
for _ in $(seq 50); do [ -e "$WORK/lmt9" ] && break; sleep 0.1; done
if [ ! -e "$WORK/lmt9" ]; then
  echo "lmtsim did not start:"; cat "$WORK/sim.out"; exit 1
fi
echo "Simulated LMT9 limiter on $(head -n1 "$WORK/sim.out" | cut -d' ' -f2), 14 logged days."

mkdir -p "$WORK/server" "$WORK/client"
echo "The server's audit trail, while the demo runs (from another terminal; at its end the"
echo "demo prints the report and keeps the log):"
echo "  $BIN/lmtserver --config-dir $WORK/server --audit-report $today $today"
echo "  $BIN/lmtserver --config-dir $WORK/server --verify-audit"
if [ -n "$desktop" ]; then
  "$BIN/lmtserver" --config-dir "$WORK/server" --net-port "$PORT" --port "$WORK/lmt9" &
  pids+=($!)
  "$BIN/lmtclient" --config-dir "$WORK/client" --net-port "$PORT" &
  client=$!
  pids+=($client)
  echo "lmtserver and lmtclient are open. In lmtclient choose Connect (this computer)."
  echo "Close lmtclient or press Ctrl-C to end the demo."
  echo "Type simulator commands here, e.g. 'mic 95', 'mic 105', 'cover on', 'display' ('help'"
  echo "lists them); the simulator's answers show here."
  # Ends with the simulator.
  tail --pid="$sim" -n +3 -f "$WORK/sim.out" | sed -u 's/^/lmtsim: /' &
  pids+=($!)
  # Lines typed here go to the simulator while the client runs.
  while kill -0 "$client" 2>/dev/null; do
    status=0
    IFS= read -r -t 1 line || status=$?
    if [ "$status" -eq 0 ]; then
      printf '%s\n' "$line" >&3
    elif [ "$status" -le 128 ]; then
      break # no more input: just wait for the client
    fi
  done
  wait "$client" || true
else
  echo "No desktop found: lmtserver runs headless (its monitor lines follow) and lmtctl reads the limiter."
  "$BIN/lmtserver" --headless --config-dir "$WORK/server" --net-port "$PORT" --port "$WORK/lmt9" &
  pids+=($!)
  for _ in $(seq 40); do
    "$BIN/lmtctl" --host 127.0.0.1 --net-port "$PORT" status >/dev/null 2>&1 && break
    sleep 0.5
  done
  echo "--- lmtctl --host 127.0.0.1 --net-port $PORT info"
  "$BIN/lmtctl" --host 127.0.0.1 --net-port "$PORT" info || true
  echo "--- lmtctl --host 127.0.0.1 --net-port $PORT status"
  "$BIN/lmtctl" --host 127.0.0.1 --net-port "$PORT" status || true
  echo "The server keeps running; press Ctrl-C to end the demo."
  wait "${pids[@]}" || true
fi
