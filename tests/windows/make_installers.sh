#!/usr/bin/env bash
# The installers the Windows tests install and update with, made as scripts/windows --package
# makes the product's (scripts/package-windows) and signed by the test publisher in AUTHORITY:
# OUTPUT/current/stavo_install.exe of this build, OUTPUT/next/stavo_install.exe of the same build
# with NEXT_PROGRAM (the program of build number NEXT_NUMBER) in place of stavo.exe.
#   make_installers.sh BUILD_DIR OUTPUT NEXT_PROGRAM NEXT_NUMBER AUTHORITY
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
output=$2
next_program=$3
next_number=$4
authority=$5

# The publisher first, so that the two packagings below find it made.
mkdir -p "$output" "$(dirname "$authority")"
flock "$authority.lock" node "$root/devserver/test_authority.js" "$authority" >/dev/null
"$root/scripts/package-windows" "$build" "$output/current" --authority "$authority" &
current=$!
"$root/scripts/package-windows" "$build" "$output/next" --authority "$authority" \
  --program "$next_program" --build-number "$next_number" &
next=$!
status=0
wait "$current" || status=1
wait "$next" || status=1
exit "$status"
