#!/usr/bin/env bash
# Brings a Debian 12 machine to a working state for building and testing VaultKit.
# Idempotent: installs only what is missing and initialises the Wine prefix once.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

packages=(cmake make g++ git mingw-w64 g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32:i386 wine64
          xvfb xauth x11-apps imagemagick libssl-dev zlib1g-dev googletest libgtest-dev libgmock-dev
          zip unzip p7zip-full python3 clang clang-format time e2fsprogs)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: initialising Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi

# Under Xvfb there is no window manager: Wine draws the window frames itself (screenshots show
# captions) and does not wait for a manager when a window is destroyed (about 2 s each otherwise).
for value in Decorated Managed; do
  if ! grep -q "\"$value\"=\"N\"" "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v "$value" /t REG_SZ /d N /f >/dev/null 2>&1 || true
    wineserver -w || true
  fi
done

# The list header's sort glyphs are characters of the font "Marlett", which Wine's prefix lacks.
# Only that font is copied from Debian's Wine fonts: the whole package would also bring the
# sans-serif faces that change the program's window font, and with it every dialog-unit size.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ ! -f "$fonts/marlett.ttf" ]; then
  work="$(mktemp -d)"
  if (cd "$work" && apt-get download fonts-wine >/dev/null 2>&1 && dpkg-deb -x fonts-wine_*.deb x); then
    mkdir -p "$fonts"
    cp "$work/x/usr/share/wine/fonts/marlett.ttf" "$fonts/marlett.ttf"
    echo "setup: marlett.ttf copied into $fonts"
  else
    echo "setup: fonts-wine could not be fetched; the list header draws its sort glyphs itself" >&2
  fi
  rm -rf "$work"
fi
