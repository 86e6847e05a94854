#!/usr/bin/env bash
# Checks that every C++ source of the repository is formatted as
# .clang-format says (clang-format --dry-run --Werror); lists the files that
# are not and fails. Format them with clang-format -i.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' sources < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
if [ ${#sources[@]} -eq 0 ]; then
    echo "check-format: no sources found" >&2
    exit 1
fi
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "check-format: the files above are not formatted (clang-format -i FILE...)" >&2
    exit 1
fi
echo "check-format: ${#sources[@]} files formatted"
