#!/usr/bin/env bash
# Sets up a fresh Debian machine (as root) and builds everything into build/.
# Safe to run again: installs only what is missing, then builds incrementally.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  juce-modules-source juce-tools fst-dev libfftw3-dev
  googletest libgtest-dev libbenchmark-dev
  ninja-build cmake g++ pkg-config clang-format patch
  xvfb xauth fonts-open-sans fonts-font-awesome
  libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
  libxcursor-dev libxext-dev libxtst-dev libasound2-dev libcurl4-openssl-dev
  libpng-dev libjpeg-dev zlib1g-dev
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi

# A comma-decimal locale lets the tests prove number texts do not follow the C locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen 2>/dev/null || true
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null 2>&1 || true
fi

cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUSTRE_WARNINGS_AS_ERRORS=ON
cmake --build "$here/build"

# Install the built plug-ins into the user's plug-in folders, where hosts look for them.
artefacts="$here/build/formats/LustreEQ_artefacts/Release"
if [ -d "$artefacts/VST3/VBK KEL LustreEQ.vst3" ]; then
  mkdir -p "$HOME/.vst3" "$HOME/.vst"
  rm -rf "$HOME/.vst3/VBK KEL LustreEQ.vst3"
  cp -R "$artefacts/VST3/VBK KEL LustreEQ.vst3" "$HOME/.vst3/"
  cp "$artefacts/VST/VBK KEL LustreEQ.so" "$HOME/.vst/"
fi
