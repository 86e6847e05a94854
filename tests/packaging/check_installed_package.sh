#!/usr/bin/env bash
# The Debian package as a clinic installs and uses it: the package made from
# the build tree (CPack) is installed with apt into a minimal Debian 12 root
# (mmdebstrap), and there, in a chroot, the service account and two members of
# the group tesmarin work in the shared folder /var/lib/tesmarin at the same
# time; an account outside the group is refused with the group named; the
# package is upgraded with data present, removed and purged.
#   check_installed_package.sh BUILD_DIR CPACK VERSION SOURCE_DIR
# Needs root and mmdebstrap (scripts/install-deps.sh); skipped (exit 77)
# otherwise. The Debian root with the package's dependencies is made once
# from the Debian mirror and kept in BUILD_DIR/debian12-root; later runs
# install offline from it.
set -uo pipefail
build="$1" cpack="$2" version="$3" source="$4"

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "needs root (a chroot and accounts of its own)"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is missing (scripts/install-deps.sh installs it)"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is missing"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
step() { echo "--- $(date +%T) $*"; }

base="${TESMARIN_TEST_TMP:-${TMPDIR:-/tmp}}"
mkdir -p "$base"
work=$(mktemp -d "$base/installed-package.XXXXXX")
root="$work/root"
mounts=()
cleanup() {
  # Programs still running in the root hold its mounts.
  for pid in $(pgrep -x 'tesmarin|tesmarin-admin|flock|sleep' 2>/dev/null); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
  done
  sleep 0.5
  unmount_root
  rm -rf --one-file-system "$work"
}
unmount_root() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"
  done
  mounts=()
}
trap cleanup EXIT
# Stopped from outside (ctest's time-out), the mounts still go.
trap 'exit 1' INT TERM

# --- The package, and a later version of it for the upgrade ---
step "package"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
deb="$work/out/tesmarin_${version}_amd64.deb"
[ -f "$deb" ] || {
  echo "FAIL: no tesmarin_${version}_amd64.deb"
  exit 1
}
next_version="${version%.*}.$((${version##*.} + 1))"
dpkg-deb -R "$deb" "$work/next"
sed -i "s/^Version: .*/Version: $next_version/" "$work/next/DEBIAN/control"
dpkg-deb -b "$work/next" "$work/tesmarin_${next_version}_amd64.deb" >/dev/null || {
  echo "FAIL: the upgrade package could not be made"
  exit 1
}

# --- A Debian 12 root with what the package needs (made once, then kept) ---
# The package's dependencies by name (the first of alternatives), and systemd,
# which the package recommends and every clinic's computer has.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/\|.*//; s/\(.*\)//; s/[[:space:]]//g' |
  grep -v '^$' | sort -u | paste -sd, -)
include="$depends,systemd"
cache="$build/debian12-root"
tarball="$cache/bookworm-$(printf '%s\n' "$include" | sha256sum | cut -c1-16).tar"
if [ ! -s "$tarball" ]; then
  step "making the Debian 12 root (once; kept in $cache)"
  mkdir -p "$cache"
  rm -f "$cache"/bookworm-*.tar
  if ! mmdebstrap --variant=minbase --format=tar --include="$include" \
      --aptopt='Acquire::Retries "3"' bookworm "$tarball.part" \
      "deb http://deb.debian.org/debian bookworm main" \
      "deb http://deb.debian.org/debian bookworm-updates main" \
      "deb http://deb.debian.org/debian-security bookworm-security main" >"$work/mmdebstrap.log" 2>&1; then
    tail -30 "$work/mmdebstrap.log"
    rm -f "$tarball.part"
    echo "FAIL: mmdebstrap could not make the Debian 12 root"
    exit 1
  fi
  mv "$tarball.part" "$tarball"
