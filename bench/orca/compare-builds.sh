#!/usr/bin/env bash
# Runs tesmarin_bench_orca of two builds in turn in one run (each generates
# the same month) and compares their exported files byte for byte:
#   bench/orca/compare-builds.sh BEFORE_EXE AFTER_EXE [ROUNDS] [BENCH_ARGS...]
# Prints each run's figures under its name, then "files identical" (exit 0)
# or the first difference (exit 1).
set -euo pipefail
before=$1
after=$2
rounds=${3:-1}
shift $(( $# >= 3 ? 3 : 2 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for round in $(seq 1 "$rounds"); do
  for name in before after; do
    exe=$before
    [ "$name" = after ] && exe=$after
    echo "== $name (round $round): $exe"
    "$exe" --runs 1 --keep "$work/$name.csv" "$@" | grep -E '^  (export|bare fetch|ratio)'
  done
done
if cmp "$work/before.csv" "$work/after.csv"; then
  echo "files identical: $(wc -c < "$work/after.csv") bytes, md5 $(md5sum < "$work/after.csv" | cut -d' ' -f1)"
else
  exit 1
fi
