#!/usr/bin/env bash
# Fails when a program links a screen library of Qt (Widgets, Charts,
# PrintSupport), directly or through another library:
#   no-screen-libraries.sh PROGRAM
set -euo pipefail
program="$1"
if ! libraries="$(ldd "$program")"; then
    echo "ldd could not read ${program}" >&2
    exit 1
fi
# A program that lists no Qt library at all was not read as expected.
if ! grep -q 'libQt6Core' <<< "${libraries}"; then
    echo "ldd lists no Qt library for ${program}:" >&2
    echo "${libraries}" >&2
    exit 1
fi
if grep -E 'libQt6(Widgets|Charts|PrintSupport|OpenGLWidgets)' <<< "${libraries}"; then
    echo "${program} links the screen libraries above" >&2
    exit 1
fi
echo "${program}: no Qt Widgets, Charts or PrintSupport"
