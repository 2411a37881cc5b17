#!/usr/bin/env bash
# Runs a command with the development servers up on free ports, their addresses (the servers' first
# line of output, JSON) in STAVO_DEVSERVER_INFO: for Windows tests under Wine, which cannot start
# Node themselves. The servers' own options come before "--" (--installer-authority DIR,
# --installer PATH: see devserver/index.js).
#   with_devservers.sh DEVSERVER_DIR [SERVER_OPTIONS... --] COMMAND [ARGUMENTS...]
set -euo pipefail
devserver=$1
shift
options=()
if [[ " $* " == *" -- "* ]]; then
  while [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  shift
fi
# A kept authority is made once, by one of the tests that start together.
for ((i = 0; i < ${#options[@]}; i++)); do
  if [ "${options[i]}" = "--installer-authority" ]; then
    authority=${options[i + 1]}
    mkdir -p "$(dirname "$authority")"
    flock "$authority.lock" node "$devserver/test_authority.js" "$authority" >/dev/null
  fi
done
work=$(mktemp -d)
cleanup() {
  [ -n "${node_pid:-}" ] && kill "$node_pid" 2>/dev/null && wait "$node_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/out"
node "$devserver" --free-ports --auto-approve "${options[@]}" >"$work/out" &
node_pid=$!
exec 3<"$work/out"
read -r -t 60 line <&3 || { echo "with_devservers: the servers did not start" >&2; exit 1; }
# The rest of their output goes on to this script's own.
cat <&3 &
export STAVO_DEVSERVER_INFO="$line"
"$@"
