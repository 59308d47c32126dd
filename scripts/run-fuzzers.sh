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
# Each harness runs on a copy of its seeds; they run side by side, one per core.
run_one() {
    local exe="$1" seconds="$2"
    local name seeds work
    name="$(basename "$exe")"
    seeds="fuzz/corpus/${name#fuzz_}"
    work="$(mktemp -d)"
    if [ -d "$seeds" ]; then cp -r "$seeds"/. "$work"/; fi
    if ! "$exe" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=0 "$work" >"$work.log" 2>&1; then
        echo "== $name FAILED"
        tail -50 "$work.log"
        return 1
    fi
    echo "== $name for ${seconds}s: $(tail -1 "$work.log")"
    rm -rf "$work" "$work.log"
}
export -f run_one
exes=$(find "$dir/fuzz" -type f -name "fuzz_*" -executable | sort)
# xargs stops with an error when any harness found something.
printf '%s\n' $exes | xargs -P "$(nproc)" -I{} bash -c 'run_one "$1" "$2"' _ {} "$seconds" ||
    exit 1
echo "fuzzers run: $(printf '%s\n' $exes | grep -c .)"
