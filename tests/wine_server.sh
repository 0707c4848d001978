#!/bin/sh
# usage: wine_server.sh start|stop
# Starts or ends a persistent wineserver for the prefix in WINEPREFIX. With
# one running, and its output kept off the test runner's pipes, a program run
# under Wine neither starts a server of its own nor waits for it to linger.
case $1 in
start)
    # A server that test discovery started is not persistent: replace it.
    wineserver -k >/dev/null 2>&1
    wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1 || exit 1
    # Let the prefix finish any update now rather than inside a test.
    wine wineboot --init </dev/null >/dev/null 2>&1
    ;;
stop)
    wineserver -k
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
