#!/usr/bin/env bash
# The class server, the debrief of class folders and the course packager live in a module that zek
# loads only for them: no other start loads HTTP, TLS, SQLite, libzip or libqrencode, and a plain
# --debrief of recordings needs no module; zek finds the module beside itself and in ../lib/zek (an
# installed layout); a zek without it refuses --serve, --course and a class folder's debrief with
# status 2 and one line that names the module.
#   check_classroom_module.sh ZEK SOURCE_DIR
set -u
zek=$(realpath "$1")
source_dir=$(realpath "$2")
module="$(dirname "$zek")/zek-classroom.so"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
[ -e "$module" ] || { echo "FAIL: no classroom module beside $zek"; exit 1; }

# A recorded session, a class folder (an empty store: no students yet) and a stand-in page.
printf 'wait 5\ntext -\n' >title.script
"$zek" --headless --script "$source_dir/tests/recording/quick_start_debrief.script" --record run.zekrec q \
  >/dev/null 2>&1 || fail "the session to debrief was not recorded"
mkdir class page
: >class/class.sqlite
for file in index.html page.js zek.js zek.wasm; do echo "$file" >"page/$file"; done
cp "$source_dir/examples/crosswind.toml" exercise.toml

# The libraries a start loads, from the dynamic loader's report (LD_DEBUG=libs).
server_libraries='calling init: .*(libcpp-httplib|libssl|libcrypto|libsqlite3|libzip|libqrencode)'
loads() {
  LD_DEBUG=libs "$@" >/dev/null 2>loaded.txt
}
loads "$zek" --headless --script title.script
grep -q 'calling init: .*libpng' loaded.txt || fail "LD_DEBUG shows no libpng: the check sees nothing"
for start in "--version" "--headless --script title.script" "--debrief site-plain run.zekrec"; do
  # shellcheck disable=SC2086
  loads "$zek" $start
  if grep -E "$server_libraries" loaded.txt; then fail "zek $start loads the class server's libraries"; fi
done
[ -f site-plain/index.html ] || fail "the plain debrief wrote no site"
loads "$zek" --debrief site-class class
grep -qE 'calling init: .*libsqlite3' loaded.txt || fail "the debrief of a class folder did not load SQLite"

# expect STATUS FRAGMENT ZEK ARGS...: the status, and a fragment of the one line on standard error.
expect() {
  local status_wanted=$1 fragment=$2 status lines
  shift 2
  "$@" >out.txt 2>err.txt
  status=$?
  lines=$(wc -l <err.txt)
  [ "$status" -eq "$status_wanted" ] || fail "$*: status $status, expected $status_wanted: $(cat err.txt)"
  [ "$lines" -eq 1 ] || fail "$*: $lines lines on standard error, expected 1: $(cat err.txt)"
  grep -q -- "$fragment" err.txt || fail "$*: standard error lacks '$fragment': $(cat err.txt)"
}

# Alone, with no module anywhere near: each use of it refused, a plain debrief still done.
mkdir -p alone
cp "$zek" alone/zek
missing="classroom module zek-classroom.so is neither beside zek nor in ../lib/zek"
expect 2 "cannot run the class server: the $missing" alone/zek --serve served --listen 127.0.0.1:0
[ -e served ] && fail "a zek without its module made the class folder"
expect 2 "cannot write the course package: the $missing" alone/zek --course alone.zip exercise.toml --page page
[ -e alone.zip ] && fail "a zek without its module wrote a package"
expect 2 "cannot read the class folders: the $missing" alone/zek --debrief site-alone class
alone/zek --debrief site-alone-plain run.zekrec 2>err.txt || fail "a zek without its module refused a plain debrief: $(cat err.txt)"
[ -f site-alone-plain/index.html ] || fail "a zek without its module wrote no site for a plain debrief"

# Installed: PREFIX/bin/zek with PREFIX/lib/zek/zek-classroom.so; it packs a course and debriefs the
# class folder.
mkdir -p prefix/bin prefix/lib/zek
cp "$zek" prefix/bin/zek
cp "$module" prefix/lib/zek/
prefix/bin/zek --course course.zip exercise.toml --page page 2>err.txt || fail "the installed zek wrote no course: $(cat err.txt)"
unzip -l course.zip 2>/dev/null | grep -q cmi5.xml || fail "the installed zek's course package holds no cmi5.xml"
prefix/bin/zek --debrief site-installed class 2>err.txt || fail "the installed zek did not debrief the class folder: $(cat err.txt)"
[ -f site-installed/index.html ] || fail "the installed zek wrote no site for the class folder"

# A file there that is no module is named with the loader's reason.
mkdir -p broken
cp "$zek" broken/zek
echo "not a module" >broken/zek-classroom.so
expect 2 "cannot run the class server: cannot load .*zek-classroom.so" broken/zek --serve served --listen 127.0.0.1:0

[ $failed -eq 0 ] && echo "classroom module: all checks passed"
exit $failed
