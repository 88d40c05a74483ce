# Timing helpers for the whole-command benchmarks, sourced by bench/*.
# Commands are timed as whole processes with /usr/bin/time, A and B in turn
# after one warm-up each (page cache warm), and compared by their medians.

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# compare RUNS LABEL_A COMMAND_A LABEL_B COMMAND_B
# Each command is one shell string. Prints the median wall time and peak
# resident memory of each and the ratio A / B of the medians, then the same
# for processor time (user + system), which a busy machine disturbs far less
# than wall time; leaves the medians in $median_a, $median_b (seconds),
# $cpu_a, $cpu_b (seconds) and $peak_a_kib, $peak_b_kib.
compare() {
  local runs=$1 label_a=$2 command_a=$3 label_b=$4 command_b=$5
  local times
  times=$(mktemp)
  sh -c "$command_a" >/dev/null 2>&1
  sh -c "$command_b" >/dev/null 2>&1
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "a %e %M %U %S" -a -o "$times" sh -c "$command_a" >/dev/null 2>&1
    /usr/bin/time -f "b %e %M %U %S" -a -o "$times" sh -c "$command_b" >/dev/null 2>&1
  done
  median_a=$(awk '$1 == "a" {print $2}' "$times" | median)
  median_b=$(awk '$1 == "b" {print $2}' "$times" | median)
  peak_a_kib=$(awk '$1 == "a" {print $3}' "$times" | median)
  peak_b_kib=$(awk '$1 == "b" {print $3}' "$times" | median)
  cpu_a=$(awk '$1 == "a" {print $4 + $5}' "$times" | median)
  cpu_b=$(awk '$1 == "b" {print $4 + $5}' "$times" | median)
  rm -f "$times"
  printf '  %-44s %8.2f s  %6d MiB\n' "$label_a" "$median_a" $((peak_a_kib / 1024))
  printf '  %-44s %8.2f s  %6d MiB\n' "$label_b" "$median_b" $((peak_b_kib / 1024))
  printf '  ratio A/B %.2f (medians of %d runs each)\n' "$(awk -v a="$median_a" -v b="$median_b" 'BEGIN {print (b > 0) ? a / b : 0}')" "$runs"
  printf '  processor time %.2f s beside %.2f s, ratio %.2f\n' "$cpu_a" "$cpu_b" \
    "$(awk -v a="$cpu_a" -v b="$cpu_b" 'BEGIN {print (b > 0) ? a / b : 0}')"
}
