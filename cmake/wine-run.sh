#!/bin/sh
# Runs a cross-built program under Wine: the project's own prefix (WINEPREFIX, set by
# scripts/test-windows), no debug chatter, and no Mono or Gecko installs.
set -e
: "${WINEPREFIX:=${HOME}/.cache/zelvomesh/wine}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
if command -v wine64 >/dev/null 2>&1; then
  exec wine64 "$@"
fi
exec /usr/lib/wine/wine64 "$@"
