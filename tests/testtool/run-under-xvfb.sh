#!/usr/bin/env bash
# Runs Tirsel in a virtual X server as a user would, with a project named on its command line:
# waits for its main window by title, saves a screenshot, closes the window with Ctrl+Q and checks
# that the program ends with exit code 0. Fails when the window never appears or the program dies.
# Usage: run-under-xvfb.sh <Tirsel> <sample project maker> <screenshot.png>
set -u
program="$1"
maker="$2"
shot="$3"

if [ -z "${QUORVA_IN_XVFB:-}" ]; then
    export QUORVA_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Settings of this run only.
export XDG_CONFIG_HOME="$work/config"
export HOME="$work"

QT_QPA_PLATFORM=offscreen "$maker" "$work" > "$work/maker.log" 2>&1 || {
    echo "FAIL: the sample project could not be made"; cat "$work/maker.log"; exit 1; }
unset QT_QPA_PLATFORM

"$program" "$work/sample.kzr" > "$work/out.log" 2>&1 &
pid=$!

fail() {
    echo "FAIL: $1"
    cat "$work/out.log"
    kill -KILL "$pid" 2>/dev/null
    exit 1
}

title='^Tirsel [0-9]+\.[0-9]+\.[0-9]+ Build [0-9]+ - sample\.kzr'
window=""
for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || fail "Tirsel ended before its window appeared"
    window="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1)"
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || fail "no window titled 'Tirsel <version> - sample.kzr' within 30 s"
echo "window $window: $(xdotool getwindowname "$window")"

sleep 1 # let the first paint finish
import -window root "$shot" || fail "screenshot could not be saved"
echo "screenshot: $shot"
kill -0 "$pid" 2>/dev/null || fail "Tirsel died after showing its window"

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --clearmodifiers ctrl+q

for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        code=$?
        [ "$code" -eq 0 ] || fail "Tirsel ended with exit code $code"
        echo "Tirsel ended with exit code 0"
        exit 0
    fi
    sleep 0.2
done
fail "Tirsel did not end within 20 s after Ctrl+Q"
