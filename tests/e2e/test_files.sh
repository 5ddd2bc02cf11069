#!/usr/bin/env bash
# Program files in a real terminal: a program typed in Edit is saved, the program is quit and
# started again, the file is picked from the Load list and the loaded program is run.
set -u
. "$(dirname "$0")/lib.sh"

HIGHLIGHT="16/248" # black on light grey

kv_enter_work # the test runs in a directory of its own

# First run: type IND 50, UD 50, STOP and save it as PROG.
kv_start tmux-256color 80 25
kv_type E
kv_wait_for " EDIT "
kv_type 850
kv_send Enter
kv_type 950
kv_send Enter
kv_type 100
kv_send Enter
kv_expect_text 8 46 "  2:│   0100 │" "cell 2 after the entry"
kv_send Escape
kv_wait_for " HOVEDMENU "

kv_type F
kv_wait_for " FILE "
kv_expect_text 4 1 "$WORK/" "the information line shows the directory"
kv_type S
kv_wait_for " Save filnavn: "
kv_type prog
kv_send Enter
kv_eventually "$KV_PATIENCE" test -s "$WORK/PROG.KVR" || kv_check_failed "PROG.KVR should have been written"
kv_wait_for "ESC: retur til hovedmenu"
kv_expect_text 4 1 "$WORK/PROG.KVR" "the information line shows the saved file"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_quit

# Second run: the memory is empty until PROG.KVR is picked from the list.
kv_start tmux-256color 80 25
kv_expect_text 6 46 "  0:│   0000 │" "cell 0 after start-up"
kv_type F
kv_wait_for " FILE "
kv_type L
kv_wait_for " Load filnavn: "
kv_expect_text 6 6 "*.KVR" "the proposed mask"
kv_send Enter
kv_wait_for " *.KVR "
kv_expect_text 9 2 "│     PROG.KVR          ../" "the list of program files and the parent"
kv_expect_colour 15 9 "231/16" "the first entry is selected (white on black)"
kv_send Enter
kv_wait_for " HOVEDMENU "
kv_expect_text 6 46 "  0:│   0850 │" "cell 0 after Load"
kv_expect_text 7 46 "  1:│   0950 │" "cell 1 after Load"
kv_expect_text 8 46 "  2:│   0100 │" "cell 2 after Load"
kv_expect_text 4 1 "                    " "row 4 is blank in the main menu"

# Run it: Left three times from File to Run, then Enter; 7 goes in and comes out.
kv_send Left Left Left
kv_expect_colour 13 3 "$HIGHLIGHT" "Run selected"
kv_send Enter
kv_wait_for "Maskinkoden IND venter på tal (se skærm)"
kv_type 7
kv_send Enter
kv_wait_for "Tryk på ESC"
kv_expect_text 15 28 ">>7" "the input line"
kv_expect_text 16 28 "7 " "the output of the loaded program"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_quit

kv_finish
