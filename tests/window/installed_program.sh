#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed program on the current
# display (run it under with_display.sh): its module and assets must come from the installed tree,
# and its window must appear.
#   installed_program.sh BUILD_DIR
set -euo pipefail

build=$1
prefix=$(mktemp -d)
documents=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$prefix" "$documents"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/stavo bin/data/app.so bin/data/assets/json/app_config.json; do
  [ -f "$prefix/$file" ] || { echo "installed_program: $file is not installed" >&2; exit 1; }
done

# Nothing of the build tree: the installed program finds its module and assets beside itself.
unset STAVO_DATA_DIR
export STAVO_DOCUMENTS_DIR="$documents"
cd /

# The module's root is painted: the program ends on its own with 0 after its first frame.
STAVO_QUIT_AFTER_FIRST_FRAME=1 timeout 60 "$prefix/bin/stavo" || { echo "installed_program: the first frame never came" >&2; exit 1; }

# The window "Stavo" of the installed program shows.
"$prefix/bin/stavo" &
pid=$!
for _ in $(seq 300); do
  if xdotool search --onlyvisible --pid "$pid" --name '^Stavo$' >/dev/null 2>&1; then
    echo "installed_program: window of $prefix/bin/stavo is shown"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || { echo "installed_program: the program ended" >&2; exit 1; }
  sleep 0.1
done
echo "installed_program: no window" >&2
exit 1
