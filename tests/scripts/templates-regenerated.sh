#!/bin/bash
# The page templates in src/print/templates are what make_templates.py
# writes: regenerates them into a temporary folder and compares them byte for
# byte with the ones compiled into the program.
set -euo pipefail
templates="$1"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$templates/make_templates.py" "$out" >/dev/null
status=0
count=0
for generated in "$out"/*.json; do
    name=$(basename "$generated")
    count=$((count + 1))
    if ! cmp -s "$generated" "$templates/$name"; then
        echo "differs from make_templates.py: $name"
        status=1
    fi
done
if [ "$count" -eq 0 ]; then
    echo "make_templates.py wrote no template"
    exit 1
fi
exit $status
