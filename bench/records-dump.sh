#!/usr/bin/env bash
# tessary-dump on records, against the same bytes read flat: a 20 MiB file of
# 311,130 messages (an Int32 type, an Int32 length, that many bytes: the
# layout of a public report where a peer took minutes for 20 MB), read with
# a Skip over each message's bytes and with every byte dumped; 10^6 one-byte
# records; CSV and JSON of the messages. Each on --jobs 1 and on the default
# jobs (one per online processor). Every time is the median of a few runs,
# output to /dev/null. Prints the times and the goals beside them.
# Usage: bench/records-dump.sh [path/to/tessary-dump] [repetitions]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/timing.sh
dump=${1:-build-bench/src/tessary-dump}
runs=${2:-3}
built records-dump "$dump"
export LC_ALL=C
cores=$(getconf _NPROCESSORS_ONLN)
dir=$(mktemp -d "${TMPDIR:-/tmp}/tessary-records-dump-XXXXXX")
trap 'rm -rf "$dir"' EXIT

# The messages: lengths 0 to 118, random bytes; and a million one-byte records.
/usr/bin/python3 - "$dir" <<'PY'
import random, struct, sys
random.seed(36)
out = bytearray()
for _ in range(311_130):
    length = random.randrange(119)
    out += struct.pack("<ii", random.randrange(16), length) + random.randbytes(length)
open(sys.argv[1] + "/messages.bin", "wb").write(out)
open(sys.argv[1] + "/bytes.bin", "wb").write(random.randbytes(1_000_000))
PY
messages=$dir/messages.bin
bytes=$dir/bytes.bin
skip=(Repeat:EOF Int32:1 Int32:1 Skip:=@3 End:)
every=(Repeat:EOF Int32:1 Int32:1 uInt8:=@3 End:)
tiny=(Repeat:EOF uInt8:1 End:)


echo "tessary-dump on records: $cores online processors; load average $(cut -d' ' -f1-3 /proc/loadavg); median of $runs runs"
printf '%-34s %9s %12s %9s\n' input "1 job ms" "default ms" "default/1"
row() {
  local name=$1
  shift
  local one all
  one=$(millis "$dump" --jobs 1 "$@")
  all=$(millis "$dump" "$@")
  printf '%-34s %9d %12d %8sx\n' "$name" "$one" "$all" "$(ratio "$all" "$one" 2)"
  last_one=$one last_all=$all
}
row "messages, Skip" "$messages" "${skip[@]}"
skip_all=$last_all
row "messages, every byte" "$messages" "${every[@]}"
every_all=$last_all
row "messages, flat uInt8" "$messages" uInt8:EOF
flat_all=$last_all
row "10^6 one-byte records" "$bytes" "${tiny[@]}"
row "messages, Skip, --csv" --csv "$messages" "${skip[@]}"
csv_all=$last_all
row "messages, Skip, --json" --json "$messages" "${skip[@]}"
json_all=$last_all
row "messages, every byte, --csv" --csv "$messages" "${every[@]}"
every_csv=$last_all
row "messages, every byte, --json" --json "$messages" "${every[@]}"
every_json=$last_all
awk -v ms="$skip_all" 'BEGIN { if (ms < 1) ms = 1; printf "messages, Skip: %.2f M records/s on the default jobs (goal >= 2)\n", 311130 / ms / 1000 }'
echo "messages, every byte: $(ratio "$every_all" "$flat_all" 2)x of the flat dump (goal <= 4)"
echo "messages, Skip: CSV $(ratio "$csv_all" "$skip_all" 2)x, JSON $(ratio "$json_all" "$skip_all" 2)x of its plain dump (goal <= 1.5); every byte: CSV $(ratio "$every_csv" "$every_all" 2)x, JSON $(ratio "$every_json" "$every_all" 2)x"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
