#!/usr/bin/env bash
# make install's files: installed into a scratch DESTDIR under another PREFIX, every file in its
# place, the menu entry, metainfo and man page through their validators, the installed zek run
# (--version and a headless script), then the uninstall leaving no file behind.
#   check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source_dir=$(realpath "$2")
prefix=/opt/zek-check
app_id=org.zek_trainer.zek
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dest="$work/dest"
root="$dest$prefix"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in desktop-file-validate appstreamcli mandoc; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash tools/deps.sh test installs it)"
done

DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "the install failed: $(cat "$work/install.log")"

# The width and height in a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }

for file in bin/zek lib/zek/zek-window.so lib/zek/zek-classroom.so "share/applications/$app_id.desktop" "share/applications/$app_id.replay.desktop" \
  "share/mime/packages/$app_id.xml" share/zek/exercises/crosswind.toml "share/metainfo/$app_id.metainfo.xml" \
  share/man/man6/zek.6.gz share/doc/zek/copyright share/icons/hicolor/scalable/apps/zek.svg share/doc/zek/LICENSE \
  share/doc/zek/terminus-font-LICENSE.txt; do
  [ -s "$root/$file" ] || fail "make install did not install $file"
done
[ -x "$root/bin/zek" ] || fail "the installed zek is not executable"
for size in 16 24 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/zek.png"
  [ -s "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(png_size "$icon")"
done
# The small icons are drawn on whole pixels in a few colours; the big drawing
# scaled down to them gives dozens of greys.
for size in 16 24 32; do
  colours=$(identify -format '%k' "$root/share/icons/hicolor/${size}x${size}/apps/zek.png")
  [ "$colours" -le 8 ] || fail "the ${size}x${size} icon has $colours colours: scaled down, not drawn for its size"
done
echo "the 16, 24 and 32 pixel icons are drawn for their size"
if find "$root" -path '*/share/zek/web/*' -type f | grep -q .; then
  for file in index.html page.js zek.js zek.wasm; do
    [ -s "$root/share/zek/web/$file" ] || fail "the web page was installed without $file"
  done
  echo "the web page is installed under share/zek/web"
fi

# The validators, on the files as installed.
desktop-file-validate "$root/share/applications/$app_id.desktop" "$root/share/applications/$app_id.replay.desktop" \
  >"$work/desktop.log" 2>&1 || true
if grep -Ev '^.*: hint: ' "$work/desktop.log" | grep -q .; then
  fail "desktop-file-validate: $(cat "$work/desktop.log")"
fi
grep -q '^Categories=Education;Simulation;$' "$root/share/applications/$app_id.desktop" ||
  fail "the menu entry is not in the Education and Simulation categories"
echo "desktop-file-validate: no errors or warnings ($(grep -c 'hint:' "$work/desktop.log") hints)"
# The menu entry offers the exercises installed under this prefix; the replay's
# entry takes the recordings' MIME type, which names its glob and first bytes.
grep -qx "Exec=zek --exercise \"$prefix/share/zek/exercises\"" "$root/share/applications/$app_id.desktop" ||
  fail "the menu entry does not offer the installed exercises: $(grep '^Exec=' "$root/share/applications/$app_id.desktop")"
grep -qx 'MimeType=application/x-zek-recording;' "$root/share/applications/$app_id.replay.desktop" &&
  grep -qx 'Exec=zek --replay %f' "$root/share/applications/$app_id.replay.desktop" ||
  fail "the replay's entry does not open recordings"
command -v update-mime-database >/dev/null || fail "update-mime-database is missing (bash tools/deps.sh test installs it)"
mkdir -p "$work/mime/packages"
cp "$root/share/mime/packages/$app_id.xml" "$work/mime/packages/"
XDG_DATA_DIRS="$work" update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || fail "update-mime-database: $(cat "$work/mime.log")"
[ ! -s "$work/mime.log" ] || fail "update-mime-database: $(cat "$work/mime.log")"
grep -q ':application/x-zek-recording:\*\.zekrec$' "$work/mime/globs2" || fail "no *.zekrec glob registered: $(cat "$work/mime/globs2")"
[ -s "$work/mime/application/x-zek-recording.xml" ] || fail "the recordings' MIME type was not registered"
echo "update-mime-database: application/x-zek-recording with *.zekrec"
appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate --no-net: $(cat "$work/appstream.log")"
echo "appstreamcli validate --no-net: $(tail -1 "$work/appstream.log")"
gzip -t "$root/share/man/man6/zek.6.gz" || fail "the man page is not gzipped"
man_page="$work/zek.6"
gzip -dc "$root/share/man/man6/zek.6.gz" >"$man_page"
mandoc -T lint -W warning "$root/share/man/man6/zek.6.gz" >"$work/mandoc.log" 2>&1 || fail "mandoc -T lint: $(cat "$work/mandoc.log")"
[ ! -s "$work/mandoc.log" ] || fail "mandoc -T lint: $(cat "$work/mandoc.log")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "SCRIPT COMMANDS" KEYS FILES "EXIT STATUS" EXAMPLES; do
  grep -q "^\.SH \"\?$section\"\?$" "$man_page" || fail "the man page has no $section section"
done
# Every option zek --help lists is in the man page's SYNOPSIS.
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$man_page")
for option in $("$root/bin/zek" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "\\-\\-${option#--}" <<<"$synopsis" || fail "the man page's SYNOPSIS does not name $option"
done
echo "mandoc -T lint: clean"

# The copyright file in Debian's machine-readable format: read strictly as
# Debian's tools read it, each licence named has its text, each file named
# exists, and the texts are the repository's own licences.
# Debian's own python3, which has Debian's modules (another may come first in PATH).
/usr/bin/python3 - "$root/share/doc/zek/copyright" "$source_dir" <<'PYTHON' || fail "the copyright file"
import os, sys
from debian.copyright import Copyright
source = sys.argv[2]
with open(sys.argv[1], encoding="utf-8") as f:
    copyright = Copyright(f, strict=True)
texts = {p.license.synopsis: p.license.text for p in copyright.all_license_paragraphs()}
for paragraph in copyright.all_files_paragraphs():
    name = paragraph.license.synopsis
    if not texts.get(name, "").strip():
        sys.exit(f"the licence {name} has no text")
    for pattern in paragraph.files:
        if pattern != "*" and not os.path.exists(os.path.join(source, pattern)):
            sys.exit(f"it names {pattern}, which is not in the source")
def words(text):
    return " ".join(text.replace("\n.\n", "\n\n").split())
mit = open(os.path.join(source, "LICENSE"), encoding="utf-8").read()
if words(texts["Expat"]) not in words(mit):
    sys.exit("its Expat text is not the one of LICENSE")
ofl = open(os.path.join(source, "assets/terminus-font-LICENSE.txt"), encoding="utf-8").read().replace("-" * 59, "")
if words(texts["OFL-1.1"]) not in words(ofl):
    sys.exit("its OFL-1.1 text is not the one of assets/terminus-font-LICENSE.txt")
print("copyright: " + ", ".join(sorted(texts)) + " for " + str(len(list(copyright.all_files_paragraphs()))) + " groups of files")
PYTHON

# The installed program runs.
"$root/bin/zek" --version >"$work/version.txt" || fail "the installed zek --version failed"
head -1 "$work/version.txt" | grep -qx 'zek [0-9][0-9.]*' || fail "the installed zek --version said: $(cat "$work/version.txt")"
grep -q '^Licence: MIT' "$work/version.txt" || fail "the installed zek --version names no licence"
printf 'wait 5\ntext %s\npicture %s\n' "$work/page1.txt" "$work/page1.png" >"$work/page1.script"
(cd "$work" && "$root/bin/zek" --headless --script page1.script) || fail "the installed zek did not run a headless script"
head -1 "$work/page1.txt" | grep -q '^    Welcome to ZEK\.' || fail "the installed zek's first page: $(head -1 "$work/page1.txt")"
[ "$(png_size "$work/page1.png")" = 1280x875 ] || fail "the installed zek's picture is $(png_size "$work/page1.png")"
echo "the installed zek runs: $(head -1 "$work/version.txt")"
# The installed exercises are listed, one chosen and flown to its setup menu.
printf 'text %s\ntype 4\\n\nwait 4.5\ntype abcd\nwait 0.5\ntext %s\n' "$work/list.txt" "$work/menu.txt" >"$work/list.script"
"$root/bin/zek" --headless --script "$work/list.script" --exercise "$root/share/zek/exercises" >/dev/null 2>"$work/list.log" ||
  fail "the installed exercises' list: $(cat "$work/list.log")"
[ "$(grep -c '^ *[1-9]  ' "$work/list.txt")" -eq "$(ls "$source_dir"/examples/*.toml | wc -l)" ] ||
  fail "the list does not offer every installed exercise: $(head -n 8 "$work/list.txt")"
sed -n 6p "$work/list.txt" | grep -q '^     4  Straight fix to fix' && sed -n 3p "$work/menu.txt" | grep -q '^3\.  Fix Radial       360' ||
  fail "the fourth exercise, the straight one, was not flown: $(head -n 3 "$work/menu.txt")"
echo "the installed exercises are offered and flown"
# It finds its window module where it was put: with SDL's display-less driver the
# window opens and waits for keys until the timeout ends it (124); a module not
# found or not loaded would end it at once with status 2.
status=0
SDL_VIDEODRIVER=dummy timeout 2 "$root/bin/zek" >"$work/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the installed zek did not open its window (status $status): $(cat "$work/window.log")"
echo "the installed zek loads its window module"
# And its classroom module: the debrief of a class folder (an empty store) is made through it.
mkdir -p "$work/class" && : >"$work/class/class.sqlite"
"$root/bin/zek" --debrief "$work/class-site" "$work/class" >"$work/class.log" 2>&1 && [ -f "$work/class-site/index.html" ] ||
  fail "the installed zek did not debrief a class folder through its classroom module: $(cat "$work/class.log")"
echo "the installed zek loads its classroom module"

# make uninstall takes every file away again.
bash "$source_dir/packaging/uninstall.sh" "$build" "$prefix" "$dest" >"$work/uninstall.log" ||
  fail "the uninstall failed: $(cat "$work/uninstall.log")"
left=$(find "$dest" -type f -o -type l)
[ -z "$left" ] || fail "the uninstall left: $left"
[ ! -e "$root/share/zek" ] && [ ! -e "$root/share/doc/zek" ] || fail "the uninstall left ZEK's own folders"
echo "the uninstall removed every file: $(tail -1 "$work/uninstall.log")"
