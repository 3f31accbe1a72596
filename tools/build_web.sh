#!/usr/bin/env bash
# Builds the trainer's web page: zek.js and zek.wasm with Emscripten, and the
# static site (index.html, its scripts, zek.js, zek.wasm, the manifest and
# icons, the service worker sw.js; and the class server's board.html and
# board.js) in BUILD_DIR/site, ready for any static web
# server. Nothing on the page is fetched from elsewhere.
#   build_web.sh [BUILD_DIR]     (default build-web; ZEK_UNITY=ON in the environment for a unity build)
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-build-web}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)

for tool in emcc emcmake cmake ninja; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "build_web: $tool is missing; run: bash tools/deps.sh web" >&2
    exit 1
  fi
done

# Emscripten's JavaScript optimiser needs acorn; Debian's node-acorn puts it here.
acorn_root=/usr/share/nodejs
if [ ! -e "$acorn_root/acorn/package.json" ]; then
  echo "build_web: node-acorn is missing; run: bash tools/deps.sh web" >&2
  exit 1
fi
export NODE_PATH="$acorn_root${NODE_PATH:+:$NODE_PATH}"
# The page's scripts are made small with terser (Debian's node-terser, there too).
if [ ! -e "$acorn_root/terser/package.json" ]; then
  echo "build_web: node-terser is missing; run: bash tools/deps.sh web" >&2
  exit 1
fi

# The system's library cache serves every user when it holds what the link
# needs (Debian's is complete and frozen). When it does not, and we may not add
# to it, the libraries are built once into a cache of our own in the build folder.
probe_dir="$build_dir/cache-probe"
mkdir -p "$probe_dir"
printf '#include <stdexcept>\nint main() { try { throw std::runtime_error("x"); } catch (...) {} }\n' \
  >"$probe_dir/probe.cpp"
probe() {
  em++ -Oz -flto -fexceptions -sASYNCIFY -sMALLOC=emmalloc "$probe_dir/probe.cpp" -o "$probe_dir/probe.js" \
    >"$probe_dir/log.txt" 2>&1
}
if ! probe; then
  export EM_CACHE="$build_dir/emcache"
  export EM_FROZEN_CACHE=  # empty is false to Emscripten; "0" would not be
  echo "build_web: the system's Emscripten cache cannot serve this build; building libraries into $EM_CACHE"
  if ! probe; then
    echo "build_web: Emscripten cannot link a small C++ program:" >&2
    cat "$probe_dir/log.txt" >&2
    exit 1
  fi
fi

# ZEK_UNITY=ON (make test's page) compiles the program a few files at a time in one unit,
# as make test's other builds do.
emcmake cmake -S "$source_dir" -B "$build_dir/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZEK_TESTS=OFF -DZEK_WINDOW=OFF -DZEK_UNITY="${ZEK_UNITY:-OFF}" >"$build_dir/configure.log" 2>&1 || {
  cat "$build_dir/configure.log" >&2
  exit 1
}
cmake --build "$build_dir/cmake" --target zek_web zek_web_test

site="$build_dir/site"
mkdir -p "$site"
cp "$source_dir/web/index.html" "$source_dir/web/board.html" "$source_dir/web/board.js" \
   "$source_dir/web/manifest.webmanifest" "$source_dir/packaging/zek.svg" \
   "$build_dir/cmake/zek.js" "$build_dir/cmake/zek.wasm" \
   "$build_dir/cmake/zek-test.js" "$build_dir/cmake/zek-test.wasm" "$site/"
# The page's scripts, and Emscripten's zek.js, made small (no comments, local
# names shortened: a third less to fetch, gzipped); the sources keep them.
minified() { node "$source_dir/tools/minify_js.js" "$1"; }
for script in page.js touch_keys.js offline.js class_link.js player.js lms.js; do
  minified "$source_dir/web/$script" >"$site/$script.new"
  mv "$site/$script.new" "$site/$script"
done
for program in zek zek-test; do
  minified "$site/$program.js" >"$site/$program.js.new"
  mv "$site/$program.js.new" "$site/$program.js"
done
# The icon's sizes that an installed page asks for.
for size in 192 512; do
  if [ ! "$site/zek-$size.png" -nt "$source_dir/packaging/zek.svg" ]; then
    rsvg-convert --width $size --height $size --output "$site/zek-$size.png" "$source_dir/packaging/zek.svg" || {
      echo "build_web: rsvg-convert could not render the icon (run: bash tools/deps.sh web)" >&2
      exit 1
    }
  fi
done
# The service worker: the site's files and a version that changes with any of
# them, followed by its code, so that a new build replaces the old site. The
# browser checks' zek-test.js and zek-test.wasm are not the page's: not kept.
files=(index.html page.js touch_keys.js offline.js class_link.js player.js lms.js manifest.webmanifest zek.svg zek-192.png zek-512.png zek.js zek.wasm)
version=$(cd "$site" && cat "${files[@]}" "$source_dir/web/service_worker.js" | sha256sum | cut -c1-16)
{
  echo "const siteVersion = \"$version\";"
  printf 'const siteFiles = ['
  printf '"%s", ' "${files[@]:0:${#files[@]}-1}"
  printf '"%s"];\n' "${files[-1]}"
  minified "$source_dir/web/service_worker.js"
} >"$site/sw.js.new"
mv "$site/sw.js.new" "$site/sw.js"
echo "build_web: the page is in $site (zek.wasm $(stat -c %s "$site/zek.wasm") bytes, zek.js $(stat -c %s "$site/zek.js") bytes)"
