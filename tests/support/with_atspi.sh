#!/usr/bin/env bash
# Runs a command with the accessibility bus a desktop session has (AT-SPI: the bus launcher and,
# through it, the registry) on the current session bus, and Qt's accessibility bridge switched on
# for the programs it starts. Run it inside a private session bus (with_keyring.sh).
set -euo pipefail
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "with_atspi: no session bus" >&2; exit 1; }

# Without the display: the launcher would name its bus on the display's root window, where a second
# session on the same display (two programs as two computers) would take the first one's bus.
env -u DISPLAY /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill $launcher 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.05
done
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
"$@"
