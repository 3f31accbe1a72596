#!/usr/bin/env bash
# Runs one of the class server's node checks in a scratch folder of its own.
#   run_node_check.sh ZEK CHECK.js [ARGUMENTS...]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: run_node_check.sh ZEK CHECK.js [ARGUMENTS...]" >&2
  exit 2
fi
command -v node >/dev/null 2>&1 || { echo "FAIL: node is not installed (bash tools/deps.sh test installs it)" >&2; exit 1; }
zek=$(realpath "$1")
check=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$check" "$zek" "$work" "$@"
