# What the page tests in headless Chromium share; sourced after `chromium` is set.
# Gives `tmp` (removed on exit), the counters `passed` and `failed`, and:
#   check NAME COMMAND...   counts COMMAND's success as a passed check
#   browse OPTION... PAGE   runs Chromium on PAGE with a fresh profile, nothing fetched
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0
check() {  # NAME, then a command that succeeds when the check holds
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $name"; failed=$((failed + 1)); fi
}
browse() {  # OUTPUT-OPTION..., PAGE: a fresh profile each time, nothing fetched
  local profile; profile=$(mktemp -d -p "$tmp")
  timeout 120 "$chromium" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --hide-scrollbars \
    --user-data-dir="$profile" "$@" 2>>"$tmp/chromium.log"
}
