#!/usr/bin/env bash
# Times a Run of count.kvr in the real program, end to end in a tmux pane of 80x25: from the
# key that starts the run until the pane shows the end message. Compares the speed with the
# reference interpreter of kviro_bench.
# Usage: bench/tmux_run.sh BUILD_DIR [RUNS]   (BUILD_DIR holds kviro and kviro_bench)
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
for program in kviro kviro_bench; do
  [ -x "$build/$program" ] || { echo "no $build/$program (make bench; cmake --build --preset bench --target kviro)" >&2; exit 1; }
done
instructions=100002002 # count.kvr up to and including its STOP
work=$(mktemp -d "${TMPDIR:-/tmp}/kviro-bench.XXXXXX")
socket="kviro-bench-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
cp "$here/count.kvr" "$work/COUNT.KVR"

# Waits until the pane shows a text; prints the time it first did, in nanoseconds.
wait_for() {
  local deadline=$(($(date +%s) + 60))
  until tm capture-pane -p -t b:0.0 | grep -qF -- "$1"; do
    [ "$(date +%s)" -lt "$deadline" ] || { echo "no '$1' in the pane" >&2; exit 1; }
  done
  date +%s%N
}

times=()
for i in $(seq "$runs"); do
  tm new-session -d -s b -x 80 -y 25 "cd '$work' && TERM=tmux-256color exec '$build/kviro'"
  tm set -g status off >/dev/null
  tm resize-window -t b -x 80 -y 25 >/dev/null 2>&1 || true
  wait_for "TRYK PÅ EN TAST" >/dev/null
  tm send-keys -t b:0.0 Space
  wait_for " HOVEDMENU " >/dev/null
  tm send-keys -t b:0.0 -l F
  wait_for " FILE " >/dev/null
  tm send-keys -t b:0.0 -l L
  wait_for "Load filnavn:" >/dev/null
  tm send-keys -t b:0.0 -l COUNT
  tm send-keys -t b:0.0 Enter
  wait_for " HOVEDMENU " >/dev/null
  start=$(date +%s%N)
  tm send-keys -t b:0.0 -l r
  end=$(wait_for "Tryk på ESC")
  times+=($(((end - start) / 1000)))
  tm kill-session -t b
done

median_us=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
echo "runs (us): ${times[*]}"
echo "median: $median_us us, $(awk -v n=$instructions -v t="$median_us" 'BEGIN { printf "%.1f", n / t }') M instr/s"
ref=$("$build/kviro_bench" --benchmark_filter=BM_ReferenceInterpreter --benchmark_format=json 2>/dev/null |
  jq '.benchmarks[0]["instr/s"]')
awk -v n=$instructions -v t="$median_us" -v r="$ref" \
  'BEGIN { printf "reference: %.1f M instr/s; end to end / reference: %.2f\n", r / 1e6, n / t * 1e6 / r }'
