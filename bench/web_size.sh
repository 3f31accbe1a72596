#!/usr/bin/env bash
# The web page's size as a browser fetches it: each file of the page (HTML,
# JavaScript, wasm) compressed with gzip -9, and the total against the goal.
#   web_size.sh [SITE]     (default build-web/site, as make web builds it)
set -euo pipefail

site=${1:-build-web/site}
goal=$((150 * 1000))
[ -f "$site/index.html" ] || { echo "web_size: no page in $site (make web builds it)" >&2; exit 2; }
total=0
for file in index.html page.js touch_keys.js offline.js class_link.js lms.js player.js sw.js zek.js zek.wasm; do
  [ -f "$site/$file" ] || continue
  raw=$(stat -c %s "$site/$file")
  packed=$(gzip -9c "$site/$file" | wc -c)
  total=$((total + packed))
  printf '%-14s %8d bytes  %7d gzipped\n' "$file" "$raw" "$packed"
done
printf '%-14s %8s        %7d gzipped (goal: at most %d)\n' "the page" "" "$total" "$goal"
[ "$total" -le "$goal" ] && echo "goal met" || echo "goal not met"
