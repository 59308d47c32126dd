#!/usr/bin/env bash
# Starts the system from a build folder, in ./run (where the camera server keeps config.xml).
# With a display it starts the configuration client only: its "Connect to Server" finds the camera
# server that serves on this computer, or starts one as its child. Without a display it runs the
# camera server headless, its log going to the terminal.
set -euo pipefail
dir="${1:-build}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "$dir" in
    /*) build="$dir" ;;
    *) build="$root/$dir" ;;
esac
server="$build/server/quorva_server"
dolvane="$build/dolvane/bin/Dolvane"
if [ ! -x "$server" ]; then
    echo "The camera server program is not built (configure with QUORVA_GUI=ON); 'make test' runs the tests."
    exit 1
fi
mkdir -p "$root/run"
cd "$root/run"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    echo "No display: the camera server runs headless (stop it with Ctrl+C)."
    exec "$server"
fi

if [ -x "$dolvane" ]; then
    exec "$dolvane"
fi
exec "$server"
