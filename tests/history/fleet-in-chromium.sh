#!/usr/bin/env bash
# The fleet's page in headless Chromium: its table lists every body, the most worn
# first, each row linking to a section of that body that is there; --sort and --due
# choose and order the list; printed to PDF it starts on A4. With a fourth argument,
# saves a screenshot of the page there.
# Usage: fleet-in-chromium.sh CHROMIUM FRAMETICK-CLI FRAMETICK-HISTORY-SEED [SCREENSHOT.png]
set -uo pipefail
chromium=$1 cli=$2 seed=$3 screenshot=${4:-}
# shellcheck source=in-chromium.sh
. "$(dirname "$0")/in-chromium.sh"

# On the tests' PostgreSQL server where FRAMETICK_TEST_PG_ENV names it (a database
# of this run's own), else in a file.
export FRAMETICK_HISTORY=$tmp/history.sqlite
if [ -n "${FRAMETICK_TEST_PG_ENV:-}" ]; then
  # shellcheck disable=SC1090
  . "$FRAMETICK_TEST_PG_ENV"
  psql "$FRAMETICK_TEST_PG" -q -c "CREATE DATABASE fleet_$$" || exit 1
  export FRAMETICK_HISTORY="host=127.0.0.1 port=$FRAMETICK_TEST_PG_PORT user=frametick dbname=fleet_$$ sslrootcert=$FRAMETICK_TEST_PG_CERTS/server.crt"
  trap 'rm -rf "$tmp"; psql "$FRAMETICK_TEST_PG" -q -c "DROP DATABASE fleet_$$"' EXIT
fi
# Three EOS 7D bodies (150,000 rated) worn 21%, 48% and 93%, read at different
# paces; one body without a known rating; a hostile serial.
"$seed" "$FRAMETICK_HISTORY" Canon "Canon EOS 7D" 0580000001 2025-01-01T00:00:00Z=20000 2026-01-01T00:00:00Z=31500 || exit 1
"$seed" "$FRAMETICK_HISTORY" Canon "Canon EOS 7D" 0580000002 2024-01-01T00:00:00Z=40000 2026-06-01T00:00:00Z=72480 || exit 1
"$seed" "$FRAMETICK_HISTORY" Canon "Canon EOS 7D" 0580000003 2025-06-01T00:00:00Z=120000 2026-11-01T00:00:00Z=140000 || exit 1
"$seed" "$FRAMETICK_HISTORY" Mystery "Mystery X1" '<b>x</b>' 2026-02-01T00:00:00Z=5000 || exit 1

"$cli" --history --report "$tmp/fleet.html" >"$tmp/out" 2>"$tmp/err" || { cat "$tmp/err"; exit 1; }
browse --dump-dom "file://$tmp/fleet.html" >"$tmp/dom.html"
rows=$(grep -o '<tr data-body="body-[0-9]*"><td><a href="#body-[0-9]*">[^<]*' "$tmp/dom.html" | sed 's/.*serial //' | tr '\n' ' ')
check "every body, the most worn first ($rows)" test "$rows" = "0580000003 0580000002 0580000001 &lt;b&gt;x&lt;/b&gt; "
links=$(grep -o 'href="#body-[0-9]*"' "$tmp/dom.html" | grep -o 'body-[0-9]*' | sort -u)
sections=$(grep -o '<section id="body-[0-9]*"' "$tmp/dom.html" | grep -o 'body-[0-9]*' | sort -u)
check "each row links to a section that is there" test -n "$links" -a "$links" = "$sections"
check "a row's link and its section are the same body" \
  grep -q '<section id="body-1">' "$tmp/dom.html"
first_section=$(sed -n '/<section id="body-1">/,/<\/section>/p' "$tmp/dom.html" | grep -c '0580000003')
check "the first row's section is the most worn body's" test "$first_section" -ge 1
check "no script, nothing fetched" test "$(grep -Ec '<script|src=' "$tmp/dom.html")" = 0
check "no element from a serial" test "$(grep -c '<b>x</b>' "$tmp/dom.html")" = 0
check "each section charts its body" test "$(grep -c '<svg' "$tmp/dom.html")" = 4

# The list: --sort and --due.
"$cli" --history --sort=last-read >"$tmp/last" 2>>"$tmp/err"
order=$(grep -o 'serial [^:]*' "$tmp/last" | sed 's/serial //' | tr '\n' ' ')
check "--sort=last-read: the body read longest ago first ($order)" test "$order" = "0580000001 <b>x</b> 0580000002 0580000003 "
"$cli" --history --sort=end --due=36500 >"$tmp/due" 2>>"$tmp/err"
order=$(grep -o 'serial [^:]*' "$tmp/due" | sed 's/serial //' | tr '\n' ' ')
check "--due: the bodies with a projected end, the soonest first ($order)" test "$order" = "0580000003 0580000002 0580000001 "
"$cli" --history --due=0 >"$tmp/none" 2>>"$tmp/err"
check "--due=0 with none due: exit 1 and said" test $? = 1 -a "$(cat "$tmp/none")" = "No body reaches its rated life within 0 days."

browse --no-pdf-header-footer --print-to-pdf="$tmp/fleet.pdf" "file://$tmp/fleet.html" >/dev/null
check "printed on A4" grep -a -q '/MediaBox \[0 0 59[45]\.[0-9]* 84[12]\.[0-9]*\]' "$tmp/fleet.pdf"

if [ -n "$screenshot" ]; then
  browse --screenshot="$tmp/fleet.png" --window-size=820,1180 "file://$tmp/fleet.html" >/dev/null
  cp "$tmp/fleet.png" "$screenshot" && echo "saved $screenshot"
fi
echo "fleet in chromium: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
