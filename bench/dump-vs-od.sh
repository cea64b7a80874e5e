#!/usr/bin/env bash
# tessary-dump against od on one 256 MiB random file, output to /dev/null:
# the bytes as uInt8 (od -tu1) and as Double (od -tfD). Prints the times and
# each throughput ratio, od's time over tessary-dump's.
# Usage: bench/dump-vs-od.sh [path/to/tessary-dump]
set -euo pipefail
cd "$(dirname "$0")/.."
dump=${1:-build-bench/src/tessary-dump}
if [ ! -x "$dump" ]; then
  echo "dump-vs-od: $dump is missing; build it first (make bench)" >&2
  exit 1
fi
export LC_ALL=C

file=$(mktemp "${TMPDIR:-/tmp}/tessary-dump-vs-od-XXXXXX")
trap 'rm -f "$file"' EXIT
head -c $((256 << 20)) /dev/urandom > "$file"

# Both read the same values: the first 4 KiB as bytes, one value a line.
ours=$("$dump" "$file" uInt8:4096 | tail -n +2)
theirs=$(od -An -v -tu1 -N4096 "$file" | tr -s ' ' '\n' | sed '/^$/d')
if [ "$ours" != "$theirs" ]; then
  echo "dump-vs-od: tessary-dump and od read different bytes" >&2
  exit 1
fi

# Wall-clock milliseconds of one command, its output thrown away.
millis() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

compare() {
  local label=$1 goal=$2 type=$3
  shift 3
  local od_ms dump_ms
  od_ms=$(millis "$@" "$file")
  dump_ms=$(millis "$dump" "$file" "$type:EOF")
  awk -v label="$label" -v od="$od_ms" -v dump="$dump_ms" -v goal="$goal" 'BEGIN {
    mib = 256; if (dump < 1) dump = 1; if (od < 1) od = 1
    printf "%-7s od %7.2f s (%7.1f MiB/s)  tessary-dump %7.2f s (%7.1f MiB/s)  ratio %5.1fx  (goal %dx)\n",
      label, od / 1000, mib * 1000 / od, dump / 1000, mib * 1000 / dump, od / dump, goal
  }'
}

echo "256 MiB of random bytes, output to /dev/null"
compare uInt8 10 uInt8 od -An -v -tu1
compare Double 5 Double od -An -v -tfD
