#!/bin/bash
# Grading a class end to end: `kviro test` on a folder of 30 assembler sources (each assembled on
# the way) against a case file of 10 cases, timed by hyperfine.
#   bench/grading_bench.sh [KVIRO]   (default: build/release/kviro)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
kviro=${1:-$here/build/release/kviro}
[ -x "$kviro" ] || { echo "no kviro at $kviro (make release, or give its path)" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/class"

# A class as it hands in: 22 right answers written in different ways, 4 that add one too many,
# 2 that spin in a loop for one input, 2 that do not assemble.
for i in $(seq 1 22); do
  { echo "; hand-in $i"; sed "s/sum/s$i/g" "$here/examples/sum.kvs"; } > "$work/class/student$i.kvs"
done
for i in $(seq 23 26); do
  { echo "; hand-in $i"; cat "$here/examples/wrong.kvs"; } > "$work/class/student$i.kvs"
done
for i in 27 28; do
  cat > "$work/class/student$i.kvs" <<'EOF'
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
EOF
done
for i in 29 30; do
  printf '; does not assemble\n        IND a\n        HENTT a\n        UD a\n        STOP\na: 0\n' \
    > "$work/class/student$i.kvs"
done

cat > "$work/sum.cases" <<'EOF'
3 4 -> 7
-5 5 -> 0
1234 4321 -> 5555
0 0 -> 0
-9999 -1 -> 0
9999 1 -> 0
100 -1 -> 99
hidden 4000 5999 -> 9999
-1 -1 -> -2
17 25 -> 42
EOF

echo "$(ls "$work/class" | wc -l) sources, $(grep -c -- '->' "$work/sum.cases") cases each"
"$kviro" test "$work/sum.cases" "$work/class" | tail -1 || true
hyperfine --warmup 3 --runs 50 -N --ignore-failure \
  "$kviro test $work/sum.cases $work/class" \
  "$kviro test --json $work/sum.cases $work/class --csv $work/class.csv"
