#!/bin/sh
# Runs the AT-SPI check of the rows window in a D-Bus session of its own; the display comes
# from the caller (xvfb-run).
# Usage: atspi_rows.sh <rows_window program> <atspi_rows.py>
set -eu
exec dbus-run-session -- sh -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    sleep 1
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 /usr/bin/python3 "$2" "$1"
    status=$?
    kill $launcher 2>/dev/null || true
    exit $status
' sh "$1" "$2"
