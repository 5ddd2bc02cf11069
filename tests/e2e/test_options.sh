#!/usr/bin/env bash
# The command line: --help, --version, unknown options, --printer, and standard input or
# output that is not a terminal.
set -u
. "$(dirname "$0")/lib.sh"

OUT="$KV_TMP/out"
ERR="$KV_TMP/err"

# Runs kviro with arguments, stdin from /dev/null; sets STATUS.
run_plain() {
  "$KV_BIN" "$@" </dev/null >"$OUT" 2>"$ERR"
  STATUS=$?
}

echo "== --version"
run_plain --version
[ "$STATUS" = 0 ] || kv_check_failed "--version: exit code should be 0, is $STATUS"
grep -qE '^kviro [0-9]+\.[0-9]+' "$OUT" || kv_check_failed "--version printed: $(cat "$OUT")"

echo "== --help"
run_plain --help
[ "$STATUS" = 0 ] || kv_check_failed "--help: exit code should be 0, is $STATUS"
for word in --help --version --mono --history --printer --speed NO_COLOR 80x24; do
  grep -qF -- "$word" "$OUT" || kv_check_failed "--help should mention $word"
done
# The default's rule, as the README and the manual page give it, then which applies here.
grep -qF 'standard: "|lp", når lp findes på PATH' "$OUT" && grep -qE 'her: ("\|lp"|KVIRO\.PRN)' "$OUT" ||
  kv_check_failed "--help should name the default printer: $(cat "$OUT")"

echo "== unknown option"
run_plain --bogus
[ "$STATUS" = 2 ] || kv_check_failed "--bogus: exit code should be 2, is $STATUS"
[ -s "$OUT" ] && kv_check_failed "--bogus: nothing should go to stdout, got: $(cat "$OUT")"
head -1 "$ERR" | grep -qF -- "--bogus" ||
  kv_check_failed "--bogus: the first line should name the option: $(head -1 "$ERR")"
grep -qF -- "--printer" "$ERR" || kv_check_failed "--bogus: the usage should follow the error"
run_plain --printer
[ "$STATUS" = 2 ] || kv_check_failed "--printer without a target: exit code should be 2, is $STATUS"

echo "== --speed N"
for bad in 0 1000001 -5 +5 abc 2.5 ""; do
  run_plain --speed "$bad"
  [ "$STATUS" = 2 ] || kv_check_failed "--speed '$bad': exit code should be 2, is $STATUS"
  head -1 "$ERR" | grep -qF -- "--speed" ||
    kv_check_failed "--speed '$bad': the first line should name the option: $(head -1 "$ERR")"
done
run_plain --speed
[ "$STATUS" = 2 ] || kv_check_failed "--speed without N: exit code should be 2, is $STATUS"
# A good pace gets as far as the terminal check.
for good in 1 1000000 --speed=25; do
  if [ "$good" = --speed=25 ]; then run_plain "$good"; else run_plain --speed "$good"; fi
  [ "$STATUS" = 1 ] || kv_check_failed "--speed $good: should be taken (exit 1 without a terminal), is $STATUS"
done

echo "== option values that are options, repeated options, --"
# -h and --help ask for the help wherever they stand, also where a value would be.
for args in "--speed -h" "--speed --help" "--printer -h" "--mono --printer --help"; do
  run_plain $args
  [ "$STATUS" = 0 ] || kv_check_failed "$args: should show the help (exit 0), is $STATUS"
  grep -qF -- "--printer MÅL" "$OUT" || kv_check_failed "$args: no usage on stdout: $(cat "$OUT")"
done
# A value of its own that looks like an option is never taken.
for args in "--speed --mono" "--printer --mono" "--printer --speed 5" "--speed -x"; do
  name=${args%% *}
  run_plain $args
  [ "$STATUS" = 2 ] || kv_check_failed "$args: exit code should be 2, is $STATUS"
  head -1 "$ERR" | grep -qF -- "kviro: $name mangler" ||
    kv_check_failed "$args: the first line should say $name lacks its value: $(head -1 "$ERR")"
