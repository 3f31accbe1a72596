#!/usr/bin/env bash
# Installs the browser tests' npm packages, exactly as web/package-lock.json says
# and without downloading a browser, into DIR/node_modules; nothing when they are there.
#   web_test_packages.sh SOURCE_DIR DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: web_test_packages.sh SOURCE_DIR DIR" >&2
  exit 2
fi
source_dir=$1
packages=$2
mkdir -p "$packages"
if [ ! -d "$packages/node_modules" ] || ! cmp -s "$source_dir/web/package-lock.json" "$packages/package-lock.json"; then
  cp "$source_dir/web/package.json" "$source_dir/web/package-lock.json" "$packages/"
  (cd "$packages" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
