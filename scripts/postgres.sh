#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests: a cluster in a folder of its own, on a
# free loopback port, owned by an unprivileged user when run as root (PostgreSQL refuses
# to run as root). Nothing of the machine's own PostgreSQL set-up is used or changed.
#
#   scripts/postgres.sh start DIR   starts it and prints the location for the tests:
#                                   ZINDLE_TEST_POSTGRES=postgresql://zindle@127.0.0.1:PORT/postgres
#   scripts/postgres.sh stop DIR    stops it (DIR is left for the caller to remove)
#   scripts/postgres.sh crash DIR   ends it at once, as a crash would (no shutdown checkpoint)
#   scripts/postgres.sh resume DIR  starts it again on its port after a crash or a stop
set -euo pipefail

action="${1:-}"
dir="${2:-}"
if [[ -z "$action" || -z "$dir" ]]; then
    echo "usage: scripts/postgres.sh start|stop|crash|resume DIR" >&2
    exit 2
fi

bindir=""
for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [[ -x "$candidate/initdb" && -x "$candidate/pg_ctl" ]]; then
        bindir="$candidate"
        break
    fi
done
if [[ -z "$bindir" ]]; then
    echo "postgres.sh: PostgreSQL's server programs are missing (Debian package postgresql)" >&2
    exit 1
fi

# Runs a command as the cluster's owner.
as_owner() {
    if [[ "$(id -u)" -eq 0 ]]; then
        local user=postgres
        id "$user" >/dev/null 2>&1 || user=nobody
        runuser -u "$user" -- "$@"
    else
        "$@"
    fi
}

case "$action" in
start)
    mkdir -p "$dir"
    if [[ "$(id -u)" -eq 0 ]]; then
        user=postgres
        id "$user" >/dev/null 2>&1 || user=nobody
        chown "$user" "$dir"
    fi
    as_owner "$bindir/initdb" -D "$dir/data" -A trust -U zindle -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        echo "postgres.sh: initdb failed" >&2
        exit 1
    }
    for attempt in 1 2 3 4 5; do
        port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
        if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
            -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" >/dev/null 2>&1; then
            echo "$port" >"$dir/port"
            echo "ZINDLE_TEST_POSTGRES=postgresql://zindle@127.0.0.1:$port/postgres"
            exit 0
        fi
    done
    cat "$dir/server.log" >&2 || true
    echo "postgres.sh: the server did not start" >&2
    exit 1
    ;;
stop)
    if [[ -d "$dir/data" ]]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    ;;
crash)
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
    ;;
resume)
    port="$(cat "$dir/port")"
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" >/dev/null 2>&1 || {
        cat "$dir/server.log" >&2 || true
        echo "postgres.sh: the server did not start again" >&2
        exit 1
    }
    ;;
*)
    echo "usage: scripts/postgres.sh start|stop|crash|resume DIR" >&2
    exit 2
    ;;
esac
