#!/usr/bin/env bash
# Installs the Debian packages a set of tasks needs, when they are missing, saying what and why first.
#   bash tools/deps.sh SET...    SET: run, test, web, bench, deb (default: test)
#     run    build and run the trainer in a window (make run, make install)
#     web    run, and build the browser page (make web)
#     deb    run, and build the Debian package (make deb)
#     test   run, web and deb, and everything the tests drive (make test)
#     bench  run, and the benchmarks (make bench)
set -euo pipefail

# One line per package: the set that needs it, the package, a file or command
# whose presence shows it is there, and why.
needs=(
  "run    g++                /usr/bin/g++                                 the C++20 compiler"
  "run    cmake              /usr/bin/cmake                               configures the build (and packs the .deb with CPack)"
  "run    ninja-build        /usr/bin/ninja                               runs the build"
  "run    pkg-config         /usr/bin/pkg-config                          finds SDL2 and libpng"
  "run    libsdl2-dev        /usr/include/SDL2/SDL.h                      the desktop window"
  "run    libx11-dev         /usr/include/X11/Xlib.h                      the window's handling of X errors"
  "run    libpng-dev         /usr/include/png.h                           the headless front end's PNG pictures"
  "run    libtomlplusplus-dev /usr/include/toml++/toml.h                 reads exercise files (TOML)"
  "run    libcpp-httplib-dev /usr/include/httplib.h                       the class server's HTTP (zek --serve)"
  "run    libsqlite3-dev     /usr/include/sqlite3.h                       the class server's store of recordings"
  "run    nlohmann-json3-dev /usr/include/nlohmann/json.hpp               the class server's JSON"
  "run    libqrencode-dev    /usr/include/qrencode.h                      the class server's QR code of the students' address"
  "run    libzip-dev         /usr/include/zip.h                           the class server's archive of every recording; zek --course's packages"
  "run    librsvg2-bin       /usr/bin/rsvg-convert                        renders the icon's PNG sizes; shows debrief maps as pictures"
  "web    emscripten         /usr/bin/emcc                                compiles the trainer for the browser"
  "web    node-acorn         /usr/share/nodejs/acorn/package.json         Emscripten's JavaScript optimiser"
  "web    node-terser        /usr/share/nodejs/terser/package.json        makes the page's scripts small"
  "web    nodejs             node                                         runs Emscripten's tools and the browser test"
  "deb    dpkg-dev           /usr/bin/dpkg-shlibdeps                      the .deb's library dependencies"
  "test   libgtest-dev       /usr/include/gtest/gtest.h                   the unit tests (GoogleTest)"
  "test   libgmock-dev       /usr/include/gmock/gmock.h                   the unit tests' matchers"
  "test   xvfb               /usr/bin/Xvfb                                a virtual X server for the window check"
  "test   openbox            /usr/bin/openbox                             a window manager for the window check"
  "test   xdotool            /usr/bin/xdotool                             types keys into the window and resizes it"
  "test   x11-apps           /usr/bin/xwd                                 X screen dumps"
  "test   x11-utils          /usr/bin/xprop                               tells when the window manager is up"
  "test   imagemagick        /usr/bin/convert                             captures the window and reads PNGs"
  "test   chromium-headless-shell /usr/bin/chromium-headless-shell        the browser checks' Chromium, headless"
  "test   npm                npm                                          installs the browser test's packages"
  "test   python3            /usr/bin/python3                             compares window captures"
  "test   desktop-file-utils /usr/bin/desktop-file-validate               validates the menu entry"
  "test   shared-mime-info   /usr/bin/update-mime-database                registers the recordings' MIME type in the install check"
  "test   python3-debian     /usr/lib/python3/dist-packages/debian/copyright.py reads the package's copyright file as Debian does"
  "test   poppler-utils      /usr/bin/pdftoppm                            renders the printed class debrief (PDF) to pictures"
  "test   appstream          /usr/bin/appstreamcli                        validates the AppStream metainfo"
  "test   unzip              /usr/bin/unzip                               opens the course packages the tests write"
  "test   libxml2-utils      /usr/bin/xmllint                             validates the course packages' cmi5.xml and imsmanifest.xml"
  "test   mandoc             /usr/bin/mandoc                              checks the man page"
  "bench  libbenchmark-dev   /usr/include/benchmark/benchmark.h           the benchmarks (Google Benchmark)"
  "bench  hyperfine          /usr/bin/hyperfine                           times the whole headless process over runs"
  "bench  time               /usr/bin/time                                peak memory of zek itself in the hour's benchmark"
  "bench  valgrind           /usr/bin/valgrind                            counts each redraw's instructions (callgrind)"
  "bench  chromium           /usr/bin/chromium                            the page's idle CPU time in the browser itself (measure_idle.js)"
  "bench  linux-perf         /usr/bin/perf                                profiles the class server under its benchmark (perf record -g)"
  "test   clang              /usr/bin/clang++                             builds the fuzz targets (libFuzzer)"
  "test   libclang-rt-14-dev /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a the fuzz targets' libFuzzer, ASan and UBSan"
)

# The sets each asked-for set takes in.
takes_in() {
  case $1 in
    run) echo run ;;
    web) echo run web ;;
    deb) echo run deb ;;
    test) echo run web deb test ;;
    bench) echo run bench ;;
    *) return 1 ;;
  esac
}

[ $# -gt 0 ] || set -- test
wanted=()
for set in "$@"; do
  sets=$(takes_in "$set") || {
    echo "zek: tools/deps.sh: unknown set '$set' (known: run test web deb bench)" >&2
    exit 2
  }
  # shellcheck disable=SC2206
  wanted+=($sets)
done

missing=() reasons=()
for entry in "${needs[@]}"; do
  read -r set package probe why <<<"$entry"
  [[ " ${wanted[*]} " == *" $set "* ]] || continue
  if [[ $probe == /* ]]; then
    [ -e "$probe" ] && continue
  else
    command -v "$probe" >/dev/null 2>&1 && continue
  fi
  missing+=("$package")
  reasons+=("$(printf '  %-20s %s (%s)' "$package" "$why" "$set")")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "zek: for '$*' these Debian packages are missing and will be installed:"
printf '%s\n' "${reasons[@]}"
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
# Several builds of one machine may ask at once: one installs, the others wait for it.
lock=(-o DPkg::Lock::Timeout=900)
if command -v flock >/dev/null 2>&1; then
  exec 9>"${TMPDIR:-/tmp}/zek-deps.lock"
  flock 9
fi
"${as_root[@]}" apt-get "${lock[@]}" update -qq
"${as_root[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
