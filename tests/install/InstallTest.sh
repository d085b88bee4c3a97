#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks the result as a desktop would use
# it: the files in their places, the desktop entry, the AppStream metadata and the manual
# pages valid, both programs runnable from there.
#
# Usage: InstallTest.sh CMAKE BUILD_DIR PROJECT_VERSION
#
# The installed kostolux must keep its files in $XDG_DATA_HOME/kostolux because it may not
# write into <prefix>/bin. Root may write everywhere whatever the mode bits say, so as root
# the program is run as the unprivileged user nobody (setpriv); otherwise <prefix>/bin is
# made read-only.
set -uo pipefail

cmake=$1
build=$2
version=$3

failures=0
fail() {
    echo "FEHLER: $*" >&2
    failures=$((failures + 1))
}
need() {
    command -v "$1" >/dev/null || {
        echo "FEHLER: $1 fehlt (Paket $2, siehe deps/debian-packages.txt)" >&2
        exit 1
    }
}
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need groff groff-base
need man man-db
need Xvfb xvfb
need xdotool xdotool

tmp=$(mktemp -d)
cleanup() {
    chmod -R u+w "$tmp" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
# Readable for nobody, who runs the installed program when we are root.
chmod 0755 "$tmp"
prefix=$tmp/prefix

if ! "$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log" >&2
    echo "FEHLER: cmake --install ist gescheitert" >&2
    exit 1
fi

# --- The files ------------------------------------------------------------------------------
expected=(
    bin/kostolux
    bin/kostolux-rechner
    share/kostolux/doc/kostolux.htm
    share/kostolux/doc/faq.htm
    share/kostolux/doc/whatsnew.htm
    share/applications/kostolux.desktop
    share/metainfo/org.kostolux.pro.metainfo.xml
    share/man/man1/kostolux.1
    share/man/man1/kostolux-rechner.1
    share/icons/hicolor/scalable/apps/kostolux.svg
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/kostolux.png")
done
for f in "${expected[@]}"; do
    [ -f "$prefix/$f" ] || fail "nicht installiert: $f"
done
for f in bin/kostolux bin/kostolux-rechner; do
    [ -x "$prefix/$f" ] || fail "nicht ausführbar: $f"
done

# The program looks for its help beside itself, then in <exe dir>/../share/kostolux/doc.
for doc in kostolux.htm faq.htm whatsnew.htm; do
    [ -f "$prefix/bin/../share/kostolux/doc/$doc" ] ||
        fail "$doc liegt nicht dort, wo das installierte Programm die Hilfe sucht"
done

# Each PNG must have the size its theme folder promises (IHDR width and height).
png_size() {
    local w h
    read -r w h < <(od -An -tu1 -j16 -N8 "$1" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    echo "${w}x${h}"
}
for png in "$prefix"/share/icons/hicolor/*/apps/kostolux.png; do
    folder=$(basename "$(dirname "$(dirname "$png")")")
    actual=$(png_size "$png")
    [ "$actual" = "$folder" ] || fail "Symbol in $folder ist $actual groß"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/kostolux.svg" ||
    fail "kostolux.svg ist kein SVG"

# --- Desktop entry and AppStream metadata ------------------------------------------------------
desktop=$prefix/share/applications/kostolux.desktop
metainfo=$prefix/share/metainfo/org.kostolux.pro.metainfo.xml
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: Fehler"
[ -z "$out" ] || fail "desktop-file-validate meldet: $out"
for line in 'Name=Kostolux Pro' 'Exec=kostolux' 'Icon=kostolux' 'Terminal=false'; do
    grep -qx "$line" "$desktop" || fail "kostolux.desktop: \"$line\" fehlt"
done
grep -qx 'Categories=Network;.*' "$desktop" || fail "kostolux.desktop: Hauptkategorie Network fehlt"

out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
    fail "appstreamcli validate: $out"
# Pedantic hints do not fail the validation; we want none either.
if grep -qE '^ *[EWIP]: ' <<<"$out"; then
    fail "appstreamcli validate meldet: $out"
fi
# Also checks that the desktop entry named by <launchable> is installed.
out=$(appstreamcli validate-tree --no-net --pedantic "$prefix" 2>&1) ||
    fail "appstreamcli validate-tree: $out"
if grep -qE '^ *[EWIP]: ' <<<"$out"; then
    fail "appstreamcli validate-tree meldet: $out"
fi
newest=$(grep -m1 -o '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[ "$newest" = "$version" ] ||
    fail "neueste Version in der Metainfo ist $newest, das Programm ist $version"
grep -q '<launchable type="desktop-id">kostolux.desktop</launchable>' "$metainfo" ||
    fail "Metainfo verweist nicht auf kostolux.desktop"

# --- Manual pages ----------------------------------------------------------------------------
for page in kostolux kostolux-rechner; do
    file=$prefix/share/man/man1/$page.1
    out=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$file" 2>&1)
    [ -z "$out" ] || fail "groff meldet für $page.1: $out"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$tmp/man.err")
    [ -s "$tmp/man.err" ] && fail "man meldet für $page.1: $(cat "$tmp/man.err")"
    for section in NAME SYNOPSIS BESCHREIBUNG OPTIONEN BEISPIELE EXIT-STATUS DATEIEN "SIEHE AUCH"; do
        grep -qx "$section" <<<"$text" || fail "$page.1: Abschnitt $section fehlt"
    done
    grep -q "Kostolux Pro $version" <<<"$text" || fail "$page.1: Version $version fehlt"
done
rechner_text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/kostolux-rechner.1" 2>/dev/null)
grep -qx 'BEFEHLE' <<<"$rechner_text" || fail "kostolux-rechner.1: Abschnitt BEFEHLE fehlt"
for command in tarif kosten summe; do
    grep -qE "^       $command " <<<"$rechner_text" || fail "kostolux-rechner.1: Befehl $command fehlt"
done
grep -q 'KOSTOLUX_DFUE' "$prefix/share/man/man1/kostolux.1" || fail "kostolux.1: KOSTOLUX_DFUE fehlt"
# The pages name the help where this install put it, not where the build was configured for.
for page in kostolux kostolux-rechner; do
    grep -q "$prefix/share/kostolux/doc/kostolux.htm" "$prefix/share/man/man1/$page.1" ||
        fail "$page.1 nennt die Hilfe nicht unter $prefix/share/kostolux/doc"
done

# --- The calculator from the prefix ------------------------------------------------------------
rechner=$prefix/bin/kostolux-rechner
out=$("$rechner" --version) || fail "kostolux-rechner --version: Status $?"
[ "$out" = "kostolux-rechner $version" ] || fail "kostolux-rechner --version: \"$out\""
out=$("$rechner" kosten City 15.11.1999 22:01:13 00:04:30 --name Provider)
status=$?
want=$'Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24 Provider\nVerbraucht: CityPlus 0, T-Online 0'
[ $status -eq 0 ] || fail "kostolux-rechner kosten: Status $status"
[ "$out" = "$want" ] || fail "kostolux-rechner kosten: \"$out\""
"$rechner" kosten Mond 15.11.1999 22:01:13 00:04:30 >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || fail "kostolux-rechner mit falscher Zone: Status $status statt 2"
grep -q -- '--version' <<<"$("$rechner" --help)" || fail "kostolux-rechner --help nennt --version nicht"

# --- The display program from the prefix ---------------------------------------------------------
out=$("$prefix/bin/kostolux" --version) || fail "kostolux --version: Status $?"
[ "$out" = "Kostolux Pro $version" ] || fail "kostolux --version: \"$out\""
grep -q '/V:' <<<"$("$prefix/bin/kostolux" --help)" || fail "kostolux --help nennt /V: nicht"

source "$(dirname "$0")/DisplayProgram.sh"
check_display_program "$prefix" "$tmp"

if [ $failures -ne 0 ]; then
    echo "$failures Fehler" >&2
    exit 1
fi
echo "Installation in Ordnung"
