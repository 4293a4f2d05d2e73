#!/usr/bin/env bash
# The shared history from the Windows command-line reader under Wine, over TCP and
# TLS to the tests' PostgreSQL server on this machine (../postgresql/server.sh):
#
#   server-under-wine.sh CASE LAUNCHER CLI_DIR NATIVE_CLI NATIVE_SEED SCENARIOS SERVER_ENV WORK
#
#   writers    ten writers at once, five native frametick-cli and five frametick-cli.exe
#              of this build, 200 readings each (--history-import of a desk's file),
#              150 of a body of their own and 50 that every writer has: each kept once;
#              then both readers' --history read one fleet from the server, the same
#   refusals   a wrong password, an unknown host, nobody listening, a certificate no
#              trusted CA signed, a password in the address: the reading shown as
#              without a history, the exit status the reading's, the refusal said; and
#              verify-full with the tests' CA, named or in %APPDATA%\postgresql\root.crt
#   waits      readings made while the server cannot be reached wait in the desk's own
#              file (%LOCALAPPDATA%\Frametick\history.sqlite) and go at the next run
#              that reaches it, once
#
# CLI_DIR holds frametick-cli.exe beside the test EDSDK.DLL (its scenarios come from
# FRAMETICK_VIRTUAL_CAMERA). Prints PASS/FAIL lines; exits 1 on a failure, 77 (a skip)
# where this machine cannot run the program.
set -uo pipefail
case=$1 launcher=$2 cli_dir=$3 native=$4 seed=$5 scenarios=$6 server_env=$7 work=$8
exe=$cli_dir/frametick-cli.exe
# shellcheck disable=SC1090
. "$server_env"
port=$FRAMETICK_TEST_PG_PORT certs=$FRAMETICK_TEST_PG_CERTS
rm -rf "$work" && mkdir -p "$work"

failures=0
check() {  # status, what was checked
  if [ "$1" -eq 0 ]; then echo "PASS $2"; else echo "FAIL $2"; failures=$((failures + 1)); fi
}
winpath() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
# A Windows path in a connection string: libpq takes a backslash there for an escape,
# and Windows takes forward slashes as well.
conninfo_path() { printf 'Z:%s' "$1"; }
sql() {  # connection string, statement: the rows, one a line
  "$FRAMETICK_TEST_PG_BIN/psql" -X -q -At -v ON_ERROR_STOP=1 -d "$1" -c "$2"
}
admin="host=127.0.0.1 port=$port user=frametick dbname=postgres"
fresh_database() {  # name (letters, digits, '_')
  sql "$admin" "DROP DATABASE IF EXISTS $1" && sql "$admin" "CREATE DATABASE $1"
}
if [ ! -x "$native" ] || [ ! -x "$seed" ]; then
  echo "FAIL no native frametick-cli or frametick-history-seed ($native, $seed): build the native preset first"
  exit 1
fi

# The desk's own file, where readings wait for the server: Wine sets %LOCALAPPDATA%
# from its prefix whatever the environment says, so these tests take turns on it
# (ctest's RESOURCE_LOCK) and each begins and ends without it.
desk_files() { ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/Frametick/history.sqlite* 2>/dev/null; }
forget_desk() { rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Local/Frametick/history.sqlite*; }
forget_desk
trap forget_desk EXIT

# Runs frametick-cli.exe: windows NAME [VARIABLE=VALUE...] -- ARGUMENT...; leaves
# NAME.status, NAME.out (carriage returns dropped) and NAME.err in $work.
windows() {
  local name=$1; shift
  local variables=()
  while [ "$1" != -- ]; do variables+=("$1"); shift; done
  shift
  (cd "$cli_dir" && env "${variables[@]}" "$launcher" "$exe" "$@" >"$work/$name.raw" 2>"$work/$name.err")
  local status=$?
  if [ "$status" -eq 77 ]; then cat "$work/$name.err"; exit 77; fi
  echo "$status" >"$work/$name.status"
  tr -d '\r' <"$work/$name.raw" >"$work/$name.out"
}
status_of() { cat "$work/$1.status"; }
said() { grep -qF -- "$2" "$work/$1.err"; }  # name, words

ca=$certs/server.crt
verified="sslmode=verify-full sslrootcert"
# Nothing to test where the program cannot run (the launcher says so with 77).
windows probe -- --version

