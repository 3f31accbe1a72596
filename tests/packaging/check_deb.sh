#!/usr/bin/env bash
# The Debian package CPack makes of the install: its files under /usr, its declared dependencies,
# and the zek unpacked from it (dpkg-deb -x into a scratch folder) run headless.
#   check_deb.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source_dir=$(realpath "$2")
app_id=org.zek_trainer.zek
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v dpkg-deb >/dev/null || fail "dpkg-deb is missing"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >cpack.log 2>&1) ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(find "$work/out" -maxdepth 1 -name 'zek_*.deb')
[ -n "$deb" ] || fail "cpack made no zek_*.deb: $(ls "$work/out")"

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/contents.txt"
for file in ./usr/bin/zek ./usr/lib/zek/zek-window.so ./usr/lib/zek/zek-classroom.so "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
  ./usr/share/man/man6/zek.6.gz ./usr/share/doc/zek/copyright ./usr/share/icons/hicolor/scalable/apps/zek.svg \
  ./usr/share/icons/hicolor/48x48/apps/zek.png ./usr/share/doc/zek/LICENSE; do
  grep -qxF "$file" "$work/contents.txt" || fail "the package lacks $file"
done
! grep -q '^\./usr/local' "$work/contents.txt" || fail "the package installs under /usr/local"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = zek ] || fail "the package is not named zek"
echo "$(basename "$deb"): depends on $depends"

dpkg-deb -x "$deb" "$work/root"
unpacked="$work/root/usr/bin/zek"
"$unpacked" --version | head -1 | grep -qx 'zek [0-9][0-9.]*' || fail "the unpacked zek --version failed"
# The random exercise of the screen tests' setup-and-run script, dealt at the same clock.
printf 'wait 4.5\ntype abcd\nwait 0.5\ntext %s\n' "$work/setup.txt" >"$work/setup.script"
"$unpacked" --headless --script "$work/setup.script" || fail "the unpacked zek did not run a headless script"
cmp -s "$work/setup.txt" "$source_dir/tests/screens/expected/random_exercise.txt" ||
  fail "the unpacked zek's setup menu differs from the expected one: $(diff "$work/setup.txt" "$source_dir/tests/screens/expected/random_exercise.txt" | head -5)"
echo "the unpacked zek runs headless: $("$unpacked" --version | head -1)"
# It finds its window module where it was put: with SDL's display-less driver the
# window opens and waits for keys until the timeout ends it (124); a module not
# found or not loaded would end it at once with status 2.
status=0
SDL_VIDEODRIVER=dummy timeout 2 "$work/root/usr/bin/zek" >"$work/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the unpacked zek did not open its window (status $status): $(cat "$work/window.log")"
echo "the unpacked zek loads its window module"
# And its classroom module: the debrief of a class folder (an empty store) is made through it.
mkdir -p "$work/class" && : >"$work/class/class.sqlite"
"$work/root/usr/bin/zek" --debrief "$work/class-site" "$work/class" >"$work/class.log" 2>&1 && [ -f "$work/class-site/index.html" ] ||
  fail "the unpacked zek did not debrief a class folder through its classroom module: $(cat "$work/class.log")"
echo "the unpacked zek loads its classroom module"
