#!/usr/bin/env bash
# Runs every benchmark program that the bench build produced.
set -euo pipefail
dir="${1:-build-bench}"
found=0
for exe in $(find "$dir/bench" -type f -name "bench_*" -executable | sort); do
    if [ -x "$exe" ]; then
        found=1
        echo "== $(basename "$exe")"
        "$exe"
    fi
done
if [ "$found" -eq 0 ]; then echo "no benchmarks built"; fi
