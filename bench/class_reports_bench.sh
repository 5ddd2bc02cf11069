#!/bin/bash
# Grading a class with every report at once: `kviro test` on a folder of 90 hand-ins (assembler
# sources and program files) against a case file of 10 cases, writing the JSON report, the CSV
# table, a feedback file per hand-in and JUnit XML, timed by hyperfine end to end.
#   bench/class_reports_bench.sh [KVIRO]   (default: build/release/kviro)
# The goal: the median under 30 ms.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
kviro=${1:-$here/build/release/kviro}
[ -x "$kviro" ] || { echo "no kviro at $kviro (make release, or give its path)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/class"

# 66 right answers written in different ways (a third of them handed in as program files),
# 12 that add one too many, 6 that spin in a loop for one input, 6 that do not assemble.
for i in $(seq 1 66); do
  { echo "; hand-in $i"; sed "s/sum/s$i/g" "$here/examples/sum.kvs"; } > "$work/class/student$i.kvs"
  if [ $((i % 3)) = 0 ]; then
    "$kviro" asm "$work/class/student$i.kvs" -o "$work/class/student$i.KVR" >/dev/null
    rm "$work/class/student$i.kvs"
  fi
done
for i in $(seq 67 78); do
  { echo "; hand-in $i"; cat "$here/examples/wrong.kvs"; } > "$work/class/student$i.kvs"
done
for i in $(seq 79 84); do
  cat > "$work/class/student$i.kvs" <<'SOURCE'
; adds, but spins when the sum is 0
        IND a
        IND b
        HENT a
        ADD b
        HNUL spin
        GEM s
        UD s
        STOP
spin:   HOP spin
a:      0
b:      0
s:      0
SOURCE
done
for i in $(seq 85 90); do
  printf '; does not assemble\n        IND a\n        HENTT a\n        UD a\n        STOP\na: 0\n' \
    > "$work/class/student$i.kvs"
done

cat > "$work/sum.cases" <<'CASES'
3 4 -> 7                # small numbers
-5 5 -> 0               # to zero
points 2
1234 4321 -> 5555       # large numbers
0 0 -> 0                # zeros
-9999 -1 -> 0           # below the range
9999 1 -> 0             # above the range
100 -1 -> 99
hidden 4000 5999 -> 9999
forbid MULT DIV
-1 -1 -> -2             # two negatives
17 25 -> 42             # the answer
CASES

report="$kviro test $work/sum.cases $work/class --json --csv $work/class.csv --feedback $work/feedback --junit $work/class.xml"
echo "$(ls "$work/class" | wc -l) hand-ins, $(grep -c -- '->' "$work/sum.cases") cases each"
$report | tail -c 60 || true
echo "$(ls "$work/feedback" | wc -l) feedback files, $(grep -c '<testcase' "$work/class.xml") JUnit testcases"
hyperfine --warmup 3 --runs 50 -N --ignore-failure "$report"
