#!/usr/bin/env bash
# Installs the Windows build into a temporary prefix and starts the installed stavo.exe under Wine
# with nothing else on its path: every DLL it loads must have been installed beside it. Its first
# frame ends it with 0; then its window "Stavo" must show on the X display (xdotool), and closing
# it must end it with 0. With STAVO_SCREENSHOT_DIR set, the display is kept there as a picture.
#   installed_program.sh BUILD_DIR WINE_RUN
set -euo pipefail

build=$1
wine_run=$2
prefix=$(mktemp -d)
documents=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$prefix" "$documents"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/stavo.exe bin/data/app.dll bin/data/assets/json/app_config.json \
    bin/Qt6Core.dll bin/Qt6Widgets.dll bin/Qt6WebSockets.dll bin/platforms/qwindows.dll \
    bin/libqt6keychain.dll bin/libqrencode.dll bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll; do
  [ -f "$prefix/$file" ] || { echo "installed_program: $file is not installed" >&2; exit 1; }
done

unset STAVO_DATA_DIR
export STAVO_DOCUMENTS_DIR="$documents"
export STAVO_WINE_BARE=1 # no WINEPATH: only what is installed
cd /

STAVO_QUIT_AFTER_FIRST_FRAME=1 timeout 120 "$wine_run" "$prefix/bin/stavo.exe" \
  || { echo "installed_program: the first frame never came" >&2; exit 1; }

"$wine_run" "$prefix/bin/stavo.exe" &
pid=$!
window=""
for _ in $(seq 600); do
  # This program's window: other tests' programs may share the display.
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Stavo$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "installed_program: the program ended" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "installed_program: no window" >&2; exit 1; }
echo "installed_program: window $window of $prefix/bin/stavo.exe is shown"
if [ -n "${STAVO_SCREENSHOT_DIR:-}" ]; then
  sleep 3 # the login page's first paint
  mkdir -p "$STAVO_SCREENSHOT_DIR"
  import -window root "$STAVO_SCREENSHOT_DIR/windows_installed_program.png"
fi
# Closed through the window manager, as with the close box; asked again until it takes (a key sent
# before the window has the focus is lost).
for _ in $(seq 15); do
  xdotool windowactivate "$window" >/dev/null 2>&1 || true
  sleep 0.3
  xdotool key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || break 2
    sleep 0.1
  done
done
kill -0 "$pid" 2>/dev/null && { echo "installed_program: still running after its window was closed" >&2; exit 1; }
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "installed_program: ended with $status after its window was closed" >&2; exit 1; }
