#!/usr/bin/env bash
# Installs the Debian 12 packages that Tesmarin needs to build, run and test.
# Packages already present are skipped; run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-ibase libqt6sql6-psql libqt6sql6-sqlite
  libqt6opengl6-dev libgl-dev
  qt6-charts-dev
  qt6-translations-l10n
  libicu-dev
  firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  postgresql
  fonts-ipaexfont-mincho fonts-ipaexfont-gothic
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-apps imagemagick poppler-utils xdotool twm xfonts-base
  procps iproute2
  # manual pages (made with scdoc) and the checks of the Debian package; the
  # package's installed test makes a Debian 12 root with mmdebstrap and boots
  # it with systemd-nspawn to run the back-up units under systemd
  scdoc man-db lintian mmdebstrap systemd-container
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The Firebird server package asks for a password through debconf; give it a
# throw-away one so the installation does not stop. Tesmarin's own databases
# use the embedded engine or a private test server with its own accounts.
echo "firebird3.0-server shared/firebird/enabled boolean false" | debconf-set-selections || true
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
