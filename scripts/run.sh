#!/usr/bin/env bash
# Starts the system from a build folder: the camera server in ./run (where it keeps config.xml)
# and, on a desktop, the configuration client and the test tool when they are built. Without a
# display the server runs headless and its log goes to the terminal.
set -euo pipefail
dir="${1:-build}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "$dir" in
    /*) build="$dir" ;;
    *) build="$root/$dir" ;;
esac
server="$build/server/quorva_server"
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

clients=()
for client in "$build/configclient/Dolvane" "$build/testtool/Tirsel"; do
    if [ -x "$client" ]; then
        clients+=("$client")
    fi
done
if [ ${#clients[@]} -eq 0 ]; then
    exec "$server"
fi

"$server" &
server_pid=$!
trap 'kill -TERM "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
pids=()
for client in "${clients[@]}"; do
    "$client" &
    pids+=($!)
done
wait "${pids[@]}" || true
