#!/usr/bin/env bash
# Starts or stops a private PostgreSQL server for the tests on 127.0.0.1,
# with password authentication and databases loaded with the receipt
# system's schema: one per test suite named (each suite fills and empties
# only its own), "orca" when none is named.
#   postgres-server.sh start DIR PORT PASSWORD [SCHEMA.sql [DATABASE...]]
#   postgres-server.sh stop DIR
set -euo pipefail

action=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_postgres() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
  port=$3
  password=$4
  schema=${5:-}
  databases=("${@:6}")
  [ ${#databases[@]} -gt 0 ] || databases=(orca)
  "$0" stop "$dir" >/dev/null 2>&1 || true
  rm -rf "$dir"
  mkdir -p "$dir"
  [ "$(id -u)" = 0 ] && chown postgres:postgres "$dir"
  printf '%s\n' "$password" > "$dir/.pw"
  [ "$(id -u)" = 0 ] && chown postgres:postgres "$dir/.pw"
  as_postgres "$bin/initdb" -D "$dir/data" -U postgres -A scram-sha-256 --pwfile="$dir/.pw" -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  as_postgres "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1" start >/dev/null
  export PGPASSWORD="$password"
  for database in "${databases[@]}"; do
    psql -q -h 127.0.0.1 -p "$port" -U postgres -c "CREATE DATABASE \"$database\"" >/dev/null
    if [ -n "$schema" ]; then
      psql -q -h 127.0.0.1 -p "$port" -U postgres -d "$database" -v ON_ERROR_STOP=1 -f "$schema" >/dev/null
    fi
  done
  echo "postgres test server on 127.0.0.1:$port"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_postgres "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  ;;
*)
  echo "usage: $0 start DIR PORT PASSWORD [SCHEMA [DATABASE...]] | stop DIR" >&2
  exit 2
  ;;
esac
