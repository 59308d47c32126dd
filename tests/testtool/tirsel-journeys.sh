#!/usr/bin/env bash
# The test tool as a user meets it, in a virtual X server with a window manager, against the
# real camera server, all in a network namespace of their own (run it through run-in-netns.sh):
#   - quit (Ctrl+Q) while connected, answering No and Yes to "Reset camera image?", with a
#     project from the command line, and during an automatic run: the program ends with exit
#     code 0 (a hang is reported after 20 s; the time taken is printed);
#   - Cancel in the connect dialog against a host that never answers: the dialog goes at once
#     (long before the 5 s connect time-out);
#   - F1 opens Tirsel's manual in its own help window (no desktop browser here), and Dolvane's
#     Help > Contents likewise;
#   - screenshots for people to look at: the tree with 200 long names, the server log window
#     as it first opens, and the connect balloon at a full-screen window.
# Usage: tirsel-journeys.sh <Tirsel> <quorva_server> <sample maker> <silent host> <Dolvane>
#        <screenshot folder>
set -u
tirsel="$1"
server="$2"
maker="$3"
silent="$4"
dolvane="$5"
shots="$6"

if [ -z "${QUORVA_IN_XVFB:-}" ]; then
    export QUORVA_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

root="$(mktemp -d)"
pids=()
cleanup_all() {
    for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null; kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$root"
}
trap cleanup_all EXIT
unset QT_QPA_PLATFORM
openbox > "$root/openbox.log" 2>&1 &
pids+=($!)
sleep 1

failures=0
fail() {
    echo "FAIL: $journey: $1"
    [ -f "$work/tirsel.log" ] && sed 's/^/  tirsel: /' "$work/tirsel.log" | tail -20
    failures=$((failures + 1))
}

# A fresh user (settings, key file) and a fresh server folder per journey.
begin() {
    journey="$1"
    work="$root/$journey"
    mkdir -p "$work/server"
    export HOME="$work" XDG_CONFIG_HOME="$work/config"
    echo "--- $journey"
}

start_server() {
    (cd "$work/server" && QT_QPA_PLATFORM=offscreen exec "$server" > "$work/server.log" 2>&1) &
    server_pid=$!
    pids+=($server_pid)
    for _ in $(seq 1 100); do
        grep -q " started\." "$work/server.log" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "the server did not start"
    return 1
}

stop_server() {
    kill -CONT "$server_pid" 2>/dev/null
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
}

# find_window <title regex> [tries of 0.2 s]: sets window.
find_window() {
    window=""
    for _ in $(seq 1 "${2:-100}"); do
        window="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)"
        [ -n "$window" ] && return 0
        sleep 0.2
    done
    return 1
}

# start_tirsel [args]: the program with its main window at 0,0 sized 1200 x 800.
start_tirsel() {
    "$tirsel" "$@" > "$work/tirsel.log" 2>&1 &
    tirsel_pid=$!
    pids+=($tirsel_pid)
    find_window "^Tirsel [0-9.]+ Build" || { fail "no main window"; return 1; }
    main="$window"
    xdotool windowmove --sync "$main" 0 0
    xdotool windowsize --sync "$main" 1200 800
    sleep 0.5
}

# key_to <window> <keys...>: the window active, then the keys.
key_to() {
    local target="$1"
    shift
    xdotool windowactivate --sync "$target" 2>/dev/null || xdotool windowfocus "$target"
    sleep 0.3
    xdotool key --clearmodifiers "$@"
}

# key_to_main <keys...>: as key_to for a main window, clicked first on the empty part of its
# menu bar as a user coming back to it would: under Xvfb the toolkit is at times left without
# an active window after a short-lived dialog, and a shortcut typed then goes nowhere.
click_in() {
    xdotool mousemove --window "$1" 600 8 click 1
    sleep 0.2
}
key_to_main() {
    click_in "$main"
    key_to "$main" "$@"
}

connect_tool() {
    key_to_main ctrl+c
    for _ in $(seq 1 50); do
        grep -q "Connected to Tirsel" "$work/server.log" && { sleep 0.5; return 0; }
        sleep 0.1
    done
    fail "the tool did not connect"
    return 1
}

# quit_from <window> <answer y|n>: Ctrl+Q there; "Save project?" answered Discard and "Reset
# camera image?" with the answer; then the program must end with exit code 0.
quit_from() {
    [ "$1" = "$main" ] && click_in "$main"
    key_to "$1" ctrl+q
    if find_window "^(Save project|Reset camera image)\?$" 50; then
        if [ "$(xdotool getwindowname "$window")" = "Save project?" ]; then
            key_to "$window" Tab space # from Save (the default) to Discard
            find_window "^Reset camera image\?$" 50 && key_to "$window" "alt+$2"
        else
            key_to "$window" "alt+$2"
        fi
    fi
    local start
    start=$(date +%s%N)
    for _ in $(seq 1 200); do
        if ! kill -0 "$tirsel_pid" 2>/dev/null; then
            wait "$tirsel_pid"
            local code=$?
            local millis=$((($(date +%s%N) - start) / 1000000))
            [ "$code" -eq 0 ] || { fail "exit code $code"; return 1; }
            echo "ended with exit code 0, $millis ms after the last answer"
            return 0
        fi
        sleep 0.1
    done
    import -window root "$shots/tirsel-journey-$journey-hang.png"
    fail "still running 20 s after Ctrl+Q"
    kill -KILL "$tirsel_pid"
    return 1
}

