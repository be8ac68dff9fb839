#!/usr/bin/env bash
# Builds the Debian package into the directory given as the first argument (default:
# build-package): a release build of the program alone, then "cpack -G DEB".
# Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-package}
BUILD_TYPE=${BUILD_TYPE:-Release} bash scripts/build.sh "$dir" \
    -DTOLVANE_TESTS=OFF -DTOLVANE_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr >&2
(cd "$dir" && cpack -G DEB >&2)
version=$(sed -nE 's/^project\(Tolvane VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
deb="$dir/tolvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package.sh: $deb was not made" >&2; exit 1; }
echo "$deb"
