# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the installation tests: starts an installed kostolux under Xvfb as a desktop
# would, with its data folder in a home of the test's own, waits for the display window,
# ends it with SIGTERM and checks where it kept its files. Needs fail() of the caller.

# Runs inside the X server: start, wait for the display window, SIGTERM, exit status.
DISPLAY_SESSION=$(cat <<'SESSION'
set -u
# A private lock folder: a kostolux of the developer's session must not stop this one.
env -i PATH="$PATH" DISPLAY="$DISPLAY" \
    HOME="$TEST_HOME" XDG_DATA_HOME="$TEST_HOME/.local/share" \
    XDG_RUNTIME_DIR="$TEST_RUNTIME" KOSTOLUX_DFUE=none LANG=C.UTF-8 \
    $TEST_RUN_AS "$TEST_PREFIX/bin/kostolux" &
pid=$!
window=
for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Kostolux Pro$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "FEHLER: das Anzeigefenster erscheint nicht" >&2
    kill -KILL "$pid" 2>/dev/null
    exit 1
fi
geometry=$(xdotool getwindowgeometry "$window" | grep Geometry)
echo "Anzeigefenster: $geometry"
kill -TERM "$pid"
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FEHLER: kostolux endet nicht auf SIGTERM" >&2
    kill -KILL "$pid"
    exit 1
fi
wait "$pid"
exit $?
SESSION
)

# check_display_program PREFIX TMP: PREFIX/bin/kostolux, scratch files below TMP.
check_display_program() {
    local prefix=$1 tmp=$2
    local home=$tmp/home runtime=$tmp/runtime status ini ini_text leftovers user group
    mkdir -p "$home" "$runtime"
    chmod 0700 "$runtime"
    chmod a-w "$prefix/bin"
    local run_as=()
    # Root may write everywhere whatever the mode bits say: as root the program runs as the
    # unprivileged user nobody, who may not write into PREFIX/bin.
    if [ "$(id -u)" -eq 0 ]; then
        user=$(id -u nobody 2>/dev/null) || {
            echo "FEHLER: als root braucht der Test den Benutzer nobody" >&2
            exit 1
        }
        group=$(id -g nobody)
        chown "$user:$group" "$home" "$runtime"
        run_as=(setpriv --reuid="$user" --regid="$group" --clear-groups --)
    fi
    printf '%s\n' "$DISPLAY_SESSION" >"$tmp/session.sh"
    # The server picks a free display itself (-displayfd): xvfb-run -a guesses one and races
    # with other servers starting at the same time. Without an authority file it takes the
    # local connections of every user, so the program may run as another.
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
    local xvfb=$! number=
    for _ in $(seq 100); do
        number=$(head -1 "$tmp/display" 2>/dev/null)
        [ -n "$number" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$number" ]; then
        fail "Xvfb startet nicht: $(cat "$tmp/xvfb.log")"
        kill "$xvfb" 2>/dev/null
        return
    fi
    DISPLAY=:$number TEST_PREFIX=$prefix TEST_HOME=$home TEST_RUNTIME=$runtime \
        TEST_RUN_AS="${run_as[*]}" bash "$tmp/session.sh"
    status=$?
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    [ $status -eq 0 ] || fail "kostolux unter Xvfb: Status $status"
    ini=$home/.local/share/kostolux/kostolux.INI
    if [ -f "$ini" ]; then
        # INI files have DOS line ends.
        ini_text=$(tr -d '\r' <"$ini")
        grep -qx '\[Fenster\]' <<<"$ini_text" || fail "kostolux.INI ohne [Fenster]"
        grep -qx "LogFile=$home/.local/share/kostolux/kostolux.LOG" <<<"$ini_text" ||
            fail "kostolux.INI: Logdatei nicht im Datenordner: $(grep LogFile= <<<"$ini_text")"
    else
        fail "kostolux hat $ini nicht geschrieben"
    fi
    leftovers=$(find "$prefix/bin" -mindepth 1 ! -name kostolux ! -name kostolux-rechner)
    [ -z "$leftovers" ] || fail "Dateien im Programmordner der Installation: $leftovers"
}
