#!/usr/bin/env bash
# Installs the Debian packages the builds and tests need; does nothing when all are present.
set -euo pipefail

packages=(
  cmake ninja-build build-essential pkg-config clang libclang-rt-14-dev libgtest-dev
  qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-translations-l10n libx11-dev libxtst-dev libxi-dev libpulse-dev
  g++-mingw-w64-x86-64 mingw-w64-tools binutils-mingw-w64-x86-64 wine wine64 fonts-wine
  xvfb xdotool xclip x11-utils x11-xserver-utils imagemagick fonts-wqy-microhei python3 trayer
  locales sox pulseaudio pulseaudio-utils desktop-file-utils appstream dbus x11-xkb-utils
  libsdl2-tests lintian strace sway xwayland libwayland-dev libxkbcommon-dev wayland-protocols
  chocolate-doom mutter xdg-desktop-portal xdg-desktop-portal-gnome libgl1-mesa-dri libegl-mesa0
  libglib2.0-bin
  freedoom iproute2
)
if [ "${1:-}" = "--runtime-only" ]; then
  packages=(cmake ninja-build build-essential pkg-config libgtest-dev qt6-base-dev
            qt6-base-dev-tools libqt6test6 qt6-translations-l10n libx11-dev libxtst-dev libxi-dev libpulse-dev xvfb xclip
            x11-utils imagemagick fonts-wqy-microhei sox pulseaudio pulseaudio-utils
            libwayland-dev libxkbcommon-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_opts=(-o DPkg::Lock::Timeout=600)
apt-get "${apt_opts[@]}" update -qq
apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
