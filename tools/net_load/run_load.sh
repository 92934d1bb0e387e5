#!/usr/bin/env bash
# One load run on the sample: a copy of the release build's run folder with
# room for 128 players (the sample's own server.cfg says 8 and is left as it
# is), the server started on it and the load tool run against it, both on
# the given cores; the tool's report (the server's CPU per client included)
# goes to the standard output, the server's log stays in the copy.
#
# Usage: tools/net_load/run_load.sh [--cpus LIST] [--port P] [--keep] [vorn_net_load options...]
# e.g.   tools/net_load/run_load.sh --cpus 0-5 --clients 100 --duration 60 --behave walk
set -euo pipefail
cd "$(dirname "$0")/../.."

cpus="0-5"
port=""
keep=0
load_arguments=()
while [ "$#" -gt 0 ]; do
  case "$1" in
    --cpus) cpus="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) load_arguments+=("$1"); shift ;;
  esac
done
# A port of this run's own, so that runs of several worktrees side by side
# do not meet.
[ -n "$port" ] || port=$((30000 + ($$ % 2000) * 8))

build=build/release
sample="$build/sample"
for needed in "$build/server/vorn_server" "$build/tools/net_load/vorn_net_load" "$sample/server.cfg"; do
  [ -e "$needed" ] || { echo "run_load.sh: $needed is missing: build the release preset's vorn_server, vorn_net_load, sample_banks and sample_bank_signatures" >&2; exit 2; }
done

run=$(mktemp -d "${TMPDIR:-/tmp}/vorn_load.XXXXXX")
server_pid=""
finish() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid"
    wait "$server_pid" 2>/dev/null || true
  fi
  if [ "$keep" -eq 1 ]; then echo "run_load.sh: the run's folder is kept: $run"; else rm -rf "$run"; fi
}
trap finish EXIT

cp -a "$sample/." "$run/"
# The copy's links and files are the run's own: the storage the server
# writes must never land in the build's sample.
grep -q '^maxPlayers *=' "$run/server.cfg" || { echo "run_load.sh: $run/server.cfg has no maxPlayers line" >&2; exit 2; }
sed -i 's/^maxPlayers *=.*/maxPlayers = 128;/' "$run/server.cfg"

server=$(readlink -f "$build/server/vorn_server")
load=$(readlink -f "$build/tools/net_load/vorn_net_load")
mapfile -t server_arguments < "$run/server.args"
(cd "$run" && exec taskset -c "$cpus" "$server" "${server_arguments[@]}" "-port=$port" >"$run/server.out" 2>&1) &
server_pid=$!
report="$run/profile/vorn_server.RPT"
# Players who join while the mission's init script starts the economy are
# sent away: the clients start once the server says players may connect.
for _ in $(seq 1 1200); do
  grep -qF '[initseq][player connect enabled...]' "$report" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { echo "run_load.sh: the server ended at start:" >&2; tail -n 20 "$run/server.out" >&2; exit 1; }
  sleep 0.1
done
grep -qF '[initseq][player connect enabled...]' "$report" || { echo "run_load.sh: the server did not let players connect within 120 s ($report)" >&2; exit 1; }
taskset -c "$cpus" "$load" 127.0.0.1 "$port" --pid "$server_pid" --report-log "$report" "${load_arguments[@]}"
