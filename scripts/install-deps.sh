#!/usr/bin/env bash
# Installs the Debian packages parlox needs to build, run and test, when any
# is missing. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  g++ clang cmake make pkg-config
  libmotif-dev libxt-dev libx11-dev libxtst-dev libxfixes-dev libxft-dev libfontconfig-dev
  diffutils xvfb xfonts-base xfonts-75dpi fonts-dejavu-core xdotool x11-utils
  man-db bsdextrautils
  git desktop-file-utils
  googletest libgtest-dev
)
if [ "${1:-}" = "--with-screenshot" ]; then
  packages+=(imagemagick)
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
