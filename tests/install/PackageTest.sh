#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with tools/package and checks it as apt and dpkg would see it:
# the control data, the file list, lintian, then the programs unpacked into a scratch root,
# the display program started under Xvfb from there.
#
# Usage: PackageTest.sh SOURCE_DIR BUILD_DIR PROJECT_VERSION
set -uo pipefail

source_dir=$1
build=$2
version=$3

failures=0
fail() {
    echo "FEHLER: $*" >&2
    failures=$((failures + 1))
}
for tool in dpkg-deb dpkg-shlibdeps lintian Xvfb xdotool; do
    command -v "$tool" >/dev/null || {
        echo "FEHLER: $tool fehlt (siehe deps/debian-packages.txt)" >&2
        exit 1
    }
done

tmp=$(mktemp -d)
cleanup() {
    chmod -R u+w "$tmp" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
# Readable for nobody, who runs the unpacked program when we are root.
chmod 0755 "$tmp"

# A package tree per build folder: two test runs of different checkouts never share one.
# Debian's flags (fortification, optimisation) bring warnings of their own, which the
# developer's build never sees: here they are errors.
if ! KOSTOLUX_WERROR=ON KOSTOLUX_PACKAGE_TREE=$build/package-tree "$source_dir/tools/package" \
    "$tmp" >"$tmp/package.log" 2>&1; then
    cat "$tmp/package.log" >&2
    echo "FEHLER: tools/package ist gescheitert" >&2
    exit 1
fi
# What -Werror does not stop, such as the linker's warnings.
if grep -q 'warning:' "$tmp/package.log"; then
    fail "tools/package warnt: $(grep 'warning:' "$tmp/package.log")"
fi
arch=$(dpkg --print-architecture)
deb=$tmp/kostolux_${version}-1_${arch}.deb
[ "$(tail -1 "$tmp/package.log")" = "$deb" ] || fail "tools/package nennt $(tail -1 "$tmp/package.log")"
[ -f "$deb" ] || {
    echo "FEHLER: $deb fehlt; geschrieben: $(ls "$tmp")" >&2
    exit 1
}

# --- Control data ----------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kostolux ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version) statt $version-1"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = net ] || fail "Section: $(field Section)"
# The package names of a relation field, one a line, without versions and alternatives.
names() { tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//'; }
depends=$(field Depends)
# From the linked libraries (dpkg-shlibdeps) and what the programs need without linking it.
# The keyring's, sound's and printing libraries come from the modules the program loads on
# demand: dpkg-shlibdeps must have read those too.
for dep in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libsecret-1-0 \
    libcanberra0 libqt6printsupport6 libx11-6 libsodium23 fonts-liberation2 qt6-translations-l10n xdg-utils; do
    names <<<"$depends" | grep -qxF "$dep" || fail "Depends ohne $dep: $depends"
done
names <<<"$(field Recommends)" | grep -qxF gnome-keyring ||
    fail "Recommends ohne Schlüsselbund: $(field Recommends)"
names <<<"$depends" | grep -qxF gnome-keyring && fail "der Schlüsselbund ist nur empfohlen"
description=$(field Description)
grep -q 'charge units' <<<"$description" || fail "Beschreibung ohne englischen Teil"
grep -q 'zählt die Gebühreneinheiten' <<<"$description" || fail "Beschreibung ohne deutschen Teil"
grep -q '<.*@.*>' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"

# No maintainer scripts: nothing to do beyond placing files (the menu, icon and manual page
# caches are updated by the triggers of their own packages).
dpkg-deb -e "$deb" "$tmp/control"
control_files=$(cd "$tmp/control" && ls | sort | tr '\n' ' ')
[ "$control_files" = "control md5sums " ] || fail "Steuerdateien: $control_files"

# --- Files ---------------------------------------------------------------------------------
expected=(
    usr/bin/kostolux
    usr/bin/kostolux-rechner
    usr/share/applications/kostolux.desktop
    usr/share/doc/kostolux/changelog.Debian.gz
    usr/share/doc/kostolux/copyright
    usr/share/icons/hicolor/scalable/apps/kostolux.svg
    usr/share/kostolux/doc/faq.htm
    usr/share/kostolux/doc/kostolux.htm
    usr/share/kostolux/doc/whatsnew.htm
    usr/share/man/man1/kostolux-rechner.1.gz
    usr/share/man/man1/kostolux.1.gz
    usr/share/metainfo/org.kostolux.pro.metainfo.xml
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/kostolux/libkostolux-keyring.so"
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/kostolux/libkostolux-print.so"
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/kostolux/libkostolux-sound.so"
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kostolux.png")
done
# "mode owner/group size date time ./path"
dpkg-deb -c "$deb" >"$tmp/contents"
actual=$(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' "$tmp/contents" | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "Dateiliste weicht ab: $(diff <(echo "$wanted") <(echo "$actual"))"
awk '$2 != "root/root" { print "FEHLER: nicht root gehörend: " $0; bad = 1 } END { exit bad }' \
    "$tmp/contents" >&2 || fail "Besitzer"
awk '$6 ~ /^\.\/usr\/bin\// && $1 ~ /^-/ && $1 != "-rwxr-xr-x" { print; bad = 1 }
     $6 !~ /^\.\/usr\/bin\// && $1 ~ /^-/ && $1 != "-rw-r--r--" { print; bad = 1 }
     $1 ~ /^d/ && $1 != "drwxr-xr-x" { print; bad = 1 } END { exit bad }' "$tmp/contents" >&2 ||
    fail "Dateirechte"

# --- lintian ---------------------------------------------------------------------------------
lintian --no-cfg --display-info --tag-display-limit 0 "$deb" >"$tmp/lintian.txt" 2>&1
if grep -q '^E: ' "$tmp/lintian.txt"; then
    fail "lintian meldet Fehler: $(grep '^E: ' "$tmp/lintian.txt")"
fi
# Every binary, the modules loaded on demand too, is built with the hardening flags.
if grep -q ': hardening-' "$tmp/lintian.txt"; then
    fail "ohne Härtung gebaut: $(grep ': hardening-' "$tmp/lintian.txt")"
fi
grep -E '^[WI]: ' "$tmp/lintian.txt" | sed 's/^/lintian: /'

# --- Unpacked ----------------------------------------------------------------------------------
root=$tmp/root
dpkg-deb -x "$deb" "$root"
# The manual pages and the help name the installed paths.
for page in kostolux kostolux-rechner; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q '/usr/share/kostolux/doc/kostolux\.htm' ||
        fail "$page.1 nennt /usr/share/kostolux/doc/kostolux.htm nicht"
done
out=$("$root/usr/bin/kostolux-rechner" --version) || fail "kostolux-rechner --version: Status $?"
[ "$out" = "kostolux-rechner $version" ] || fail "kostolux-rechner --version: \"$out\""
out=$("$root/usr/bin/kostolux" --version) || fail "kostolux --version: Status $?"
[ "$out" = "Kostolux Pro $version" ] || fail "kostolux --version: \"$out\""
grep -qx 'Exec=kostolux' "$root/usr/share/applications/kostolux.desktop" ||
    fail "der Starter ruft nicht kostolux auf"

source "$(dirname "$0")/DisplayProgram.sh"
check_display_program "$root/usr" "$tmp"

if [ $failures -ne 0 ]; then
    echo "$failures Fehler" >&2
    exit 1
fi
echo "Paket $(basename "$deb") in Ordnung"
