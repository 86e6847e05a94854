#!/usr/bin/env bash
# Starts or stops a private Firebird 3 server for the tests: its own root
# folder, port and SYSDBA password, bound to 127.0.0.1, touching nothing of
# the system's installation.
#   firebird-server.sh start DIR PORT PASSWORD
#   firebird-server.sh restart DIR PORT   (the same folder and databases)
#   firebird-server.sh stop DIR
set -euo pipefail

action=$1
dir=$2
# The engine's library folder (plugins, intl, messages) lies under the
# machine's multiarch folder; FIREBIRD_LIB_DIR names another one.
find_library_folder() {
  if [ -n "${FIREBIRD_LIB_DIR:-}" ]; then
    echo "$FIREBIRD_LIB_DIR"
    return
  fi
  local candidate
  for candidate in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0 /usr/lib64/firebird/3.0; do
    if [ -e "$candidate/intl/libfbintl.so" ]; then
      echo "$candidate"
      return
    fi
  done
  echo "firebird-server.sh: no Firebird 3 library folder (./firebird/3.0/intl/libfbintl.so) found" >&2
  exit 1
}

port_open() {
  (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null
}

# Starts the server of the prepared folder and waits for its port. A server
# that is still going away (a restart) must have closed the port first, or
# the check below would find the old one listening while the new one fails
# to bind; and the new server must still be running when the port answers.
launch() {
  local dir=$1 port=$2
  for _ in $(seq 1 100); do
    port_open "$port" || break
    sleep 0.1
  done
  if port_open "$port"; then
    echo "firebird test server: port $port is still in use" >&2
    exit 1
  fi
  nohup /usr/sbin/firebird >>"$dir/server.log" 2>&1 &
  local pid=$!
  echo "$pid" > "$dir/server.pid"
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    if port_open "$port"; then
      echo "firebird test server on 127.0.0.1/$port (pid $pid)"
      exit 0
    fi
    sleep 0.1
  done
  echo "firebird test server did not start; log:" >&2
  cat "$dir/server.log" "$dir/firebird.log" >&2 2>/dev/null || true
  exit 1
}

case "$action" in
start)
  lib=$(find_library_folder)
  port=$3
  password=$4
  "$0" stop "$dir" >/dev/null 2>&1 || true
  rm -rf "$dir"
  mkdir -p "$dir/lock" "$dir/data"
  for item in plugins lib UDF firebird.msg; do
    [ -e "$lib/$item" ] && ln -s "$lib/$item" "$dir/$item"
  done
  # The character sets: a real folder with a copy of the module and its
  # configuration (the server refuses the module through a link).
  mkdir -p "$dir/intl"
  cp "$lib/intl/libfbintl.so" "$dir/intl/libfbintl.so"
  cp /etc/firebird/3.0/fbintl.conf "$dir/intl/fbintl.conf"
  cp /etc/firebird/3.0/plugins.conf /etc/firebird/3.0/fbintl.conf /etc/firebird/3.0/databases.conf "$dir/"
  cp /var/lib/firebird/3.0/system/security3.fdb "$dir/security3.fdb"
  cat > "$dir/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
AuthServer = Srp, Legacy_Auth
AuthClient = Srp, Legacy_Auth
UserManager = Srp, Legacy_UserManager
WireCrypt = Enabled
ServerMode = Super
CONF
  export FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock"
  # Set SYSDBA's password in the private security database through the
  # embedded engine, then start the server on it.
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\nEXIT;\n" "$password" |
    isql-fb -q -user SYSDBA "$dir/security3.fdb" >/dev/null
  launch "$dir" "$port"
  ;;
restart)
  # What a clinic's server restart does to the connections of the
  # workstations; the folder, the login and the databases stay.
  port=$3
  "$0" stop "$dir"
  export FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock"
  launch "$dir" "$port"
  ;;
stop)
  if [ -f "$dir/server.pid" ]; then
    pid=$(cat "$dir/server.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    # SIGKILL is delivered, not yet done: the port and the database files
    # are free only once the process is gone.
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$dir/server.pid"
  fi
  ;;
*)
  echo "usage: $0 start DIR PORT PASSWORD | restart DIR PORT | stop DIR" >&2
  exit 2
  ;;
esac
