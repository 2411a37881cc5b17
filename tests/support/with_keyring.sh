#!/usr/bin/env bash
# Runs a command with a real, unlocked Secret Service: a private D-Bus session and gnome-keyring
# with a throw-away home, so no real keyring is touched.
set -euo pipefail
if [ -z "${STAVO_IN_KEYRING_SESSION:-}" ]; then
  export STAVO_IN_KEYRING_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/.local/share/keyrings"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The password creates and unlocks the "login" collection, kept under this home even when the
# caller names a data folder of its own (two programs sharing a desktop must not share a keyring).
printf 'stavo-test' | XDG_DATA_HOME="$HOME/.local/share" gnome-keyring-daemon --components=secrets --daemonize --unlock >/dev/null
# Wait until it serves the Secret Service: a request made earlier would have the bus start a second,
# locked daemon, which then waits for a password prompt for ever.
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.05
done
"$@"
