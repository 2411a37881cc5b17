#!/usr/bin/env bash
# The "system browser" of the sign-in tests: xdg-open runs it, as the desktop's default browser,
# with the address to open. It starts a headless Chromium on that address and returns at once, as a browser launcher
# does. The options keep Chromium off every network but loopback; each start gets a fresh profile.
# The process ids go to $STAVO_BROWSER_PIDS, so that the test can end the browsers it started.
# Further arguments go to Chromium (a test reading the page through remote debugging).
set -euo pipefail
profile=$(mktemp -d)
chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$profile" "$@" >"$profile/chromium.log" 2>&1 &
echo "$! $profile" >>"${STAVO_BROWSER_PIDS:-/dev/null}"
