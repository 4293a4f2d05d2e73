#!/bin/bash
# A PostgreSQL server of the tests' own: `server.sh start STATE_DIR` makes a cluster
# under a temporary folder, owned by an unprivileged user when run as root (the
# server refuses to run as root), listening on 127.0.0.1 at a free port with TLS
# (a self-signed certificate), and writes STATE_DIR/server.env for the tests:
#   FRAMETICK_TEST_PG    a superuser's connection string to the "postgres" database
#                        (the server's certificate checked, as a desk checks it)
#   FRAMETICK_TEST_PG_CERTS  the folder of server.crt and other-ca.crt (a CA that
#                        did not sign it)
# `server.sh stop STATE_DIR` stops it and removes the folder.
set -euo pipefail
action=$1
state=$2
mkdir -p "$state"
env_file=$state/server.env

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "server.sh: no PostgreSQL server found (Debian's postgresql package)" >&2
    exit 1
fi

as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

if [ "$action" = stop ]; then
    [ -f "$env_file" ] || exit 0
    # shellcheck disable=SC1090
    . "$env_file"
    as_owner "$bin/pg_ctl" -D "$FRAMETICK_TEST_PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$FRAMETICK_TEST_PG_DIR" "$env_file"
    exit 0
fi

dir=$(mktemp -d /tmp/frametick-pg-XXXXXX)
chmod 755 "$dir"
mkdir "$dir/data" "$dir/socket" "$dir/certs"
if [ "$(id -u)" = 0 ]; then chown nobody "$dir/data" "$dir/socket" "$dir/certs"; fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

as_owner "$bin/initdb" -D "$dir/data" -U frametick --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
# A self-signed server certificate for 127.0.0.1, and an unrelated CA that must not
# vouch for it.
as_owner openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" \
    -keyout "$dir/certs/server.key" -out "$dir/certs/server.crt" >/dev/null 2>&1
as_owner openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Another CA" \
    -keyout "$dir/certs/other-ca.key" -out "$dir/certs/other-ca.crt" >/dev/null 2>&1
chmod 600 "$dir/certs/server.key"
chmod 644 "$dir/certs/server.crt" "$dir/certs/other-ca.crt"

# One role logs in by password only (the wrong-password case); the rest on trust.
cat >"$dir/data/pg_hba.conf" <<HBA
local all all trust
host all frametick_password 127.0.0.1/32 scram-sha-256
host all all 127.0.0.1/32 trust
HBA
as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/socket/server.log" -w -t 60 \
    -o "-p $port -k $dir/socket -c listen_addresses=127.0.0.1 -c ssl=on -c ssl_cert_file=$dir/certs/server.crt -c ssl_key_file=$dir/certs/server.key -c max_connections=60 -c fsync=off" \
    start >/dev/null
as_owner "$bin/psql" -h "$dir/socket" -p "$port" -U frametick -d postgres -q -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE frametick_password LOGIN PASSWORD 'the-right-one'" >/dev/null

cat >"$env_file" <<ENV
FRAMETICK_TEST_PG_DIR=$dir
FRAMETICK_TEST_PG_BIN=$bin
FRAMETICK_TEST_PG='host=127.0.0.1 port=$port user=frametick dbname=postgres sslrootcert=$dir/certs/server.crt'
FRAMETICK_TEST_PG_PORT=$port
FRAMETICK_TEST_PG_CERTS=$dir/certs
ENV
chmod 644 "$env_file"
echo "PostgreSQL $("$bin/postgres" --version | awk '{print $3}') on 127.0.0.1:$port ($dir)"