case "$case" in
writers)
  database=writers_$$
  fresh_database "$database" || { echo "FAIL no database $database on the test server"; exit 1; }
  at="host=127.0.0.1 port=$port user=frametick dbname=$database"
  # The writers wait at the lock below longer than a desk waits by default: the
  # string's own server timeouts lengthen the desk's deadline too.
  patient="options='-c lock_timeout=120s -c statement_timeout=120s'"
  native_history="$at $verified=$ca $patient"
  windows_history="$at $verified=$(conninfo_path "$ca") $patient"
  # Laid out before the writers start, so that they meet at the lock below.
  "$seed" "$native_history" --bodies 0 --readings 0
  check $? "the database is laid out for Frametick"

  # Each desk's file: 150 readings of its own body, 50 of the body all of them read.
  writers=10 own=150 shared=50
  for ((w = 0; w < writers; ++w)); do
    readarray -t own_counts < <(python3 -c "
import datetime
for i in range(1, $own + 1):
    print((datetime.datetime(2025, 1, 1) + datetime.timedelta(hours=i * 7 + $w)).strftime('%Y-%m-%dT%H:%M:%SZ') + '=%d' % (1000 + i))")
    readarray -t shared_counts < <(python3 -c "
import datetime
for i in range(1, $shared + 1):
    print((datetime.datetime(2025, 6, 1) + datetime.timedelta(days=i)).strftime('%Y-%m-%dT%H:%M:%SZ') + '=%d' % (500 * i))")
    "$seed" "$work/desk-$w.sqlite" "NIKON CORPORATION" "NIKON D850" "W$w" "${own_counts[@]}" &&
      "$seed" "$work/desk-$w.sqlite" "NIKON CORPORATION" "NIKON D850" SHARED "${shared_counts[@]}" ||
      { echo "FAIL desk $w's file cannot be made"; exit 1; }
  done

  # The starting gun: the table is locked while the writers start, connect and reach
  # their first reading; it is let go once all ten wait on it at the same time.
  mkfifo "$work/gun"
  "$FRAMETICK_TEST_PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -d "$native_history" -f "$work/gun" >"$work/gun.log" 2>&1 &
  gun=$!
  exec 3>"$work/gun"
  echo "BEGIN; LOCK TABLE reading IN ACCESS EXCLUSIVE MODE;" >&3
  for _ in $(seq 100); do
    [ "$(sql "$native_history" "SELECT count(*) FROM pg_locks WHERE relation = 'reading'::regclass AND mode = 'AccessExclusiveLock' AND granted")" = 1 ] && break
    sleep 0.1
  done

  pids=()
  for ((w = 0; w < writers; ++w)); do
    if [ "$w" -lt 5 ]; then
      HOME=$work/home-$w XDG_DATA_HOME= XDG_CONFIG_HOME= FRAMETICK_HISTORY=$native_history \
        "$native" --history-import "$work/desk-$w.sqlite" >"$work/writer-$w.out" 2>"$work/writer-$w.err" &
    else
      windows "writer-$w" "FRAMETICK_HISTORY=$windows_history" -- --history-import "$(winpath "$work/desk-$w.sqlite")" &
    fi
    pids+=($!)
  done
  waiting=0
  for _ in $(seq 240); do
    waiting=$(sql "$native_history" "SELECT count(*) FROM pg_stat_activity WHERE datname = '$database' AND wait_event_type = 'Lock' AND application_name = 'frametick'")
    [ "$waiting" -ge "$writers" ] && break
    sleep 0.5
  done
  [ "$waiting" -eq "$writers" ]
  check $? "all $writers writers were connected and waiting at once before any wrote ($waiting waited)"
  echo "COMMIT;" >&3
  exec 3>&-
  wait "$gun"

  new=0 there=0
  for ((w = 0; w < writers; ++w)); do
    wait "${pids[$w]}"
    status=$?
    kind=native
    if [ "$w" -ge 5 ]; then kind=Windows status=$(status_of "writer-$w"); fi
    line=$(grep -E '^200 readings of .* imported into 127\.0\.0\.1:[0-9]+/'"$database"': [0-9]+ new, [0-9]+ there already\.$' "$work/writer-$w.out")
    [ "$status" -eq 0 ] && [ -n "$line" ] && [ ! -s "$work/writer-$w.err" ]
    check $? "$kind writer $w exits 0 having sent its 200 readings ($line$(head -c 300 "$work/writer-$w.err"))"
    new=$((new + $(sed -E 's/.*: ([0-9]+) new.*/\1/' <<<"${line:-: 0 new}")))
    there=$((there + $(sed -E 's/.* ([0-9]+) there already.*/\1/' <<<"${line:-0 there already}")))
  done
  expected=$((writers * own + shared))
  [ "$new" -eq "$expected" ] && [ "$there" -eq $((writers * 200 - expected)) ]
  check $? "the writers added $expected readings between them and found the rest there ($new new, $there there already)"
  rows=$(sql "$native_history" "SELECT count(*), count(DISTINCT (body, shutter_count)), count(DISTINCT body) FROM reading")
  [ "$rows" = "$expected|$expected|$((writers + 1))" ]
  check $? "every reading is kept once: $expected rows of $((writers + 1)) bodies (rows, distinct, bodies: $rows)"
  per_body=$(sql "$native_history" "SELECT serial || '=' || count(*) FROM reading GROUP BY serial ORDER BY serial" | xargs)
  wanted=$(for ((w = 0; w < writers; ++w)); do echo "W$w=$own"; done | sort | xargs)
  [ "$per_body" = "SHARED=$shared $wanted" ]
  check $? "each body has its own readings, no more, no fewer ($per_body)"
  [ -z "$(desk_files)" ]
  check $? "no reading waited on a desk"

  # One fleet view for both desks: the same bodies, counts, wear and projections from
  # the server, whichever reader asks.
  HOME=$work/home-fleet XDG_DATA_HOME= XDG_CONFIG_HOME= FRAMETICK_HISTORY=$native_history \
    "$native" --history --sort=wear --json >"$work/fleet-native.json" 2>"$work/fleet-native.err"
  native_status=$?
  windows fleet "FRAMETICK_HISTORY=$windows_history" -- --history --sort=wear --json
  fleet=$(python3 - "$work/fleet-native.json" "$work/fleet.out" $((writers + 1)) <<'PY'
import json, sys
try:
    native, windows = (json.load(open(path, encoding="utf-8")) for path in sys.argv[1:3])
except (OSError, ValueError) as error:
    print("unreadable: %s" % error)
    sys.exit(1)
bodies = native.get("bodies", [])
print("%d bodies, %s first" % (len(bodies), bodies[0]["serial_number"] if bodies else "none"))
sys.exit(0 if native == windows and len(bodies) == int(sys.argv[3]) else 1)
PY
)
  fleet_same=$?
  [ "$native_status" -eq 0 ] && [ "$(status_of fleet)" -eq 0 ] && [ "$fleet_same" -eq 0 ]
  check $? "frametick-cli.exe and frametick-cli read one fleet from the server, the same JSON ($fleet; exits $native_status, $(status_of fleet))"
  sql "$admin" "DROP DATABASE $database WITH (FORCE)" >/dev/null
  ;;

refusals)
  # A port with nobody listening: taken from the system, then let go.
  closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  scenario=FRAMETICK_VIRTUAL_CAMERA=$(winpath "$scenarios/good.json")
  windows off "$scenario" FRAMETICK_HISTORY=off -- --json
  [ "$(status_of off)" -eq 0 ] && grep -q '"shutter_count": 12345,' "$work/off.out"
  check $? "frametick-cli.exe reads the scenario without a history (exit $(status_of off))"

  # name | environment | FRAMETICK_HISTORY | what is said
  while IFS='|' read -r name variable history words; do
    [ -n "$name" ] || continue
    forget_desk
    windows "$name" "$scenario" ${variable:+"$variable"} "FRAMETICK_HISTORY=$history" -- --json
    [ "$(status_of "$name")" = "$(status_of off)" ] && cmp -s "$work/off.out" "$work/$name.out" &&
      said "$name" "$words" && ! said "$name" secret && ! said "$name" not-the-one
    check $? "$name: the reading shown as without a history, exit $(status_of "$name"), and said: $words ($(tr '\n' ' ' <"$work/$name.err" | head -c 400))"
  done <<CASES
wrong_password|PGPASSWORD=not-the-one|host=127.0.0.1 port=$port user=frametick_password dbname=postgres sslmode=require|password authentication failed
unknown_host||postgresql://$(printf 'x%.0s' $(seq 70)).invalid/frametick|could not translate host name
nobody_listening||host=127.0.0.1 port=$closed user=frametick dbname=postgres sslmode=require|cannot be reached
certificate_not_vouched_for||host=127.0.0.1 port=$port user=frametick dbname=postgres $verified=$(conninfo_path "$certs/other-ca.crt")|certificate verify failed
password_in_the_address||postgresql://frametick:secret@127.0.0.1:$port/postgres|%APPDATA%\\postgresql\\pgpass.conf
CASES

  # Accepted: the server's certificate checked against the tests' CA, named in the
  # connection string (with forward slashes, or with backslashes doubled in quotes)
  # or where libpq looks for it by default on Windows.
  doubled=$(winpath "$ca" | sed 's/\\/\\\\/g')
  roaming=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming 2>/dev/null | grep -v /Public/ | head -n 1)
  [ -n "$roaming" ]
  check $? "the prefix has a user's %APPDATA% (${roaming:-none in $WINEPREFIX/drive_c/users})"
  [ -n "$roaming" ] || roaming=$work/no-appdata
  while IFS='|' read -r name history; do
    [ -n "$name" ] || continue
    database=${name}_$$
    fresh_database "$database" >/dev/null
    forget_desk
    if [ "$name" = root_crt_in_appdata ]; then mkdir -p "$roaming/postgresql" && cp "$ca" "$roaming/postgresql/root.crt"; fi
    windows "$name" "$scenario" "FRAMETICK_HISTORY=host=127.0.0.1 port=$port user=frametick dbname=$database $history" -- --json
    rm -rf "$roaming/postgresql"
    kept=$(sql "host=127.0.0.1 port=$port user=frametick dbname=$database" "SELECT shutter_count FROM reading" 2>/dev/null)
    [ "$(status_of "$name")" = "$(status_of off)" ] && cmp -s "$work/off.out" "$work/$name.out" &&
      [ ! -s "$work/$name.err" ] && [ "$kept" = 12345 ]
    check $? "$name: the reading is kept on the server over TLS, nothing said (kept: ${kept:-none}; $(head -c 300 "$work/$name.err"))"
    sql "$admin" "DROP DATABASE $database WITH (FORCE)" >/dev/null
  done <<CASES
