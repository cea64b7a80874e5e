#!/usr/bin/env bash
# tessary-dump beside its peers on one 32 MiB random file, output to
# /dev/null: the bytes as uInt8 against xxd, and as Double against od -tfD,
# each on one thread (--jobs 1) and on all online processors; then the exact
# values of the same Doubles (--csv, --json) beside their texts on all
# processors. Every time is the median of a few runs. Prints the times, each
# peer's time over tessary-dump's, and how much the threads gain.
# Usage: bench/dump-vs-od.sh [path/to/tessary-dump] [repetitions]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/timing.sh
dump=${1:-build-bench/src/tessary-dump}
runs=${2:-3}
built dump-vs-od "$dump"
export LC_ALL=C
cores=$(getconf _NPROCESSORS_ONLN)
mib=32

file=$(mktemp "${TMPDIR:-/tmp}/tessary-dump-vs-od-XXXXXX")
trap 'rm -f "$file"' EXIT
head -c $((mib << 20)) /dev/urandom > "$file"

# Both read the same values: the first 4 KiB as bytes, one value a line.
ours=$("$dump" "$file" uInt8:4096 | tail -n +2)
theirs=$(od -An -v -tu1 -N4096 "$file" | tr -s ' ' '\n' | sed '/^$/d')
if [ "$ours" != "$theirs" ]; then
  echo "dump-vs-od: tessary-dump and od read different bytes" >&2
  exit 1
fi


echo "tessary-dump beside its peers: $mib MiB of random bytes, output to /dev/null"
echo "$cores online processors; load average $(cut -d' ' -f1-3 /proc/loadavg); median of $runs runs"
printf '%-7s %-10s %9s %9s %9s %8s %8s %8s\n' type peer "peer ms" "1 job ms" "$cores jobs" "ratio 1" "ratio $cores" "scaling"

compare() {
  local type=$1 goal=$2 peer_name=$3
  shift 3
  local peer one all
  peer=$(millis "$@" "$file")
  one=$(millis "$dump" --jobs 1 "$file" "$type:EOF")
  all=$(millis "$dump" --jobs "$cores" "$file" "$type:EOF")
  printf '%-7s %-10s %9d %9d %9d %7sx %7sx %7sx  (goal %dx on 2 cores, 1.7x scaling)\n' \
    "$type" "$peer_name" "$peer" "$one" "$all" "$(ratio "$peer" "$one")" "$(ratio "$peer" "$all")" \
    "$(ratio "$one" "$all")" "$goal"
}

compare uInt8 5 xxd xxd
compare Double 20 "od -tfD" od -An -v -tfD

# Exact values write more for each value (the columns, all the digits a
# value needs), yet should keep 0.7 of the texts' speed.
texts=$(millis "$dump" --jobs "$cores" "$file" Double:EOF)
for option in --csv --json; do
  values=$(millis "$dump" --jobs "$cores" "$option" "$file" Double:EOF)
  printf '%-7s %-10s %9d %9s %9d %7sx of the texts (%d ms; goal 0.7x)\n' \
    Double "$option" "$values" - "$values" "$(ratio "$texts" "$values")" "$texts"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