# The records item of the tree at the main window's fixed place: its menu's first entry.
analyze_all() {
    xdotool mousemove --window "$main" 90 140 click 3
    sleep 0.5
    xdotool key Down Return
    find_window "^Progress$" 50 || {
        import -window root "$shots/tirsel-journey-$journey-failed.png"
        fail "no run started"
        return 1
    }
    progress="$window"
}

journey_quit_connected() {
    for answer in n y; do
        begin "quit-connected-$answer"
        start_server && start_tirsel && connect_tool && quit_from "$main" "$answer"
        stop_server
    done
}

journey_quit_with_project() {
    begin "quit-with-project-argument"
    QT_QPA_PLATFORM=offscreen "$maker" "$work" 3 > "$work/maker.log" 2>&1 || fail "maker"
    start_server && start_tirsel "$work/sample.kzr" && connect_tool && quit_from "$main" n
    stop_server
}

journey_quit_during_run() {
    begin "quit-during-run"
    QT_QPA_PLATFORM=offscreen "$maker" "$work" 400 > "$work/maker.log" 2>&1 || fail "maker"
    start_server && start_tirsel "$work/sample.kzr" && connect_tool && analyze_all &&
        quit_from "$progress" y
    stop_server
}

journey_connect_cancel() {
    begin "connect-cancel"
    "$silent" 7454 > "$work/silent.log" 2>&1 &
    local silent_pid=$!
    pids+=($silent_pid)
    sleep 0.5
    start_tirsel || return
    key_to_main ctrl+c
    sleep 1 # the attempt waits for the silent host
    # The connect dialog is the window the window manager has made active.
    local dialog
    dialog="$(xdotool getactivewindow 2>/dev/null)"
    if [ -z "$dialog" ] || [ "$dialog" = "$main" ]; then
        import -window root "$shots/tirsel-journey-$journey-failed.png"
        fail "no connect dialog"
        return
    fi
    local start gone=""
    xdotool windowactivate --sync "$dialog" 2>/dev/null
    sleep 0.3
    start=$(date +%s%N)
    xdotool key --clearmodifiers Return # its one button, Cancel
    for _ in $(seq 1 200); do
        if ! xwininfo -id "$dialog" 2>/dev/null | grep -q "IsViewable"; then
            gone=$((($(date +%s%N) - start) / 1000000))
            break
        fi
        sleep 0.02
    done
    if [ -z "$gone" ] || [ "$gone" -ge 4000 ]; then
        fail "the connect dialog stayed after Cancel"
    else
        echo "connect dialog gone $gone ms after Cancel"
    fi
    quit_from "$main" n
    kill "$silent_pid" 2>/dev/null
}

journey_help() {
    begin "help"
    if start_tirsel; then
        key_to_main F1
        if find_window "^Tirsel help$" 50; then
            sleep 0.5
            import -window root "$shots/tirsel-journey-help.png"
            echo "Tirsel help window: $(xdotool getwindowname "$window")"
        else
            fail "F1 opened no help window"
        fi
        quit_from "$main" n
    fi
    "$dolvane" > "$work/dolvane.log" 2>&1 &
    local dolvane_pid=$!
    pids+=($dolvane_pid)
    if find_window "^Dolvane [0-9.]+ Build"; then
        local dolvane_window="$window"
        sleep 1
        click_in "$dolvane_window"
        key_to "$dolvane_window" alt+h
        sleep 0.3
        xdotool key Return # its first entry, "Contents (English)"
        if find_window "^Dolvane help$" 50; then
            echo "Dolvane help window: $(xdotool getwindowname "$window")"
            import -window root "$shots/tirsel-journey-dolvane-help.png"
        else
            import -window root "$shots/tirsel-journey-$journey-failed.png"
            fail "Help > Contents opened no help window in Dolvane"
        fi
    else
        fail "no Dolvane window"
    fi
    kill -TERM "$dolvane_pid" 2>/dev/null
}

journey_screenshots() {
    begin "screenshots"
    QT_QPA_PLATFORM=offscreen "$maker" "$work" 200 \
        "r%1_scene_of_three_parts_under_the_left_lamp" > "$work/maker.log" 2>&1 || fail "maker"
    if start_server && start_tirsel "$work/sample.kzr"; then
        import -window root "$shots/tirsel-journey-tree.png"
        connect_tool
        key_to_main alt+v
        sleep 0.3
        xdotool key Up Return
        sleep 1
        import -window root "$shots/tirsel-journey-server-log.png"
        key_to_main ctrl+c # disconnect again (the camera image question: No)
        find_window "^Reset camera image\?$" 25 && key_to "$window" alt+n
        sleep 6 # the disconnect balloon has gone
        # The place of a maximized window: its frame fills the screen, the status bar lies at
        # the screen's bottom edge.
        xdotool windowmove --sync "$main" 0 0
        sleep 0.3
        eval "$(xdotool getwindowgeometry --shell "$main")"
        xdotool windowsize --sync "$main" $((1600 - 2 * X)) $((1000 - Y - X))
        sleep 1
        key_to_main ctrl+c
        sleep 1
        import -window root "$shots/tirsel-journey-balloon.png"
        quit_from "$main" n
    fi
    stop_server
}

for name in ${JOURNEYS:-quit_connected quit_with_project quit_during_run connect_cancel help \
    screenshots}; do
    "journey_$name"
done

echo "screenshots: $shots/tirsel-journey-*.png"
[ "$failures" -eq 0 ] || { echo "$failures journey(s) failed"; exit 1; }
echo "all journeys passed"
