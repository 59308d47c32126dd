#!/usr/bin/env bash
# Runs a desktop program in a virtual X server as a user would: waits for its main window by
# title, saves a screenshot, closes the window with Ctrl+Q and checks that the program ends with
# exit code 0. Fails when the window never appears or the program dies on the way.
# Usage: run-under-xvfb.sh <screenshot.png> <title regex> [--prepare <maker>] -- <program> [args]
# A maker is run first (offscreen) with the run's folder as its argument; "@WORK@" in the
# program's arguments stands for that folder.
set -u
shot="$1"
title="$2"
shift 2
maker=""
if [ "${1:-}" = "--prepare" ]; then
    maker="$2"
    shift 2
fi
[ "${1:-}" = "--" ] || { echo "usage: $0 <screenshot> <title> [--prepare <maker>] -- <program>"; exit 2; }
shift

if [ -z "${QUORVA_IN_XVFB:-}" ]; then
    export QUORVA_IN_XVFB=1
    if [ -n "$maker" ]; then
        exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$shot" "$title" --prepare "$maker" -- "$@"
    fi
    exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$shot" "$title" -- "$@"
fi

program="$1"
shift
name="$(basename "$program")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Settings of this run only.
export XDG_CONFIG_HOME="$work/config"
export HOME="$work"
unset QT_QPA_PLATFORM

if [ -n "$maker" ]; then
    QT_QPA_PLATFORM=offscreen "$maker" "$work" > "$work/maker.log" 2>&1 || {
        echo "FAIL: $maker failed"; cat "$work/maker.log"; exit 1; }
fi
args=()
for arg in "$@"; do
    args+=("${arg//@WORK@/$work}")
done

"$program" "${args[@]}" > "$work/out.log" 2>&1 &
pid=$!

fail() {
    echo "FAIL: $1"
    cat "$work/out.log"
    kill -KILL "$pid" 2>/dev/null
    exit 1
}

window=""
for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || fail "$name ended before its window appeared"
    window="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1)"
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || fail "no window titled '$title' within 30 s"
echo "window $window: $(xdotool getwindowname "$window")"

sleep 1 # let the first paint finish
import -window root "$shot" || fail "screenshot could not be saved"
echo "screenshot: $shot"
kill -0 "$pid" 2>/dev/null || fail "$name died after showing its window"

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --clearmodifiers ctrl+q

for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        code=$?
        [ "$code" -eq 0 ] || fail "$name ended with exit code $code"
        echo "$name ended with exit code 0"
        exit 0
    fi
    sleep 0.2
done
fail "$name did not end within 20 s after Ctrl+Q"
