# What the command-line checks share, sourced by them once their arguments are
# checked: a scratch folder of their own, and the check of a command line zek
# must end with a status and one line on standard error.

# A fresh folder, removed when the check ends; the check goes on in it.
enter_scratch_folder() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
}

failed=0

# expect STATUS FRAGMENT ARGUMENTS...: zek "$zek" with the arguments ends with
# the status and one line on standard error, starting 'zek: ' and holding the
# fragment. Its standard output is left in out.txt. False (and failed=1) when not.
expect() {
  local want=$1 fragment=$2
  shift 2
  "$zek" "$@" >out.txt 2>err.txt
  local status=$?
  local lines
  lines=$(wc -l <err.txt)
  if [ $status -ne "$want" ] || [ "$lines" -ne 1 ] || ! grep -q '^zek: ' err.txt ||
     ! grep -qF -- "$fragment" err.txt; then
    echo "FAIL: zek $* gave status $status (wanted $want) and on standard error:"
    cat err.txt
    echo "  (wanted one line starting 'zek: ' containing: $fragment)"
    failed=1
    return 1
  fi
  return 0
}
