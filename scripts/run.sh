#!/usr/bin/env bash
# Installs the packages, builds Tesmarin, prepares the program folder on first
# run (embedded databases, settings) and starts the program.
#   scripts/run.sh [--home DIR]     (default program folder: ./home)
set -euo pipefail
cd "$(dirname "$0")/.."
home="$PWD/home"
if [ "${1:-}" = "--home" ] && [ -n "${2:-}" ]; then home="$2"; fi
bash scripts/install-deps.sh
# Its own build folder: the test command's folder (build/) keeps its options.
build=build-run
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMARIN_BUILD_TESTS=OFF -DTESMARIN_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j"$(nproc)" --target tesmarin tesmarin-admin tesmarin-restore
mkdir -p "$home"
"./$build/src/app/tesmarin-admin" init --home "$home"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found; starting under Xvfb" >&2
  exec xvfb-run -a "./$build/src/app/tesmarin" --home "$home"
fi
exec "./$build/src/app/tesmarin" --home "$home"
