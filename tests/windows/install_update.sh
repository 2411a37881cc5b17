#!/usr/bin/env bash
# The program's installer and its update under Wine, as on a hall PC, in a fresh Wine prefix:
#   1. the installer of this build, run silently (/S), installs for the user: the program folder,
#      the Start-menu entry, the entry in the list of installed programs;
#   2. the installed program (nothing on WINEPATH) paints its login page and shows its window;
#   3. the administrator's part: the test publisher's CA a trusted root, the installer feed's address
#      and the publisher's fingerprint in the program's configuration (kept by the first start in the
#      configuration store of the documents folder); the operator's data: an entry of the program's
#      service in the Credential Manager (one it keeps: its start clears tokens that sign no one in,
#      and this test signs no one in), a file in the documents folder;
#   4. on the debug page the program fetches the next build number's installer from the
#      development servers' feed, checks it, starts it and ends; the installer replaces it and
#      starts the new version, whose settings page shows the new build number; the operator's data
#      is still there;
#   5. an installer run while the program runs closes it and starts it again; the uninstaller, run
#      silently, leaves neither the program folder nor the Start-menu entry.
# Run by with_devservers.sh (STAVO_DEVSERVER_INFO: the servers, their feed serving the next
# installer). With STAVO_SCREENSHOT_DIR set, the display is kept there at each step.
#   install_update.sh WINE_RUN INSTALLERS NEXT_NUMBER TRUST_ROOT PLUGINS_TEST DOCSTORE_TOOL AUTHORITY
set -euo pipefail

# A display of its own: other tests' programs, also titled "Stavo", share the run's display.
if [ -z "${STAVO_INSTALL_UPDATE_DISPLAY:-}" ]; then
  export STAVO_INSTALL_UPDATE_DISPLAY=1
  unset DISPLAY
  exec "$(dirname "$0")/../window/with_display.sh" "$0" "$@"
fi

wine_run=$1
installers=$2
next_number=$3
trust_root=$4
plugins_test=$5
docstore_tool=$6
authority=$7

work=$(mktemp -d)
export STAVO_WINEPREFIX=$work/wine
export WINEPREFIX=$STAVO_WINEPREFIX
# The prefix's user folders are its own, not links into the real home's.
export HOME=$work/home
mkdir -p "$HOME"
unset STAVO_DOCUMENTS_DIR STAVO_DATA_DIR
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "install_update: $*" >&2
  shot failure
  exit 1
}
shot() {
  if [ -n "${STAVO_SCREENSHOT_DIR:-}" ]; then
    mkdir -p "$STAVO_SCREENSHOT_DIR"
    import -window root "$STAVO_SCREENSHOT_DIR/windows_update_$1.png" 2>/dev/null || true
  fi
}
# A value of the servers' ready line, by its path (installers.real).
info() {
  node -e 'let v = JSON.parse(process.env.STAVO_DEVSERVER_INFO); for (const k of process.argv[1].split(".")) v = v[k];
    process.stdout.write(String(v))' "$1"
}
# The build number in a program's version resource (the last part of its file version).
build_number_of() {
  node -e '
    const file = require("fs").readFileSync(process.argv[1]);
    const at = file.indexOf(Buffer.from([0xbd, 0x04, 0xef, 0xfe]));
    process.stdout.write(at < 0 ? "none" : String(file.readUInt32LE(at + 12) & 0xffff));' "$1"
}
# A visible window titled exactly "Stavo" (of any process), or nothing.
stavo_window() { xdotool search --onlyvisible --name '^Stavo$' 2>/dev/null | head -n1 || true; }
wait_for_window() {
  local window=""
  for _ in $(seq 900); do
    window=$(stavo_window)
    [ -n "$window" ] && break
    sleep 0.2
  done
  echo "$window"
}
# Clicks at a point of the program's window, in the window's coordinates (as it opens, at 96 DPI: the
# top bar's settings button, the settings page's debug row, the debug page's "download update
# package").
click() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep "${4:-1}"
}
# The settings page's version row, as a picture.
version_row() {
  import -window "$1" -crop "${VERSION_ROW:-600x40+0+170}" +repage "$2"
}

user=$(id -un)
[ -n "${USER:-}" ] && user=$USER
# Wine makes the prefix, and its user folders, on the first program it runs.
"$wine_run" cmd /c exit 0 >/dev/null 2>&1 || true
users=$WINEPREFIX/drive_c/users/$user
installed=$users/AppData/Local/Programs/Stavo
shortcut="$users/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Stavo.lnk"
documents=$users/Documents

# 1. Installed silently, for this user.
STAVO_WINE_BARE=1 timeout 300 "$wine_run" "$installers/current/stavo_install.exe" /S || fail "the installer ended with $?"
for file in bin/stavo.exe bin/data/app.dll bin/data/assets/json/app_config.json bin/Qt6Core.dll bin/platforms/qwindows.dll Uninstall.exe; do
  [ -f "$installed/$file" ] || fail "$file is not installed"
done
[ -f "$shortcut" ] || fail "no Start-menu entry"
wineserver -w # the registry is on disk once the prefix's server has ended
grep -qF 'Uninstall\\Stavo]' "$WINEPREFIX/user.reg" || fail "not in the list of installed programs"
current=$(build_number_of "$installed/bin/stavo.exe")
[ "$current" != "$next_number" ] || fail "the installed program is already of build $next_number"
echo "install_update: build $current installed in $installed"

# 3. The administrator's part: the publisher trusted and pinned, the feed's address set; the
#    operator's data.
"$wine_run" "$trust_root" "$(winepath -w "$authority/publisher/ca.pem" 2>/dev/null)" || fail "the test publisher could not be trusted"
config=$installed/bin/data/assets/json/app_config.json
node -e '
  const fs = require("fs");
  const config = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
  config.installerUrl = process.argv[2];
  config.installerPublisherSha256 = process.argv[3];
  fs.writeFileSync(process.argv[1], JSON.stringify(config, null, 2));' \
  "$config" "$(info installers.real)" "$(info installers.publisherSha256)"