fi
step "unpacking the root"
mkdir -p "$root"
tar -C "$root" -xf "$tarball" || {
  echo "FAIL: the root could not be unpacked"
  exit 1
}
mount_in_root() { # TYPE-OPTIONS... TARGET
  mount "$@" && mounts+=("${*: -1}")
}
mount_root() {
  mount_in_root -t proc proc "$root/proc"
  mount_in_root --bind /dev "$root/dev"
  mount_in_root -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  # /run is empty at every start, as it is on a real computer; the package's
  # tmpfiles entry makes /run/tesmarin at boot.
  mount_in_root -t tmpfs -o mode=0755 tmpfs "$root/run"
}
mount_root
cp "$deb" "$work/tesmarin_${next_version}_amd64.deb" "$root/tmp/"
mkdir -p "$root/srv/fixtures"
cp "$source"/tests/fixtures/uke/*.UKE "$root/srv/fixtures/"
chmod -R a+rX "$root/srv/fixtures"

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root \
    DEBIAN_FRONTEND=noninteractive "$@"
}
as() { # ACCOUNT COMMAND...: as a clinic's account would run it
  local account="$1"
  shift
  in_root runuser -u "$account" -- env HOME="/home/$account" QT_QPA_PLATFORM=offscreen "$@"
}
home=/var/lib/tesmarin
shared="$root$home"
# Owners as the root's own accounts name them.
mode_of() { in_root stat -c '%a %U:%G' "$1" 2>/dev/null; }
# The lines of the shared folder's system log (CP932, CR LF).
system_log() { iconv -f CP932 -t UTF-8 "$shared/Log/SYSTEM.log" 2>/dev/null | tr -d '\r'; }
expect_ok() { # WHAT LOG EXIT
  if [ "$3" != 0 ]; then
    sed 's/^/    /' "$2"
    fail "$1 exited $3"
  fi
}
# Every lock file of the shared folder is the group's to open and write.
check_lock_modes() { # WHEN
  local lock
  while IFS= read -r lock; do
    [ -n "$lock" ] || continue
    case "$(stat -c %A "$lock")" in
      -rw-rw----) ;;
      *) fail "$1: ${lock#"$root"} is $(mode_of "${lock#"$root"}"), not the group's" ;;
    esac
  done < <(find "$shared" -name '*.lock' -type f)
}

# --- Installation ---
step "apt install"
in_root apt-get install -y "/tmp/tesmarin_${version}_amd64.deb" >"$work/install.log" 2>&1
expect_ok "apt install of the package" "$work/install.log" $?
[ "$(mode_of "$home")" = "2770 root:tesmarin" ] || fail "$home is '$(mode_of "$home")'"
for made in user.ini TESMARIN.FDB TMST.FDB; do
  [ -s "$shared/$made" ] || fail "the installation did not make $home/$made"
done
grep -q 'tesmarin-backup.timer.*有効にしました' "$work/install.log" ||
  fail "the installation does not say that the nightly back-up timer is enabled"
[ -L "$root/etc/systemd/system/timers.target.wants/tesmarin-backup.timer" ] ||
  fail "the back-up timer is not enabled after the installation"
check_lock_modes "after the installation"

# The clinic's accounts: two members of the group, one outside it.
for account in alice bob carol; do
  in_root useradd --create-home --shell /bin/bash "$account"
done
in_root adduser --quiet alice tesmarin
in_root adduser --quiet bob tesmarin

# --- Each account's first work ---
step "init, imports"
as alice tesmarin-admin init >"$work/init.log" 2>&1
expect_ok "init by a member" "$work/init.log" $?
as alice tesmarin-admin import-patients /srv/fixtures/repeated_patients_202406.UKE >"$work/patients.log" 2>&1
expect_ok "import-patients by a member" "$work/patients.log" $?
as bob tesmarin-admin import-receipts /srv/fixtures/sample_202406_shaho.UKE >"$work/receipts.log" 2>&1
expect_ok "import-receipts by the other member" "$work/receipts.log" $?
check_lock_modes "after the imports"

# The service's own command line, as the timer starts it (no systemd runs in
# the chroot): its account, mask, environment and ExecStart.
unit="$root/lib/systemd/system/tesmarin-backup.service"
service_user=$(sed -n 's/^User=//p' "$unit")
service_mask=$(sed -n 's/^UMask=//p' "$unit")
service_exec=$(sed -n 's/^ExecStart=//p' "$unit")
cache_folder=$(sed -n 's/^CacheDirectory=//p' "$unit")
mapfile -t service_environment < <(sed -n 's/^Environment=//p' "$unit")
# What systemd makes for CacheDirectory= before the start.
in_root install -d -o "$service_user" -g "$service_user" -m 0755 "/var/cache/$cache_folder"
# The unit's file-system sandbox, made with a mount namespace of its own as
# systemd would make it (its system-call filter and the rest cannot be shown
# without systemd): ProtectSystem=strict leaves only ReadWritePaths= and the
# cache writable, PrivateTmp= gives empty /tmp and /var/tmp, ProtectHome=
# hides /home.
unit_says() { grep -qx "$1" "$unit"; }
service_backup() {
  local writable=""
  if unit_says 'ProtectSystem=strict'; then
    writable="$(sed -n 's/^ReadWritePaths=//p' "$unit") /var/cache/$cache_folder"
  fi
  # shellcheck disable=SC2016
  unshare --mount --propagation private bash -c '
    set -e
    root=$1 strict=$2 private_tmp=$3 protect_home=$4 writable=$5
    shift 5
    if [ "$strict" = yes ]; then
      mount --rbind "$root" "$root"
      # A bind mount copies the flags of its source: the writable ones first.
      for path in $writable; do
        path=${path#-}
        [ -e "$root$path" ] || continue
        mount --bind "$root$path" "$root$path"
      done
      mount -o remount,bind,ro "$root"
      mount -o remount,bind,ro "$root/run"
    fi
    if [ "$private_tmp" = yes ]; then
      mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
      mount -t tmpfs -o mode=1777 tmpfs "$root/var/tmp"
    fi
    [ "$protect_home" = yes ] && mount -t tmpfs -o ro,mode=0755 tmpfs "$root/home"
    exec chroot "$root" "$@"' sandbox "$root" \
    "$(unit_says 'ProtectSystem=strict' && echo yes)" "$(unit_says 'PrivateTmp=yes' && echo yes)" \
    "$(unit_says 'ProtectHome=yes' && echo yes)" "$writable" \
    /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    runuser -u "$service_user" -- env "${service_environment[@]}" \
    sh -c "umask $service_mask && exec $service_exec"
}

# --- Back-ups from every account at once ---
step "back-ups of three accounts at once"
service_backup >"$work/backup-service.log" 2>&1 &
service_job=$!
as alice tesmarin-admin backup >"$work/backup-alice.log" 2>&1 &
alice_job=$!
as bob tesmarin-admin backup >"$work/backup-bob.log" 2>&1 &
bob_job=$!
wait "$service_job"
expect_ok "the service's back-up beside two members' back-ups" "$work/backup-service.log" $?
wait "$alice_job"
expect_ok "a member's back-up beside two others" "$work/backup-alice.log" $?
wait "$bob_job"
expect_ok "the other member's back-up beside two others" "$work/backup-bob.log" $?
check_lock_modes "after three back-ups"
if system_log | grep -q '残ったバックアップモード'; then
  fail "a back-up ended another one's backup mode as left over: $(system_log | grep '残ったバックアップモード' | head -2)"
fi

# A member's import, another member's back-up and the nightly back-up at the
# same time, while a copy holds the back-up lock (a member's flock on the same
# file stands for a copy that takes a while): the import goes on, both
# back-ups wait for the lock, then take their turns, and all end well.
step "import, back-up and the nightly back-up at once, the lock held"
lock="$home/TESMARIN.FDB.backup.lock"
hold_seconds=6
as alice flock --nonblock "$lock" sleep "$hold_seconds" >"$work/hold.log" 2>&1 &
hold_job=$!
sleep 1
started=$(date +%s)
timed() { # LOG COMMAND...: runs the command, then records its exit and its end
  local log="$1"
  shift
  "$@" >"$log" 2>&1
  echo "$? $(($(date +%s) - started))" >"$log.end"
}
timed "$work/import-busy.log" as alice tesmarin-admin import-receipts /srv/fixtures/sample_202406_shaho.UKE &
import_job=$!
timed "$work/backup-busy.log" as bob tesmarin-admin backup &
bob_job=$!
timed "$work/service-busy.log" service_backup &
service_job=$!
wait "$hold_job"
expect_ok "a member holding the back-up lock (flock)" "$work/hold.log" $?
wait "$import_job" "$bob_job" "$service_job"
for run in "import-busy:a member's import" "backup-busy:a member's back-up" "service-busy:the nightly back-up"; do
  read -r exit_code seconds <"$work/${run%%:*}.log.end"
  expect_ok "${run#*:} beside the other two" "$work/${run%%:*}.log" "$exit_code"
  echo "    ${run#*:}: exit $exit_code after $seconds s"
  case "${run%%:*}" in
    import-busy) [ "$seconds" -lt $((hold_seconds - 1)) ] || fail "the import waited for the back-up lock" ;;
    *) [ "$seconds" -ge $((hold_seconds - 2)) ] || fail "${run#*:} ended after $seconds s: it did not wait for the lock" ;;
  esac
done
check_lock_modes "after the back-ups"
if system_log | grep -Eq '失敗|残ったバックアップモード'; then
  fail "the system log records failures: $(system_log | grep -E '失敗|残ったバックアップモード' | head -3)"
fi

# --- The program on a member's desktop ---
step "the program, offscreen"
starts_before=$(system_log | grep -c 'Log設定開始')
as bob tesmarin >"$work/program.log" 2>&1 &
program_job=$!
program_pid=""
for _ in $(seq 1 60); do
  [ "$(system_log | grep -c 'Log設定開始')" -gt "$starts_before" ] && break
  kill -0 "$program_job" 2>/dev/null || break
  sleep 1
done
for pid in $(pgrep -x tesmarin); do
  [ "$(readlink "/proc/$pid/root")" = "$root" ] && program_pid=$pid
done
if [ -z "$program_pid" ]; then
  wait "$program_job"
  program_exit=$?
  sed 's/^/    /' "$work/program.log"
  fail "the program ended by itself (exit $program_exit) instead of opening its menu"
elif [ "$(system_log | grep -c 'Log設定開始')" -le "$starts_before" ]; then
  fail "the program did not open its menu within 60 s"
  kill -KILL "$program_pid"
  wait "$program_job"
else
  kill -TERM "$program_pid"
  wait "$program_job"
  expect_ok "the program ended with SIGTERM" "$work/program.log" $?
fi

# --- An account outside the group ---
step "an account outside the group"
refused() { # WHAT LOG EXIT
  if [ "$3" = 0 ]; then
    fail "$1 by an account outside the group succeeded"
  elif ! grep -q 'グループ「tesmarin」' "$2" || ! grep -q 'adduser carol tesmarin' "$2"; then
    sed 's/^/    /' "$2"
    fail "$1 by an account outside the group does not name the group and the command"
  elif grep -Eq '別のコンピューター|まだデータベースと設定がありません|準備できませんでした' "$2"; then
    sed 's/^/    /' "$2"
    fail "$1 by an account outside the group gives another reason or offer"
  fi
}
as carol tesmarin-admin backup >"$work/carol-backup.log" 2>&1
refused "backup" "$work/carol-backup.log" $?
as carol timeout 60 tesmarin >"$work/carol-program.log" 2>&1
refused "the program" "$work/carol-program.log" $?
as carol tesmarin-restore "$home/BKData/none.FDB" "" --terminal >"$work/carol-restore.log" 2>&1
refused "the restore program" "$work/carol-restore.log" $?

# --- The units under systemd ---
# Where systemd-nspawn can boot the root, systemd itself starts the back-up
# service once, with its whole sandbox, and tells the timer's state; a unit
# of the test does that at boot and powers the container off.
if command -v systemd-nspawn >/dev/null; then
  step "the units under systemd (systemd-nspawn)"
  unmount_root
  cat >"$root/etc/systemd/system/tesmarin-test.service" <<'UNIT'
[Unit]
Description=Starts the Tesmarin back-up service once, then powers off
After=multi-user.target

[Service]
Type=oneshot
StandardOutput=append:/root/units.txt
StandardError=append:/root/units.txt
ExecStart=/bin/sh -c 'systemctl start tesmarin-backup.service; \
  systemctl show -p Result -p ExecMainStatus tesmarin-backup.service; \
  systemctl is-enabled tesmarin-backup.timer; systemctl is-active tesmarin-backup.timer; \
  journalctl -b -u tesmarin-backup.service --no-pager -o cat; systemctl poweroff'

[Install]
WantedBy=multi-user.target
UNIT
  in_root systemctl enable --quiet tesmarin-test.service
  machine="tesmarin-test-$$"
  timeout 180 systemd-nspawn -q --register=no --keep-unit --machine="$machine" -D "$root" -b --console=pipe \
    >"$work/nspawn.log" 2>&1
  # The folder through which nspawn would hand mounts in, left on a /run
  # that is not a tmpfs.
  rmdir "/run/systemd/nspawn/propagate/$machine" 2>/dev/null
  in_root systemctl disable --quiet tesmarin-test.service
  rm -f "$root/etc/systemd/system/tesmarin-test.service"
  if [ ! -s "$root/root/units.txt" ]; then
    echo "note: systemd-nspawn did not boot the root here; the units were not run under systemd"
    tail -5 "$work/nspawn.log" | sed 's/^/    /'
  else
    sed 's/^/    /' "$root/root/units.txt"
    for expected in Result=success ExecMainStatus=0 enabled active; do
      grep -qx "$expected" "$root/root/units.txt" || fail "under systemd, the back-up units do not show $expected"
    done
  fi
  mount_root
  # What the boot's tmpfiles make again.
  in_root systemd-tmpfiles --create tesmarin.conf
fi

# --- Upgrade with data present ---
step "upgrade to $next_version"
# A lock file an earlier version left to its creator alone.
chmod 0600 "$shared/user.ini.lock"
settings_before=$(sha256sum <"$shared/user.ini")
backups_before=$(find "$shared/BKData" -type f | sort)
in_root apt-get install -y "/tmp/tesmarin_${next_version}_amd64.deb" >"$work/upgrade.log" 2>&1
expect_ok "apt install of the later version" "$work/upgrade.log" $?
[ "$(in_root dpkg-query -W -f '${Version}' tesmarin)" = "$next_version" ] || fail "the upgrade did not install $next_version"
[ "$(sha256sum <"$shared/user.ini")" = "$settings_before" ] || fail "the upgrade changed user.ini"
[ "$(find "$shared/BKData" -type f | sort)" = "$backups_before" ] || fail "the upgrade changed the back-ups"
check_lock_modes "after the upgrade"
as alice tesmarin-admin backup >"$work/backup-upgraded.log" 2>&1
expect_ok "a member's back-up after the upgrade" "$work/backup-upgraded.log" $?
[ -L "$root/etc/systemd/system/timers.target.wants/tesmarin-backup.timer" ] ||
  fail "the back-up timer is not enabled after the upgrade"

# --- Removal and purge keep the clinic's data ---
step "remove, purge"
backups_kept=$(find "$shared/BKData" -type f | sort)
in_root apt-get remove -y tesmarin >"$work/remove.log" 2>&1
expect_ok "apt remove" "$work/remove.log" $?
[ -e "$root/usr/bin/tesmarin-admin" ] && fail "tesmarin-admin is still there after the removal"
in_root apt-get purge -y tesmarin >"$work/purge.log" 2>&1
expect_ok "apt purge" "$work/purge.log" $?
for kept in user.ini TESMARIN.FDB TMST.FDB; do
  [ -s "$shared/$kept" ] || fail "the purge deleted $home/$kept"
done
[ -n "$backups_kept" ] && [ "$(find "$shared/BKData" -type f | sort)" = "$backups_kept" ] ||
  fail "the removal or the purge changed the back-ups"
[ -e "$root/var/cache/$cache_folder" ] && fail "the purge left /var/cache/$cache_folder"
for link in etc/systemd/system/timers.target.wants/tesmarin-backup.timer etc/systemd/system/tesmarin-backup.timer; do
  [ -L "$root/$link" ] && fail "the purge left /$link"
done

echo "installed package checked in $SECONDS s"
if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the installed package works for the group"
