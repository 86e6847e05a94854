#!/usr/bin/env bash
# Kills imports at random moments on a fresh embedded program folder and
# validates the clinic database after every kill.
#
#   tests/scripts/kill-imports.sh [--runs N] [--build DIR] [--work DIR] [--receipts N] [--max-delay SECONDS]
#
# Each run starts "tesmarin-admin import-patients" or "import-receipts" (taken
# in turn at random) on a generated month of receipts, waits a random time
# between 0.2 s and the time a whole import of that kind took at the start
# (at most --max-delay), kills the import with SIGKILL, and then
#   1. validates the clinic database with the engine's full validation
#      (gfix -validate -full -no_update): any message is a fault;
#   2. counts the patients with a plain query.
# An import that ended by itself before its kill must have exited 0. After
# every 25 runs one import runs to its end and must exit 0, so a database
# that only later imports find damaged is caught too.
#
# Every fault is written to WORK/faults.log, and the damaged database is kept
# as WORK/fault-RUN.FDB; the summary line at the end counts runs, kills and
# faults. Exit code 0 when no fault was seen, 1 otherwise. Not run by ctest:
# 500 runs take about an hour on two cores.
set -uo pipefail

runs=500
build=build
work=
receipts=10000
max_delay=7
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --receipts) receipts=$2; shift 2 ;;
    --max-delay) max_delay=$2; shift 2 ;;
    *) echo "kill-imports.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

admin=$(realpath "$build")/src/app/tesmarin-admin
if [ ! -x "$admin" ]; then
  echo "kill-imports.sh: $admin not found; build the target tesmarin-admin first" >&2
  exit 2
fi
if [ -z "$work" ]; then
  work=$(mktemp -d /tmp/kill-imports.XXXXXX)
fi
mkdir -p "$work"
work=$(realpath "$work")
home=$work/home
rm -rf "$home"
mkdir -p "$home"
faults=$work/faults.log
: >"$faults"
: >"$work/warnings.log"
warnings=0

log() { echo "$(date -u +%H:%M:%S) $*"; }

# A month of receipts: one patient per receipt, two diseases, a few acts.
receipt_file=$work/202406_kill.UKE
python3 - "$receipt_file" "$receipts" <<'EOF'
import sys
path, count = sys.argv[1], int(sys.argv[2])
diseases = ["2500015", "8840107", "8844446"]
lines = ["IR,1,13,1,1234567,,試験医院,202407,00,03-0000-0000"]
for i in range(count):
    lines.append(f"RE,{i + 1},1112,202406,山田　太郎{i},{1 + i % 2},3350415,,,,,,,K{i:08d},,,,,,,,,,,,,,,,,,,,,,,ヤマダタロウ,")
    lines.append(f"HO,06130012,１２,３４５,2,{1000 + i % 900},,,,,,,,,")
    lines.append(f"SY,{diseases[i % 3]},20180401,1,,,01,")
    lines.append(f"SY,{diseases[(i + 1) % 3]},20180401,1,,,,")
    lines.append("SI,12,1,112007410,,75,1,,,,,,,,,1,,,,,,,,,,,,,,1,,,,,,,,,,,,,,")
    lines.append("SI,13,1,113000010,,225,1,,,,,,,,,1,,,,,,,,,,,,,,,,,,,,,,,,,,,,")
    lines.append(f"IY,21,1,620007536,1,{i % 50},14,,,,,,,,,,,,,,,,,,,,,,,1,,,,,,,,,,,,,,")
    lines.append("SI,60,1,160000010,,11,1,,,,,,,,,1,,,,,,,,,,,,,,,,,,,,,,,,,,,,")
lines.append(f"GO,{count},12345678,99")
with open(path, "wb") as out:
    out.write(("\r\n".join(lines) + "\r\n").encode("cp932"))
EOF

if ! "$admin" init --home "$home" >"$work/init.log" 2>&1; then
  echo "kill-imports.sh: init failed:" >&2
  cat "$work/init.log" >&2
  exit 1
