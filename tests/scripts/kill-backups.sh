#!/usr/bin/env bash
# Kills back-ups at random moments on a fresh embedded program folder; after
# every kill the next back-up must succeed and the database must validate.
#
#   tests/scripts/kill-backups.sh [--runs N] [--build DIR] [--work DIR] [--receipts N]
#
# Each run starts "tesmarin-admin backup" and kills it with SIGKILL, in turn
#   - within its first 200 ms (a random moment: starting, connecting,
#     switching the engine's backup mode),
#   - around the switch into the backup mode: once the back-up holds the copy
#     lock (its process id is in "<database>.backup.lock"), within 150 ms, or
#   - during the copy of the database: once its unfinished copy
#     ("*.FDB.part") appears, after a random part of the time a whole copy
#     takes (the switch back out of the backup mode and the checks of the
#     copy fall there too).
# The state the kill left is read and counted (header MON$BACKUP_STATE and
# the catalogue's RDB$FILES row: normal, both in backup mode, header only,
# catalogue only). Then
#   1. the next back-up runs to its end and must exit 0 with
#      "バックアップが完了しました";
#   2. the database must be in normal mode (header 0, no catalogue row, no
#      delta file) and no unfinished copy may be left in the back-up folder;
#   3. the clinic database and the new back-up are validated with the
#      engine's full validation (gfix -validate -full -no_update): any error
#      is a fault; the patients are counted with a plain query.
# A back-up that ended by itself before its kill must have exited 0. The
# back-ups of each run are removed afterwards.
#
# Every fault is written to WORK/faults.log, and the database is kept as
# WORK/fault-RUN.FDB; the summary line at the end gives the figures. Exit
# code 0 when no fault was seen, 1 otherwise. Not run by ctest: 500 runs take
# about half an hour on two cores.
set -uo pipefail

runs=500
build=build
work=
receipts=20000
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --receipts) receipts=$2; shift 2 ;;
    *) echo "kill-backups.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

admin=$(realpath "$build")/src/app/tesmarin-admin
if [ ! -x "$admin" ]; then
  echo "kill-backups.sh: $admin not found; build the target tesmarin-admin first" >&2
  exit 2
fi
if [ -z "$work" ]; then
  work=$(mktemp -d /tmp/kill-backups.XXXXXX)
fi
mkdir -p "$work"
work=$(realpath "$work")
# The engine's shared lock files in a folder of this loop's own: a process
# killed while it holds one of the engine's shared-memory locks must not stall
# every other program of the machine that uses the default lock folder.
export FIREBIRD_LOCK=$work/firebird-lock
mkdir -p "$FIREBIRD_LOCK"
home=$work/home
rm -rf "$home"
mkdir -p "$home"
faults=$work/faults.log
: >"$faults"
backups=$home/BKData

log() { echo "$(date -u +%H:%M:%S) $*"; }

if ! "$admin" init --home "$home" >"$work/init.log" 2>&1; then
  echo "kill-backups.sh: init failed:" >&2
  cat "$work/init.log" >&2
  exit 1
fi
clinic=$home/TESMARIN.FDB

# Patients enough for a copy that takes a moment.
receipt_file=$work/202406_kill.UKE
python3 - "$receipt_file" "$receipts" <<'EOF'
import sys
path, count = sys.argv[1], int(sys.argv[2])
lines = ["IR,1,13,1,1234567,,試験医院,202407,00,03-0000-0000"]
for i in range(count):
    lines.append(f"RE,{i + 1},1112,202406,山田　太郎{i},{1 + i % 2},3350415,,,,,,,K{i:08d},,,,,,,,,,,,,,,,,,,,,,,ヤマダタロウ,")
    lines.append(f"HO,06130012,１２,３４５,2,{1000 + i % 900},,,,,,,,,")
    lines.append("SY,2500015,20180401,1,,,01,")
lines.append(f"GO,{count},12345678,99")
with open(path, "wb") as out:
    out.write(("\r\n".join(lines) + "\r\n").encode("cp932"))
EOF
if ! "$admin" import-patients "$receipt_file" --home "$home" >"$work/import.log" 2>&1; then
  echo "kill-backups.sh: import-patients failed:" >&2
  tail -5 "$work/import.log" >&2
  exit 1
fi

isql_value() {
  echo "$1" | isql-fb -q -user SYSDBA "$clinic" 2>&1 | grep -E '^[[:space:]]*-?[0-9]+[[:space:]]*$' | tr -d '[:space:]'
}

# "normal", "both", "header" or "catalogue": where the backup mode is set.
mode_state() {
  local header catalogue
  header=$(isql_value 'select MON$BACKUP_STATE from MON$DATABASE;')
  catalogue=$(isql_value 'select count(*) from RDB$FILES where bin_and(coalesce(RDB$FILE_FLAGS, 0), 64) <> 0;')
  if [ "$header" = 0 ] && [ "$catalogue" = 0 ]; then echo normal
  elif [ "$header" != 0 ] && [ "$catalogue" != 0 ]; then echo both
  elif [ "$header" != 0 ]; then echo header
  elif [ "$catalogue" != 0 ]; then echo catalogue
  else echo "unreadable($header/$catalogue)"
  fi
}

