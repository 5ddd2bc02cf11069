#!/usr/bin/env bash
# Step back in a real terminal: with --history, Backspace in Steprun undoes the last
# instruction, IND included, which asks again; without it Backspace does nothing there.
set -u
. "$(dirname "$0")/lib.sh"

kv_enter_work # the test runs in a directory of its own
# IND 20, HENT 20, ADD 20, GEM 21, UD 21, STOP
printf 'IND 20\nHENT 20\nADD 20\nGEM 21\nUD 21\nSTOP\n' | "$KV_BIN" asm - -o PROG.KVR ||
  kv_fail "the program could not be assembled"

# Steps forward to the end of the program: 5 at IND, 10 written.
step_to_the_end() {
  kv_type S
  kv_wait_for "MELLEMRUM: start maskinkodeprogram"
  kv_send Space
  kv_wait_for "Maskinkoden IND venter på tal (se skærm)"
  kv_type 5
  kv_send Enter
  kv_wait_for "MELLEMRUM: udfør næste ordre"
  local i
  for i in 1 2 3 4 5; do kv_send Space; done
  kv_wait_for "Maskinkodeprogram afsluttet - Tryk på ESC"
  kv_expect_text 16 28 "10 " "the output of the program"
}

kv_start tmux-256color 80 25 --history PROG.KVR
step_to_the_end
# Back over STOP and UD: the output line goes, P stands at UD.
kv_send BSpace
kv_wait_gone "Maskinkodeprogram afsluttet"
kv_send BSpace
kv_eventually "$KV_PATIENCE" kv_text_is 10 33 " 04 " ||
  kv_check_failed "P should be back at UD after two steps back"
kv_expect_text 16 28 "   " "the output line is undone"
# Back over GEM, ADD, HENT and IND: the cells and A as at the start.
kv_send BSpace BSpace BSpace BSpace
kv_wait_for "MELLEMRUM: start maskinkodeprogram"
kv_expect_text 7 29 "   0000 " "A is back at 0"
kv_expect_text 10 33 " 00 " "P is back at 0"
kv_expect_text 15 28 "   " "the IND line is undone"
# The undone IND asks again.
kv_send Space
kv_wait_for "Maskinkoden IND venter på tal (se skærm)"
kv_type 7
kv_send Enter
kv_wait_for "MELLEMRUM: udfør næste ordre"
kv_expect_text 15 28 ">>7" "the new answer"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_quit

# Without the option Backspace leaves Steprun as it is.
kv_start tmux-256color 80 25 PROG.KVR
step_to_the_end
kv_send BSpace
sleep 0.3
kv_expect_text 3 1 "Maskinkodeprogram afsluttet - Tryk på ESC" "Backspace without --history"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_quit

kv_finish