fi
clinic=$home/TESMARIN.FDB
if [ ! -f "$clinic" ]; then
  echo "kill-imports.sh: no clinic database $clinic after init" >&2
  exit 1
fi

# The engine's validation prints nothing for a sound database, and a summary
# of counts otherwise. Errors are faults; warnings (pointer-page bits that
# an abnormal end left behind, which the engine corrects by itself) are only
# counted, in WORK/warnings.log.
validate() {
  local run=$1 output
  output=$(gfix -validate -full -no_update -user SYSDBA "$clinic" 2>&1)
  local status=$?
  if [ $status -ne 0 ] || echo "$output" | grep -v 'Summary of validation errors' | grep -qi 'error'; then
    {
      echo "run $run: validation (exit $status):"
      echo "$output"
    } >>"$faults"
    return 1
  fi
  if [ -n "$output" ]; then
    warnings=$((warnings + 1))
    {
      echo "run $run:"
      echo "$output"
    } >>"$work/warnings.log"
  fi
  output=$(echo 'select count(*) from PATIENT;' | isql-fb -q -user SYSDBA "$clinic" 2>&1)
  if ! echo "$output" | grep -qE '^[[:space:]]*[0-9]+[[:space:]]*$'; then
    {
      echo "run $run: query after the kill failed:"
      echo "$output"
    } >>"$faults"
    return 1
  fi
  return 0
}

# Runs one import to its end; it must succeed.
complete_import() {
  local run=$1 command=$2 output
  output=$("$admin" "$command" "$receipt_file" --home "$home" 2>&1)
  local status=$?
  if [ $status -ne 0 ]; then
    {
      echo "run $run: $command to its end exited $status:"
      echo "$output" | tail -20
    } >>"$faults"
    return 1
  fi
  return 0
}

start=$(date +%s)
# How long each import takes to its end here: the kills fall between 0.2 s
# and that time (at most --max-delay), so nearly every run kills an import.
declare -A duration_ms
for command in import-patients import-receipts; do
  begin_ms=$(date +%s%3N)
  complete_import 0 $command
  duration_ms[$command]=$(( $(date +%s%3N) - begin_ms ))
  if (( duration_ms[$command] > max_delay * 1000 )); then duration_ms[$command]=$((max_delay * 1000)); fi
  if (( duration_ms[$command] < 400 )); then duration_ms[$command]=400; fi
  log "one whole $command of $receipts receipts took ${duration_ms[$command]} ms"
done

kills=0
finished=0
fault_runs=0
for run in $(seq 1 "$runs"); do
  if (( RANDOM % 2 )); then command=import-receipts; else command=import-patients; fi
  delay_ms=$(( 200 + (RANDOM * 32768 + RANDOM) % (duration_ms[$command] - 200) ))
  "$admin" "$command" "$receipt_file" --home "$home" >"$work/run.log" 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  fault=0
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    kills=$((kills + 1))
  else
    wait "$pid"
    status=$?
    finished=$((finished + 1))
    if [ $status -ne 0 ]; then
      {
        echo "run $run: $command ended by itself with exit $status:"
        tail -20 "$work/run.log"
      } >>"$faults"
      fault=1
    fi
  fi
  validate "$run" || fault=1
  if (( run % 25 == 0 )); then
    complete_import "$run" "$command" || fault=1
    validate "$run" || fault=1
  fi
  if [ $fault -ne 0 ]; then
    fault_runs=$((fault_runs + 1))
    cp "$clinic" "$work/fault-$run.FDB" 2>/dev/null
    log "run $run: FAULT ($command after ${delay_ms} ms), see $faults"
  fi
  if (( run % 10 == 0 )); then
    log "run $run: $kills kills, $finished ended by themselves, $fault_runs runs with a fault," \
      "$warnings validations with warnings only"
  fi
done

log "done: $runs runs, $kills kills, $finished ended by themselves, $fault_runs runs with a fault," \
  "$warnings validations with warnings only, $(( $(date +%s) - start )) s; work folder $work"
[ $fault_runs -eq 0 ]
