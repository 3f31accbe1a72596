#!/usr/bin/env bash
# Removes what `make install` put under PREFIX (in DESTDIR): the same install, made into a
# scratch folder, lists the files; those are removed, then the folders of ours left empty.
#   uninstall.sh BUILD_DIR PREFIX [DESTDIR]
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: uninstall.sh BUILD_DIR PREFIX [DESTDIR]" >&2
  exit 2
fi
build=$1 prefix=$2 destdir=${3:-}
case $prefix in
  /*) ;;
  *) echo "zek: uninstall: PREFIX must be an absolute path, not '$prefix'" >&2; exit 2 ;;
esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch" cmake --install "$build" --prefix "$prefix" >/dev/null

removed=0
while IFS= read -r -d '' file; do
  target="$destdir${file#"$scratch"}"
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f "$target"
    echo "-- Removed: $target"
    removed=$((removed + 1))
  fi
done < <(find "$scratch" \( -type f -o -type l \) -print0)

# The folders only ZEK fills, when nothing is left in them.
for folder in share/zek share/doc/zek; do
  [ -d "$destdir$prefix/$folder" ] && find "$destdir$prefix/$folder" -depth -type d -empty -delete
done
echo "zek: uninstall removed $removed files from $destdir$prefix"
