#!/usr/bin/env bash
# Makes the Debian package from a built tree with CPack (the programs as they
# were built; CPack strips them) and checks it: the files, the control fields,
# the synopsis of --help against the manual pages, and the extracted
# tesmarin-admin preparing a program folder and printing a sample sheet.
#   check_debian_package.sh BUILD_DIR CPACK VERSION SOURCE_DIR
set -uo pipefail
build="$1" cpack="$2" version="$3" source="$4"

if ! command -v dpkg-deb >/dev/null; then
  echo "SKIPPED: dpkg-deb is missing (Debian package dpkg); the package cannot be checked here"
  exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

base="${TESMARIN_TEST_TMP:-${TMPDIR:-/tmp}}"
mkdir -p "$base"
work=$(mktemp -d "$base/debian-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- The package ---
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
deb="$work/out/tesmarin_${version}_amd64.deb"
if [ ! -f "$deb" ]; then
  ls -l "$work/out"
  echo "FAIL: no tesmarin_${version}_amd64.deb"
  exit 1
fi

# --- Its files ---
dpkg-deb -c "$deb" | awk '{print $1, $2, $6}' >"$work/contents"
expect_file() { # PATH [MODE]
  local line
  line=$(grep -E " \./${1#/}\$" "$work/contents" | head -1)
  if [ -z "$line" ]; then
    fail "the package lacks $1"
  elif [ -n "${2:-}" ] && [ "${line%% *}" != "$2" ]; then
    fail "$1 has mode ${line%% *}, expected $2"
  fi
}
for program in tesmarin tesmarin-admin tesmarin-restore; do
  expect_file "/usr/bin/$program" -rwxr-xr-x
done
expect_file /usr/share/tesmarin/packaged -rw-r--r--
for master in byomei.csv modifiers.csv omit.csv teikei2022.csv teikei2024.csv; do
  expect_file "/usr/share/tesmarin/master/$master"
done
expect_file /usr/share/applications/tesmarin.desktop
expect_file /usr/share/icons/hicolor/48x48/apps/tesmarin.png
expect_file /usr/share/icons/hicolor/128x128/apps/tesmarin.png
expect_file /usr/share/icons/hicolor/scalable/apps/tesmarin.svg
expect_file /lib/systemd/system/tesmarin-backup.service
expect_file /lib/systemd/system/tesmarin-backup.timer
expect_file /usr/lib/tmpfiles.d/tesmarin.conf
expect_file /usr/share/man/man1/tesmarin.1.gz
expect_file /usr/share/man/man8/tesmarin-admin.8.gz
expect_file /usr/share/man/man8/tesmarin-restore.8.gz
expect_file /usr/share/doc/tesmarin/copyright
expect_file /usr/share/doc/tesmarin/changelog.gz
expect_file /usr/share/lintian/overrides/tesmarin -rw-r--r--
# The program folder is made by the maintainer script, never shipped: dpkg
# then has nothing of it to replace on an upgrade or delete on removal.
if grep -q '\./var/' "$work/contents"; then
  fail "the package ships files under /var: $(grep '\./var/' "$work/contents" | head -3)"
fi
# Nothing of the build tree (tests, benchmarks, static libraries).
if grep -Eq '\.a$|test_|bench' "$work/contents"; then
  fail "the package holds build leftovers: $(grep -E '\.a$|test_|bench' "$work/contents" | head -3)"
fi

# --- Its control fields ---
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tesmarin ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
echo "Depends: $depends"
for needed in libfbclient2 firebird3.0-server-core libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 \
  libqt6sql6-ibase libqt6sql6-psql qt6-qpa-plugins qt6-translations-l10n \
  fonts-ipaexfont-mincho fonts-ipaexfont-gothic libicu72; do
  if ! grep -Eq "(^|, )${needed//./\\.}( |,|$)" <<<"$depends"; then
    fail "Depends does not name $needed"
  fi
done
dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
  [ -x "$work/control/$script" ] || fail "no executable $script"
done
sh -n "$work/control/postinst" || fail "postinst is not valid sh"

# --- The extracted programs ---
root="$work/root"
dpkg-deb -x "$deb" "$root"
bin="$root/usr/bin"
# The binaries are stripped.
if command -v file >/dev/null && file "$bin/tesmarin-admin" | grep -q 'not stripped'; then
  fail "tesmarin-admin is not stripped"
fi

# --help prints the synopsis of the manual page, line for line.
synopsis_of_page() { # PAGE: the lines of the 書式 section as man shows them
  MANWIDTH=400 man -l "$1" 2>/dev/null |
    awk '/^書式/{on=1; next} /^[^ ]/{on=0} on && NF {sub(/^ +/, ""); print}'
}
synopsis_of_help() { # PROGRAM
  "$1" --help | awk '/^使い方/{on=1; next} /^$/{on=0} on {sub(/^ +/, ""); print}'
}
if command -v man >/dev/null; then
  for page in man1/tesmarin.1.gz:tesmarin man8/tesmarin-admin.8.gz:tesmarin-admin; do
    program="${page#*:}"
    synopsis_of_page "$root/usr/share/man/${page%%:*}" >"$work/page.txt"
    synopsis_of_help "$bin/$program" >"$work/help.txt"
    if [ ! -s "$work/help.txt" ] || ! diff -u "$work/page.txt" "$work/help.txt"; then
      fail "$program --help and its manual page show different synopses"
    fi
    if ! diff -u "$source/docs/man/$program.synopsis" "$work/help.txt"; then
      fail "$program --help differs from docs/man/$program.synopsis"
    fi
  done
else
  echo "note: man is missing; the manual pages' synopsis is not compared"
fi
# The pages read without troff's warnings at a terminal's usual width, and
# their NAME lines give whatis the text as written (no break marks).
if command -v man >/dev/null && command -v lexgrog >/dev/null; then
  for page in man1/tesmarin.1.gz man8/tesmarin-admin.8.gz man8/tesmarin-restore.8.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    whatis_line=$(lexgrog "$root/usr/share/man/$page" | sed 's/^[^"]*"//; s/"$//')
    case "$whatis_line" in
      *:* | "") fail "$page gives whatis '$whatis_line'" ;;
    esac
  done
