#!/bin/sh
# Stands in for lmtserver when bench/server's lmt_server_bench is to measure
# the desktop program instead of --headless: drops --headless, shows both
# monitor windows with their sliders at level 2, and runs the real program in
# this process (so the benchmark's CPU figures are the server's).
#
#   mkdir /tmp/desk && ln -s BUILD/bin/lmtsim /tmp/desk/lmtsim &&
#   cp desktop-lmtserver.sh /tmp/desk/lmtserver &&
#   LMTSERVER=BUILD/bin/lmtserver xvfb-run -a BUILD/bin/lmt_server_bench --bin /tmp/desk
set -e
: "${LMTSERVER:?set LMTSERVER to the real lmtserver}"
config=""
n=$#
i=0
while [ $i -lt $n ]; do
    a=$1
    shift
    i=$((i + 1))
    case "$a" in
    --headless) ;;
    --log-level)
        shift
        i=$((i + 1))
        set -- "$@" --log-level 2
        ;;
    --config-dir)
        config=$1
        set -- "$@" "$a"
        ;;
    *) set -- "$@" "$a" ;;
    esac
done
if [ -n "$config" ]; then
    printf '[LMT9 server]\nInit=TRUE\n\n[Show Windows]\nNetworkMonitor=TRUE\nCommunicationMonitor=TRUE\n\n[Network]\nBindToIP1=127.0.0.1\n' \
        >"$config/LMT9Server.ini"
fi
exec "$LMTSERVER" "$@"
