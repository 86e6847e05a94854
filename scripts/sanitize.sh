#!/usr/bin/env bash
# Builds the programs and tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own (build-sanitize/)
# and runs every test with ctest. Any report of either sanitizer ends the
# test that raised it with a failure.
#
#   scripts/sanitize.sh [cmake options...]
#
# JOBS sets the number of parallel compile jobs (default: every processor);
# extra arguments go to cmake, e.g. -DTESMARIN_TEST_FB_PORT=31517
# -DTESMARIN_TEST_PG_PORT=31518 for the ports of the private test servers.
# CTEST_ARGS adds ctest options (e.g. CTEST_ARGS="-R test_receipts").
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
jobs="${JOBS:-$(nproc)}"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTESMARIN_BUILD_TESTS=ON -DTESMARIN_BUILD_BENCHMARKS=OFF \
    -DTESMARIN_BUILD_FUZZERS=OFF "-DCMAKE_CXX_FLAGS=-O1 ${sanitizers}" \
    "-DCMAKE_EXE_LINKER_FLAGS=${sanitizers}" "-DCMAKE_SHARED_LINKER_FLAGS=${sanitizers}" "${launcher[@]}" "$@"
cmake --build build-sanitize -j"${jobs}"

# Leaks of the libraries we load but do not own (the Firebird client and
# engine, fontconfig, the Qt platform plug-ins) are left out by
# tests/sanitize/lsan.supp; every report of our own code counts.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# use_tls=0: the leak checker of this compiler's runtime crashes ("Tracer
# caught signal 11") while it reads the thread-local storage of libraries
# loaded at run time (the database engine's plug-ins) on this C library.
# Without thread-local storage as a root, memory reached only from there is
# reported instead: more reports, never fewer, and those of libraries not
# ours are listed in the suppressions.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=${root}/tests/sanitize/lsan.supp:print_suppressions=0:use_tls=0}"
cd build-sanitize
# shellcheck disable=SC2086 # CTEST_ARGS is a list of options
ctest --output-on-failure --no-tests=error -j2 ${CTEST_ARGS:-}