# The engine's validation prints nothing for a sound database and a summary
# otherwise; errors are faults.
validate() {
  local run=$1 file=$2 output
  output=$(gfix -validate -full -no_update -user SYSDBA "$file" 2>&1)
  local status=$?
  if [ $status -ne 0 ] || echo "$output" | grep -v 'Summary of validation errors' | grep -qi 'error'; then
    { echo "run $run: validation of $file (exit $status):"; echo "$output"; } >>"$faults"
    return 1
  fi
  return 0
}

fault() {
  echo "run $1: $2" >>"$faults"
  return 1
}

# One whole back-up: it must succeed and leave everything normal.
complete_backup() {
  local run=$1 output status state newest
  output=$("$admin" backup --home "$home" 2>&1)
  status=$?
  if [ $status -ne 0 ] || ! echo "$output" | grep -q 'バックアップが完了しました'; then
    fault "$run" "the back-up after the kill exited $status: $(echo "$output" | tail -5)"
    return 1
  fi
  state=$(mode_state)
  [ "$state" = normal ] || { fault "$run" "after the next back-up the backup mode is $state"; return 1; }
  [ ! -e "$clinic.delta" ] || { fault "$run" "a delta file is left after the next back-up"; return 1; }
  if compgen -G "$backups/*.part" >/dev/null; then
    fault "$run" "unfinished copies left: $(ls "$backups"/*.part)"
    return 1
  fi
  validate "$run" "$clinic" || return 1
  newest=$(ls -t "$backups"/USR*.FDB 2>/dev/null | head -1)
  [ -n "$newest" ] || { fault "$run" "the next back-up left no database copy"; return 1; }
  validate "$run" "$newest" || return 1
  local count
  count=$(isql_value 'select count(*) from PATIENT;')
  [ -n "$count" ] && [ "$count" -gt 0 ] || { fault "$run" "the patients cannot be counted ($count)"; return 1; }
  return 0
}

start=$(date +%s)
begin_ms=$(date +%s%3N)
complete_backup 0 || { echo "kill-backups.sh: the first whole back-up failed, see $faults" >&2; exit 1; }
copy_ms=$(( $(date +%s%3N) - begin_ms ))
log "one whole back-up of $(du -h "$clinic" | cut -f1) took ${copy_ms} ms"
rm -f "$backups"/USR* "$backups"/*.part

early=0
at_switch=0
in_copy=0
finished=0
fault_runs=0
declare -A states=([normal]=0 [both]=0 [header]=0 [catalogue]=0)
for run in $(seq 1 "$runs"); do
  fault=0
  "$admin" backup --home "$home" >"$work/run.log" 2>&1 &
  pid=$!
  if (( run % 3 == 1 )); then
    phase=early
    delay_ms=$(( RANDOM % 200 ))
    sleep "$(printf '0.%03d' "$delay_ms")"
  elif (( run % 3 == 2 )); then
    phase=switch
    for _ in $(seq 1 2000); do
      grep -qs "^$pid\$" "$clinic.backup.lock" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.002
    done
    delay_ms=$(( RANDOM % 150 ))
    sleep "$(printf '0.%03d' "$delay_ms")"
  else
    phase=copy
    # Until the unfinished copy appears (or the back-up ends), then a random
    # part of a whole back-up's time.
    for _ in $(seq 1 2000); do
      compgen -G "$backups/*.FDB.part" >/dev/null && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.005
    done
    delay_ms=$(( RANDOM % (copy_ms + 1) ))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  fi
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    case $phase in
      early) early=$((early + 1)) ;;
      switch) at_switch=$((at_switch + 1)) ;;
      *) in_copy=$((in_copy + 1)) ;;
    esac
  else
    wait "$pid"
    status=$?
    finished=$((finished + 1))
    if [ $status -ne 0 ]; then
      fault "$run" "a back-up that ended by itself exited $status: $(tail -5 "$work/run.log")"
      fault=1
    fi
  fi
  state=$(mode_state)
  states[$state]=$(( ${states[$state]:-0} + 1 ))
  complete_backup "$run" || fault=1
  if [ $fault -ne 0 ]; then
    fault_runs=$((fault_runs + 1))
    cp "$clinic" "$work/fault-$run.FDB" 2>/dev/null
    log "run $run: FAULT ($phase kill after ${delay_ms} ms, state $state), see $faults"
  fi
  rm -f "$backups"/USR*
  if (( run % 25 == 0 )); then
    log "run $run: $early kills in the first 200 ms, $at_switch at the mode switch, $in_copy during the copy," \
      "$finished ended by themselves;" \
      "left: normal ${states[normal]}, both ${states[both]}, header only ${states[header]}," \
      "catalogue only ${states[catalogue]}; $fault_runs runs with a fault"
  fi
done

log "done: $runs runs, $early kills in the first 200 ms, $at_switch at the mode switch, $in_copy during the copy," \
  "$finished ended by themselves;" \
  "states left by the kills: normal ${states[normal]}, both in backup mode ${states[both]}," \
  "header only ${states[header]}, catalogue only ${states[catalogue]}; $fault_runs runs with a fault;" \
  "$(( $(date +%s) - start )) s; work folder $work"
[ $fault_runs -eq 0 ]
