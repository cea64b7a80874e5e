#!/usr/bin/env bash
# tessary-dump --find beside grep on one 256 MiB random file in the page
# cache: a 4-byte pattern as bytes:HEX and as the uInt32 it is, against
# LC_ALL=C grep -c -a -F with the same 4 bytes. Both read the whole file;
# grep counts lines that hold the bytes, tessary-dump prints each match.
# Every time is the median of a few runs; the rate is the file's size over it.
# Usage: bench/find-vs-grep.sh [path/to/tessary-dump] [repetitions]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/timing.sh
dump=${1:-build-bench/src/tessary-dump}
runs=${2:-5}
built find-vs-grep "$dump"
export LC_ALL=C
cores=$(getconf _NPROCESSORS_ONLN)
mib=256

file=$(mktemp "${TMPDIR:-/tmp}/tessary-find-vs-grep-XXXXXX")
out=$(mktemp "${TMPDIR:-/tmp}/tessary-find-vs-grep-out-XXXXXX")
trap 'rm -f "$file" "$out"' EXIT
head -c $((mib << 20)) /dev/urandom > "$file"
# The bytes DE AD BE EF (no NUL or line break, which grep's patterns cannot
# hold) at a few places, one across each MiB's end.
for at in 12345 $((1 << 20)) $(((100 << 20) - 2)) $(((mib << 20) - 4)); do
  printf '\xde\xad\xbe\xef' | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
done
pattern=$(printf '\xde\xad\xbe\xef')

# Both find the planted bytes (random data may hold a few more).
ours=$("$dump" --find bytes:DEADBEEF "$file" | wc -l)
theirs=$(grep -c -a -F -e "$pattern" "$file" || true)
typed=$("$dump" --find uInt32:0xEFBEADDE "$file" | wc -l)
if [ "$ours" -lt 4 ] || [ "$theirs" -lt 4 ] || [ "$ours" != "$typed" ]; then
  echo "find-vs-grep: the matches differ: bytes $ours, uInt32 $typed, grep $theirs lines" >&2
  exit 1
fi

rate() { awk -v ms="$1" -v mib="$mib" 'BEGIN { if (ms < 1) ms = 1; printf "%.2f", mib * 1.048576 / ms }'; }

echo "tessary-dump --find beside grep: $mib MiB of random bytes in the page cache, $ours matches"
echo "$cores online processors; load average $(cut -d' ' -f1-3 /proc/loadavg); median of $runs runs"
printf '%-34s %8s %8s\n' command ms GB/s
show() {
  local name=$1 ms
  shift
  ms=$(millis "$@")
  printf '%-34s %8d %8s\n' "$name" "$ms" "$(rate "$ms")"
}
show "grep -c -a -F (4 bytes)" grep -c -a -F -e "$pattern" "$file"
show "--find bytes:DEADBEEF --jobs 1" "$dump" --jobs 1 --find bytes:DEADBEEF "$file"
show "--find uInt32:0xEFBEADDE --jobs 1" "$dump" --jobs 1 --find uInt32:0xEFBEADDE "$file"
show "--find bytes:DEADBEEF --jobs $cores" "$dump" --jobs "$cores" --find bytes:DEADBEEF "$file"
show "--find uInt32:0xEFBEADDE --jobs $cores" "$dump" --jobs "$cores" --find uInt32:0xEFBEADDE "$file"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
