#!/usr/bin/env bash
# Builds every release file into dist/ (or the directory ZOLT_DIST_DIR names):
#   zolt_VERSION_amd64.deb   the Debian package (cpack; cmake/packaging.cmake)
#   zolt-VERSION-win64.zip   zolt.exe for 64-bit Windows, README.txt (the
#   zolt-VERSION-win32.zip   manual, doc/manual.md, as it holds for Windows),
#                            LICENSE.txt, CHANGELOG.txt
#   SHA256SUMS               the checksums of the three
# The builds are made in build-package/ (or ZOLT_PACKAGE_BUILD_DIR), with
# warnings as errors and without the tests. What goes into the files depends
# only on the sources: every date is SOURCE_DATE_EPOCH (by default the time of
# the last commit), no path of this checkout is written into a program, and
# archive entries come in a fixed order, so two builds of one commit give
# the same bytes. Installs what it needs when run as root. Builds with
# CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, else one a processor.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/ensure_deps.sh package
mkdir -p "${ZOLT_DIST_DIR:-dist}"
dist=$(cd "${ZOLT_DIST_DIR:-dist}" && pwd)
build=${ZOLT_PACKAGE_BUILD_DIR:-build-package}
mkdir -p "$build"
build=$(cd "$build" && pwd)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=$(stat -c %Y CHANGELOG.md)
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
# The paths of the sources and of the build, in what the compiler writes
# (the debugging information, whose digest is the program's build ID), as
# the same names wherever they are (for two that match, the last wins).
prefix_map="-ffile-prefix-map=$root=. -ffile-prefix-map=$build=build-package"

# The Linux program with Debian's hardening flags, and its package.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build/linux" -DCMAKE_BUILD_TYPE=None -DZOLT_TESTS=OFF -DZOLT_PACKAGE=ON -DZOLT_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $prefix_map" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build/linux" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/linux/CMakeCache.txt")
deb=zolt_${version}_$(dpkg --print-architecture).deb
rm -rf "$build/linux/cpack"
(cd "$build/linux" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
cp "$build/linux/cpack/$deb" "$dist/$deb"

# The two zolt.exe builds, checked for what they import, and their zips.
ZOLT_BUILD_DIR="$build/windows" tools/build_windows.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLT_DEBUG_INFO=full -DZOLT_TESTS=OFF \
  -DZOLT_WERROR=ON -DCMAKE_CXX_FLAGS="$prefix_map" >/dev/null
docs=$build/windows-docs
mkdir -p "$docs"
python3 tools/readme_text.py doc/manual.md "$docs/README.txt" "zolt $version for Windows"
sed 's/$/\r/' LICENSE >"$docs/LICENSE.txt"
sed 's/$/\r/' CHANGELOG.md >"$docs/CHANGELOG.txt"
zips=()
for kind in win64 win32; do
  exe=$build/windows/zolt.exe
  [ $kind = win32 ] && exe=$build/windows32/zolt.exe
  zips+=("zolt-$version-$kind.zip")
  python3 tools/make_zip.py "$dist/zolt-$version-$kind.zip" zolt.exe="$exe" README.txt="$docs/README.txt" \
    LICENSE.txt="$docs/LICENSE.txt" CHANGELOG.txt="$docs/CHANGELOG.txt"
done

(cd "$dist" && sha256sum "$deb" "${zips[@]}" >SHA256SUMS)
echo "$dist:"
(cd "$dist" && ls -l "$deb" "${zips[@]}" SHA256SUMS)
