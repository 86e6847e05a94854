#!/usr/bin/env bash
# The full run of the workstation rounds (test_receipts_workstations, which
# ctest runs with two rounds): 20 rounds of import-patients, import-receipts,
# upgrade and backup started from three workstations at once on a generated
# month of 5,000 receipts, through a private Firebird test server of its own
# (three workstation folders), then the same with three processes of one
# embedded installation. Prints each round and the summary figures.
#   tests/scripts/workstation-rounds.sh [BUILD_DIR] [PORT] [ROUNDS] [RECEIPTS]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
port=${2:-34597}
rounds=${3:-20}
receipts=${4:-5000}
test_program="$build/tests/receipts/test_receipts_workstations"
if [ ! -x "$test_program" ]; then
  echo "workstation-rounds.sh: build test_receipts_workstations first ($test_program)" >&2
  exit 2
fi

server_dir="$build/test-servers/workstation-rounds"
password="rounds-$port"
"$here/firebird-server.sh" start "$server_dir" "$port" "$password"
trap '"$here/firebird-server.sh" stop "$server_dir"' EXIT

mkdir -p "$build/test-tmp"
export QT_QPA_PLATFORM=offscreen TESMARIN_TEST_TMP="$build/test-tmp"
export TESMARIN_TEST_FB_SERVER="127.0.0.1/$port" TESMARIN_TEST_FB_PASSWORD="$password"
export TESMARIN_TEST_FB_DATA="$server_dir/data" TESMARIN_TEST_FB_SCRIPT="$here/firebird-server.sh"
export TESMARIN_TEST_FB_DIR="$server_dir" TESMARIN_TEST_FB_PORT="$port"
export TESMARIN_ROUNDS="$rounds" TESMARIN_ROUND_RECEIPTS="$receipts"
started=$(date +%s)
"$test_program"
echo "workstation rounds: $rounds rounds of $receipts receipts in $(( $(date +%s) - started )) s"
