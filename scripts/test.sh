#!/usr/bin/env bash
# Installs the packages, builds Tesmarin and runs every test with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Every option that decides what is built is given, so a build folder
# configured differently before (or by hand) still builds the tests.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMARIN_BUILD_TESTS=ON -DTESMARIN_BUILD_BENCHMARKS=ON
cmake --build build -j"$(nproc)"
cd build
# A test list that came out empty is a failure, not a pass.
ctest --output-on-failure --no-tests=error -j2
