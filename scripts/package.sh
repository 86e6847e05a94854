#!/usr/bin/env bash
# Builds the Debian package of Tesmarin: a Release build of the programs in a
# build folder of its own (build-package/, so the developers' build-run/ and
# build/ keep their options), then CPack makes
#   build-package/package/tesmarin_<version>_amd64.deb
# with the version of the project (CMakeLists.txt, project(... VERSION)).
#   scripts/package.sh [--jobs N]
# Needs the packages of scripts/install-deps.sh (run it first as root).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
if [ "${1:-}" = "--jobs" ] && [ -n "${2:-}" ]; then jobs="$2"; fi
build="build-package"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Debian's build flags, hardening included (format checks, fortified
# functions, stack protector, PIE, read-only relocations, immediate binding):
# the programs read files from outside (receipt files, master files, back-ups).
# Given at every configure, so a build folder made before keeps no old flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESMARIN_BUILD_TESTS=OFF \
  -DTESMARIN_BUILD_BENCHMARKS=OFF -DTESMARIN_BUILD_FUZZERS=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)"
cmake --build "$build" -j"$jobs"
rm -f "$build"/package/tesmarin_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/package/tesmarin_*_amd64.deb)
echo "package.sh: $deb"
if command -v lintian >/dev/null; then
  # Errors and warnings fail the script (the overrides in
  # packaging/debian/lintian-overrides give their reasons); the
  # informational tags are listed, the hardening ones among them.
  lintian --fail-on error,warning --display-info "$deb"
fi
