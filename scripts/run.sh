#!/usr/bin/env bash
# Starts the system from a build folder.
set -euo pipefail
dir="${1:-build}"
if [ -x "$dir/server/quorva_server" ]; then
    mkdir -p run
    cd run
    exec "../$dir/server/quorva_server"
fi
echo "The camera server program is not built yet; 'make test' runs the tests."
