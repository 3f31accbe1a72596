#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
set -euo pipefail

# package : a file or command whose presence shows the package is there
needs=(
  "cmake:/usr/bin/cmake"
  "ninja-build:/usr/bin/ninja"
  "g++:/usr/bin/g++"
  "pkg-config:/usr/bin/pkg-config"
  "libpng-dev:/usr/include/png.h"
  "libtomlplusplus-dev:/usr/include/toml++/toml.h"
  "libgtest-dev:/usr/include/gtest/gtest.h"
  "libgmock-dev:/usr/include/gmock/gmock.h"
  "libbenchmark-dev:/usr/include/benchmark/benchmark.h"
  "libsdl2-dev:/usr/include/SDL2/SDL.h"
  "libx11-dev:/usr/include/X11/Xlib.h"
  "xvfb:/usr/bin/Xvfb"
  "openbox:/usr/bin/openbox"
  "xdotool:/usr/bin/xdotool"
  "x11-apps:/usr/bin/xwd"
  "x11-utils:/usr/bin/xprop"
  "imagemagick:/usr/bin/convert"
  "emscripten:/usr/bin/emcc"
  "node-acorn:/usr/share/nodejs/acorn/package.json"
  "chromium:/usr/bin/chromium"
  "python3:/usr/bin/python3"
  "librsvg2-bin:/usr/bin/rsvg-convert"
  "clang:/usr/bin/clang++"
  "libclang-rt-14-dev:/usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a"
)

missing=()
for entry in "${needs[@]}"; do
  package=${entry%%:*}
  probe=${entry#*:}
  [ -e "$probe" ] || missing+=("$package")
done
# node and npm drive the browser test; a machine may have them from elsewhere.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

[ ${#missing[@]} -eq 0 ] && exit 0

echo "zek: installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "zek: these Debian packages are missing and cannot be installed (not root, no sudo): ${missing[*]}" >&2
  echo "zek: install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
