#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for a bounded time on a copy of its
# seed corpus.
set -euo pipefail
dir="${1:-build-fuzz}"
seconds="${2:-20}"
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVA_FUZZERS=ON -DQUORVA_SANITIZE=ON -DQUORVA_GUI=OFF >/dev/null
# Only the harnesses (and what they link) are built here.
targets=$(ninja -C "$dir" -t targets all | grep -oE '^fuzz_[A-Za-z0-9_]+' | sort -u)
if [ -z "$targets" ]; then echo "fuzzers run: 0"; exit 0; fi
# shellcheck disable=SC2086
cmake --build "$dir" -j "$(nproc)" --target $targets >"$dir/fuzz-build.log" 2>&1 ||
    { tail -50 "$dir/fuzz-build.log"; exit 1; }
ran=0
for exe in $(find "$dir/fuzz" -type f -name "fuzz_*" -executable | sort); do
    name="$(basename "$exe")"
    seeds="fuzz/corpus/${name#fuzz_}"
    work="$(mktemp -d)"
    if [ -d "$seeds" ]; then cp -r "$seeds"/. "$work"/; fi
    echo "== $name for ${seconds}s"
    "$exe" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=0 "$work" >"$work.log" 2>&1 || { tail -50 "$work.log"; exit 1; }
    tail -1 "$work.log"
    rm -rf "$work" "$work.log"
    ran=$((ran + 1))
done
echo "fuzzers run: $ran"
