#!/usr/bin/env bash
# Makes the Wine prefix the Windows comparisons run in, once: headless (no
# display, Wine's messages off, no prompt to install Mono or Gecko, which
# nothing here needs).  A prefix already made is left as it is.
#   wine_prefix.sh WINE64 PREFIX
set -euo pipefail
wine=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
[ -f "$WINEPREFIX/system.reg" ] && exit 0
"$wine" wineboot --init
# wineboot returns before the server has written the registry
"$(dirname "$wine")/wineserver" --wait || true
[ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix made in $WINEPREFIX" >&2; exit 1; }
echo "Wine prefix ready in $WINEPREFIX"