verify_full_with_the_tests_ca|$verified=$(conninfo_path "$ca")
verify_full_with_backslashes|$verified='$doubled'
root_crt_in_appdata|sslmode=verify-full
CASES
  ;;

waits)
  database=desk_$$
  fresh_database "$database" || { echo "FAIL no database $database on the test server"; exit 1; }
  closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  away="host=127.0.0.1 port=$closed user=frametick dbname=$database sslmode=require"
  "$seed" "host=127.0.0.1 port=$port user=frametick dbname=$database $verified=$ca" --bodies 0 --readings 0
  check $? "the database is laid out for Frametick"
  back="host=127.0.0.1 port=$port user=frametick dbname=$database $verified=$(conninfo_path "$ca")"
  on_server() { sql "host=127.0.0.1 port=$port user=frametick dbname=$database" "SELECT count(*) FROM reading"; }
  # scenario | FRAMETICK_HISTORY | what is said (none: nothing) | what is not | readings on the server after
  while IFS='|' read -r name history words unsaid count; do
    [ -n "$name" ] || continue
    scenario=FRAMETICK_VIRTUAL_CAMERA=$(winpath "$scenarios/$name.json")
    windows "$name-off" "$scenario" FRAMETICK_HISTORY=off -- --json
    windows "$name" "$scenario" "FRAMETICK_HISTORY=$history" -- --json
    [ "$(status_of "$name")" = "$(status_of "$name-off")" ] && cmp -s "$work/$name-off.out" "$work/$name.out"
    check $? "$name: the reading shown as without a history, exit $(status_of "$name")"
    # Nothing to say: nothing at all on the error stream.
    if [ -n "$words" ]; then said "$name" "$words" && ! said "$name" "$unsaid"; else [ ! -s "$work/$name.err" ]; fi &&
      [ "$(on_server)" = "$count" ]
    check $? "$name: said $(if [ -n "$words" ]; then echo "\"$words\", not \"$unsaid\""; else echo nothing; fi); $count on the server ($(on_server); $(tr '\n' ' ' <"$work/$name.err" | head -c 400))"
  done <<CASES
good|$away|1 reading waits on this desk|were sent|0
worn-body|$away|2 readings wait on this desk|were sent|0
high-bytes|$back|2 readings kept on this desk while the server was away were sent to The history server "127.0.0.1:$port/$database".|wait|3
good|$back|||3
CASES
  sql "$admin" "DROP DATABASE $database WITH (FORCE)" >/dev/null
  ;;

*)
  echo "server-under-wine.sh: no case '$case'" >&2
  exit 2 ;;
esac

[ "$failures" -eq 0 ]
