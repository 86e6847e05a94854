#!/bin/bash
# make_templates.py names the plan sheets' objects by the fields of
# src/plan/model/PlanField.h and refuses a name that is no field: runs a copy
# of the generator beside a field list without HomeWaist (the home waist's
# circle) and expects it to stop, naming the object, with nothing written;
# the same copy beside the whole list writes the sheets.
set -euo pipefail
source_root="$1" # the repository's src folder
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/print/templates" "$work/src/plan/model" "$work/out" "$work/whole"
cp "$source_root/print/templates/make_templates.py" "$work/src/print/templates/"
cp "$source_root/plan/model/PlanField.h" "$work/src/plan/model/"
python3 "$work/src/print/templates/make_templates.py" "$work/whole" >/dev/null
if [ ! -s "$work/whole/plan2026.json" ]; then
    echo "the generator wrote no plan2026.json beside the whole field list"
    exit 1
fi
grep -q 'X(HomeWaist)' "$work/src/plan/model/PlanField.h"
sed -i 's/X(HomeWaist) //' "$work/src/plan/model/PlanField.h"
if python3 "$work/src/print/templates/make_templates.py" "$work/out" >"$work/log" 2>&1; then
    echo "make_templates.py accepted the object HomeWaist with no such field"
    exit 1
fi
if ! grep -q 'HomeWaist' "$work/log"; then
    echo "the refusal does not name HomeWaist:"
    cat "$work/log"
    exit 1
fi
if ls "$work/out"/plan*.json >/dev/null 2>&1; then
    echo "a plan sheet was written though its names were refused: $(ls "$work/out")"
    exit 1
fi
