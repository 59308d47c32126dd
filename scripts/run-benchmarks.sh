#!/usr/bin/env bash
# Runs every benchmark program that the bench build produced; arguments after the folder go to
# each program (CI passes a short minimum time). A benchmark that crashes or fails fails the run.
set -euo pipefail
dir="${1:-build-bench}"
shift || true
found=0
for exe in $(find "$dir/bench" -type f -name "bench_*" -executable | sort); do
    found=1
    echo "== $(basename "$exe")"
    if ! "$exe" "$@"; then
        echo "benchmark $(basename "$exe") failed" >&2
        exit 1
    fi
done
if [ "$found" -eq 0 ]; then
    echo "no benchmarks built" >&2
    exit 1
fi