fi

# Every command that tesmarin-admin lists has its line in the synopsis
# (a new command needs one in docs/man/tesmarin-admin.synopsis).
commands=$("$bin/tesmarin-admin" --help | awk '/^コマンド/{on=1; next} /^$/{on=0} on {print $1}')
[ -n "$commands" ] || fail "tesmarin-admin --help lists no commands"
for command in $commands; do
  grep -q "^tesmarin-admin $command\b" "$source/docs/man/tesmarin-admin.synopsis" ||
    fail "the command $command has no line in docs/man/tesmarin-admin.synopsis"
done

# The extracted tesmarin-admin prepares a program folder and prints.
home="$work/home"
mkdir -p "$home"
if ! "$bin/tesmarin-admin" init --home "$home" >"$work/init.log" 2>&1; then
  cat "$work/init.log"
  fail "the extracted tesmarin-admin init failed"
fi
for made in user.ini TESMARIN.FDB TMST.FDB; do
  [ -s "$home/$made" ] || fail "init did not make $made"
done
# The list prints need no report database: init makes neither the file of
# older versions nor its setting.
[ ! -e "$home/TRD" ] || fail "init made the report database folder TRD"
! grep -q DATAREP "$home/user.ini" || fail "init wrote the report database setting PARAM/DATAREP"
# A folder shared by a group, as the package makes /var/lib/tesmarin: what
# init makes there is the group's as much as the owner's.
shared="$work/shared"
mkdir -p "$shared"
chmod 2770 "$shared"
if ! (umask 022 && "$bin/tesmarin-admin" init --home "$shared" >"$work/init-shared.log" 2>&1); then
  cat "$work/init-shared.log"
  fail "tesmarin-admin init in a group-shared folder failed"
fi
for made in user.ini TESMARIN.FDB TMST.FDB Log; do
  mode=$(stat -c %A "$shared/$made" 2>/dev/null)
  case "$made:$mode" in
    Log:drwxrws---|*:-rw-rw----) ;;
    *) fail "$made in the shared folder has mode '$mode'" ;;
  esac
done
# TESMARIN_HOME chooses the folder too (before the package's default).
if ! TESMARIN_HOME="$home" "$bin/tesmarin-admin" print-sample --revision 2 --pdf "$work/sample.pdf" \
    >"$work/print.log" 2>&1; then
  cat "$work/print.log"
  fail "the extracted tesmarin-admin print-sample failed"
elif [ "$(head -c 5 "$work/sample.pdf")" != "%PDF-" ]; then
  fail "print-sample wrote no PDF"
elif command -v pdftotext >/dev/null && ! pdftotext "$work/sample.pdf" - | grep -q "療養計画書"; then
  fail "the sample sheet has no 療養計画書 text"
fi

# The desktop entry starts a program of the package.
exec_line=$(grep '^Exec=' "$root/usr/share/applications/tesmarin.desktop" | cut -d= -f2 | cut -d' ' -f1)
[ -x "$bin/$exec_line" ] || fail "the desktop entry's Exec=$exec_line is not a program of the package"
service_exec=$(grep '^ExecStart=' "$root/lib/systemd/system/tesmarin-backup.service" | cut -d= -f2)
[ -x "$root${service_exec%% *}" ] || fail "the back-up service's program ${service_exec%% *} is not in the package"
# The back-up service keeps to what it needs: systemd rates its exposure
# below 5 (of 10).
if command -v systemd-analyze >/dev/null; then
  if ! systemd-analyze security --offline=yes --threshold=50 \
      "$root/lib/systemd/system/tesmarin-backup.service" >"$work/security.txt" 2>&1; then
    tail -1 "$work/security.txt"
    fail "the back-up service is exposed above 5 (systemd-analyze security)"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package $(basename "$deb") checked: $(wc -l <"$work/contents") entries"
