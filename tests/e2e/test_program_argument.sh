#!/usr/bin/env bash
# A program named on the command line: the workbench starts with it loaded, as Load leaves it,
# and runs it.
set -u
. "$(dirname "$0")/lib.sh"

kv_enter_work # the test runs in a directory of its own
printf 'IND 50\nUD 50\nSTOP\nA=-42\nP=0\n' | "$KV_BIN" asm - -o PROG.KVR ||
  kv_fail "the program could not be assembled"

kv_start tmux-256color 80 25 prog.kvr
kv_expect_text 6 46 "  0:│   0850 │" "cell 0 of the program"
kv_expect_text 7 46 "  1:│   0950 │" "cell 1 of the program"
kv_expect_text 8 46 "  2:│   0100 │" "cell 2 of the program"
kv_expect_text 7 29 "  -0042 " "A of the program"
kv_type F
kv_wait_for " FILE "
kv_expect_text 4 1 "$WORK/PROG.KVR" "the information line shows the program's file"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_type R
kv_wait_for "Maskinkoden IND venter på tal (se skærm)"
kv_type 7
kv_send Enter
kv_wait_for "Tryk på ESC"
kv_expect_text 16 28 "7 " "the output of the program"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_quit

kv_finish
