# The timing the bench scripts share; sourced, not run.
# millis COMMAND...: the median wall-clock milliseconds of $runs runs of
# COMMAND, after one run to warm the caches, its output written to $out
# (/dev/null unless set: GNU grep stops at the first match when its output
# is /dev/null, so find-vs-grep.sh writes to a file).
millis() {
  local i start end times=() to=${out:-/dev/null}
  "$@" > "$to" || true
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" > "$to" || true
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# ratio A B [DIGITS]: A / B, B at least 1, with DIGITS decimals (1 unless given).
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-1}" 'BEGIN { if (b < 1) b = 1; printf "%." d "f", a / b }'; }

# built NAME PROGRAM: stops NAME, saying why, unless PROGRAM is built.
built() {
  if [ ! -x "$2" ]; then
    echo "$1: $2 is missing; build it first (make bench)" >&2
    exit 1
  fi
}
