#!/usr/bin/env bash
# Checks what the program installs: the desktop entry, the AppStream data, the man page, the
# installed file list against data/install-manifest.txt, the Debian package and the installed
# program's --version. The first argument is the package build directory (default: build-package).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-package}

echo "== desktop entry =="
desktop-file-validate data/tolvane.desktop

echo "== AppStream =="
# The id is the desktop file's name, as the desktop entry is named; no reverse domain exists.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info data/tolvane.metainfo.xml

echo "== man page =="
warnings=$(MANWIDTH=80 man --warnings -l data/tolvane.1 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "$warnings"
    exit 1
fi

echo "== package =="
deb=$(bash scripts/package.sh "$dir")
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6serialport6 libvterm0 \
    libtelnet2 fonts-nanum-coding; do
    grep -qw -- "$p" <<<"$depends" || { echo "Depends lacks $p: $depends"; exit 1; }
done

echo "== installed files =="
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage/destdir" cmake --install "$dir" --prefix /usr >/dev/null
(cd "$stage/destdir" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$stage/installed"
LC_ALL=C sort data/install-manifest.txt | diff -u - "$stage/installed"
# The package holds the same files.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print substr($6, 3) }' | LC_ALL=C sort >"$stage/packaged"
diff -u "$stage/installed" "$stage/packaged"
for size in 16 22 24 32 48 64 128 256; do
    file "$stage/destdir/usr/share/icons/hicolor/${size}x${size}/apps/tolvane.png" \
        | grep -q "PNG image data, $size x $size" || { echo "bad ${size}px icon"; exit 1; }
done
grep -q '<svg' "$stage/destdir/usr/share/icons/hicolor/scalable/apps/tolvane.svg"

echo "== installed program =="
version=$(sed -nE 's/^project\(Tolvane VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
out=$("$stage/destdir/usr/bin/tolvane" --version)
echo "$out"
[ "$out" = "Tolvane $version" ] || { echo "unexpected --version output"; exit 1; }
echo "install checks passed"
