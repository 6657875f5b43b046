#!/usr/bin/env bash
# Starts the demo from the build's bin folder: a simulated LMT9 limiter on a
# pseudo-terminal, the server on it, and the client. Ctrl-C ends all of them.
set -euo pipefail
BIN=${1:?bin folder}
WORK=$(mktemp -d -t lmt-demo.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# The simulator prints "PTY <path>" first; --link gives the demo a stable name.
"$BIN/lmtsim" lmt9 --days 14 --link "$WORK/lmt9" >"$WORK/sim.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$WORK/lmt9" ] && break; sleep 0.1; done
if [ ! -e "$WORK/lmt9" ]; then
  echo "lmtsim did not start:"; cat "$WORK/sim.out"; exit 1
fi
echo "Simulated LMT9 limiter on $(head -n1 "$WORK/sim.out" | cut -d' ' -f2) (link $WORK/lmt9)"

if [ -x "$BIN/lmtserver" ]; then
  mkdir -p "$WORK/server"
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$BIN/lmtserver" --config-dir "$WORK/server" --port "$WORK/lmt9" &
  else
    echo "No desktop found: the server runs headless, its monitor lines follow."
    "$BIN/lmtserver" --headless --config-dir "$WORK/server" --port "$WORK/lmt9" &
  fi
  pids+=($!)
fi

if [ -x "$BIN/lmtclient" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  mkdir -p "$WORK/client"
  "$BIN/lmtclient" --config-dir "$WORK/client" &
  pids+=($!)
  echo "lmtclient started: choose Connect to reach the server on this computer."
fi

if [ ! -x "$BIN/lmtserver" ]; then
  echo "The simulator answers a login probe (8B) on that port at 38400 baud."
  echo "Type 'help' for its live commands; Ctrl-C ends the demo."
  tail -n +2 -f "$WORK/sim.out" &
  pids+=($!)
  # Live commands go to the simulator's standard input.
  exec 3> >(cat >/dev/null)
fi
wait -n "${pids[@]}" 2>/dev/null || true