token="operator-entry-$RANDOM$RANDOM"
"$wine_run" "$plugins_test" --write Stavo update_check "$token" || fail "the Credential Manager entry could not be stored"

# 2. The installed program paints its first frame (the login page) with nothing on its path.
export STAVO_WINE_BARE=1
STAVO_QUIT_AFTER_FIRST_FRAME=1 timeout 180 "$wine_run" "$installed/bin/stavo.exe" \
  || fail "the installed program never painted its first frame"
mkdir -p "$documents"
echo "the operator's notes" >"$documents/operator-notes.txt"
documents_before=$(cd "$documents" && find . -type f | sort)
# The configuration store, as the program keeps it.
stored_config() {
  local store
  store=$(find "$documents/" -name app_config_docstore.db | head -n1)
  [ -n "$store" ] || return 1
  STAVO_WINE_BARE= "$wine_run" "$docstore_tool" dump "$(winepath -w "$store" 2>/dev/null)"
}
stored_config | grep -qF "$(info installers.real)" || fail "the configuration store does not hold the installer's address"

"$wine_run" "$installed/bin/stavo.exe" &
pid=$!
window=$(wait_for_window)
[ -n "$window" ] || fail "the installed program showed no window"
sleep 3
shot 1_installed
echo "install_update: window $window of the installed program"

# 4. Settings, then its debug page, then "download update package".
click "$window" "${SETTINGS_BUTTON_X:-1155}" "${SETTINGS_BUTTON_Y:-45}" 2
shot 2_settings
version_row "$window" "$work/version_before.png"
click "$window" "${DEBUG_ROW_X:-90}" "${DEBUG_ROW_Y:-291}" 2
shot 3_debug
click "$window" "${DOWNLOAD_BUTTON_X:-91}" "${DOWNLOAD_BUTTON_Y:-82}" 0.5
# The program ends itself once it has started the installer.
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end for its update"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status for its update"
echo "install_update: the program started the installer and ended"

# The installer replaces it and starts the new version.
updated=""
for _ in $(seq 600); do
  [ "$(build_number_of "$installed/bin/stavo.exe" 2>/dev/null)" = "$next_number" ] && updated=1 && break
  sleep 0.2
done
[ -n "$updated" ] || fail "the installed program was not replaced by build $next_number"
window=$(wait_for_window)
[ -n "$window" ] || fail "the new version was not started"
sleep 3
shot 4_updated
click "$window" "${SETTINGS_BUTTON_X:-1155}" "${SETTINGS_BUTTON_Y:-45}" 2
shot 5_updated_settings
version_row "$window" "$work/version_after.png"
if [ -n "${STAVO_SCREENSHOT_DIR:-}" ]; then
  cp "$work/version_before.png" "$STAVO_SCREENSHOT_DIR/windows_update_version_before.png"
  cp "$work/version_after.png" "$STAVO_SCREENSHOT_DIR/windows_update_version_after.png"
fi
difference=$(compare -metric AE "$work/version_before.png" "$work/version_after.png" null: 2>&1 || true)
[ "${difference%% *}" != "0" ] || fail "the settings page's version row did not change"
echo "install_update: build $next_number runs; its version row differs in $difference pixels"

# The operator's data survived: the Credential Manager entry, the configuration store, the documents
# folder.
read_back=$(STAVO_WINE_BARE= "$wine_run" "$plugins_test" --read Stavo update_check) || fail "the Credential Manager entry is gone"
[ "$read_back" = "$token" ] || fail "the Credential Manager entry changed"
config_after=$(stored_config) || fail "the configuration store is gone"
grep -qF "$(info installers.real)" <<<"$config_after" || fail "the configuration store lost the installer's address"
grep -qF "$(info installers.publisherSha256)" <<<"$config_after" || fail "the configuration store lost the publisher's fingerprint"
documents_after=$(cd "$documents" && find . -type f | sort)
missing=$(comm -23 <(echo "$documents_before") <(echo "$documents_after"))
[ -z "$missing" ] || fail "files of the documents folder are gone: $missing"
grep -q "the operator's notes" "$documents/operator-notes.txt" || fail "the operator's notes changed"

# An installer run while the program runs (an administrator's silent reinstall) asks it to close,
# replaces it, and starts it again.
STAVO_WINE_BARE=1 timeout 300 "$wine_run" "$installers/next/stavo_install.exe" /S || fail "the reinstall ended with $?"
xdotool getwindowname "$window" >/dev/null 2>&1 && fail "the running program was not closed by the reinstall"
window=$(wait_for_window)
[ -n "$window" ] || fail "the program was not started again after the reinstall"
echo "install_update: a reinstall closed the running program and started it again"

# 5. Closed, then uninstalled silently: the uninstaller runs from a copy of itself, which the
#    prefix's server outlives.
for _ in $(seq 15); do
  xdotool windowactivate "$window" >/dev/null 2>&1 || true
  sleep 0.3
  xdotool key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
  sleep 2
  [ -z "$(stavo_window)" ] && break
done
"$wine_run" "$installed/Uninstall.exe" /S || fail "the uninstaller ended with $?"
wineserver -w
[ ! -e "$installed" ] || fail "the program folder is left: $(cd "$installed" && find . | head)"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
grep -qF 'Uninstall\\Stavo]' "$WINEPREFIX/user.reg" && fail "still in the list of installed programs"
[ -f "$documents/operator-notes.txt" ] || fail "the uninstaller removed the operator's documents"
echo "install_update: uninstalled"