done
# With "=" any value is the option's own.
run_plain --printer=-x
[ "$STATUS" = 1 ] || kv_check_failed "--printer=-x: should be taken (exit 1 without a terminal), is $STATUS"
# An option is given once.
for args in "--speed 5 --speed 6" "--speed=5 --speed 6" "--printer a --printer=b" "--mono --mono" \
  "--history --history"; do
  name=${args%% *}
  name=${name%%=*}
  run_plain $args
  [ "$STATUS" = 2 ] || kv_check_failed "$args: exit code should be 2, is $STATUS"
  head -1 "$ERR" | grep -qF -- "kviro: $name kan kun gives én gang" ||
    kv_check_failed "$args: the first line should name the repeated option: $(head -1 "$ERR")"
done
# A subcommand after options is told to come first.
for args in "--speed 5 run sum.KVR" "--mono test c.txt p.KVR" "--printer x asm s.kvs"; do
  sub=$(echo "$args" | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^(run|test|asm|dis)$/) { print $i; exit } }')
  run_plain $args
  [ "$STATUS" = 2 ] || kv_check_failed "$args: exit code should be 2, is $STATUS"
  head -1 "$ERR" | grep -qF "underkommandoen $sub skal stå først" ||
    kv_check_failed "$args: the first line should say that $sub comes first: $(head -1 "$ERR")"
done
# "--" ends the options: what follows is the program, whatever it looks like.
for name in -x run --mono; do
  run_plain -- "$name"
  [ "$STATUS" = 1 ] || kv_check_failed "-- $name: exit code should be 1, is $STATUS"
  grep -qF "kviro: $name: filen findes ikke" "$ERR" ||
    kv_check_failed "-- $name: should be read as a program: $(cat "$ERR")"
done

echo "== not a terminal"
run_plain
[ "$STATUS" = 1 ] || kv_check_failed "stdin not a terminal: exit code should be 1, is $STATUS"
[ -s "$ERR" ] || kv_check_failed "stdin not a terminal: no error message"
KV_DESC="stdout into a pipe"
kv_start_command "sh -c '\"$KV_BIN\" >/dev/null 2>\"$ERR\"; echo \$? >\"$KV_TMP/piped\"; exec sleep 600'" 80 25
kv_eventually "$KV_PATIENCE" test -s "$KV_TMP/piped" || kv_fail "kviro with stdout not a terminal did not end"
[ "$(cat "$KV_TMP/piped")" = 1 ] ||
  kv_check_failed "stdout not a terminal: exit code should be 1, is $(cat "$KV_TMP/piped")"

echo "== a terminal that cannot be used"
for term in no-such-terminal dumb; do
  KV_DESC="TERM=$term"
  rm -f "$KV_TMP/unusable" "$KV_TMP/modes"*
  kv_start_command "sh -c 'stty -g >\"$KV_TMP/modes1\"; TERM=$term \"$KV_BIN\" 2>\"$ERR\"; echo \$? >\"$KV_TMP/unusable\"; stty -g >\"$KV_TMP/modes2\"; exec sleep 600'" 80 25
  kv_eventually "$KV_PATIENCE" test -s "$KV_TMP/modes2" || kv_fail "TERM=$term: kviro did not end"
  [ "$(cat "$KV_TMP/unusable")" = 1 ] ||
    kv_check_failed "TERM=$term: exit code should be 1, is $(cat "$KV_TMP/unusable")"
  grep -qF "TERM=$term" "$ERR" || kv_check_failed "TERM=$term: the error should name TERM: $(cat "$ERR")"
  cmp -s "$KV_TMP/modes1" "$KV_TMP/modes2" || kv_check_failed "TERM=$term: terminal modes changed"
done

echo "== --printer TARGET"
kv_start tmux-256color 80 25 --printer "$KV_TMP/listing.prn"
kv_type P
if kv_eventually "$KV_PATIENCE" test -s "$KV_TMP/listing.prn"; then
  grep -q "0000" "$KV_TMP/listing.prn" ||
    kv_check_failed "--printer: the listing in the target shows no cell values"
else
  kv_check_failed "--printer: Print wrote nothing to the target (needs the printed listing)"
fi

kv_finish
