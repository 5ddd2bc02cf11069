#!/usr/bin/env bash
# The workbench in English in a real terminal: the file boxes, the overwrite question, a printer
# that is never ready and the Clear Memory question, each answered with the English letters
# (y/n, R/A) that the terminal sends; the Danish j leaves the question open.
set -u
. "$(dirname "$0")/lib.sh"

kv_enter_work # the test runs in a directory of its own
printf 'not a program\n' >BAD.KVR

kv_start tmux-256color 80 25 --lang en --printer '|false'

echo "== Load: a file that is not there and a file that is not a program"
kv_type F
kv_wait_for " FILE "
kv_type L
kv_wait_for " Load file name: "
kv_type nosuch
kv_send Enter
kv_wait_for " ERROR "
kv_expect_text 10 7 "║        File not found        ║" "the missing file"
kv_expect_text 11 7 "║           Press ESC          ║" "how to go on"
kv_send Escape
kv_wait_gone " ERROR "
kv_type bad
kv_send Enter
kv_wait_for " ERROR "
kv_expect_text 10 7 "║       Unusable data or       ║" "a file that is not a program"
kv_expect_text 11 7 "║      error reading file      ║" "its second line"
kv_send Escape
kv_wait_gone " ERROR "
kv_send Escape
kv_wait_for " MAIN MENU "

echo "== Save: a new file, then the overwrite question"
kv_type E
kv_wait_for " EDIT "
kv_type 820
kv_send Enter
kv_send Escape
kv_wait_for " MAIN MENU "
kv_expect_text 6 46 "  0:│   0820 │" "cell 0 after Edit"
kv_type F
kv_wait_for " FILE "
kv_type S
kv_wait_for " Save file name: "
kv_type prog
kv_send Enter
kv_eventually "$KV_PATIENCE" test -s "$WORK/PROG.KVR" || kv_check_failed "PROG.KVR should have been written"
kv_wait_for "ESC: back to main menu"
kv_type S
kv_wait_for " Save file name: "
kv_send Enter
kv_wait_for "Overwrite (y/n)?"
kv_expect_text 10 7 "║    The file already exists   ║" "the overwrite question"
kv_type j
sleep 0.3 # time for a wrong answer to take the question away
kv_shows "Overwrite (y/n)?" || kv_check_failed "j should leave the question open"
kv_type y
kv_wait_gone "Overwrite (y/n)?"
kv_wait_for "ESC: back to main menu"
kv_send Escape
kv_wait_for " MAIN MENU "

echo "== Print: a print command that fails"
kv_type P
kv_wait_for "Printer not ready"
kv_expect_text 11 7 "║      R)etry  or  A)bort      ║" "the printer question"
kv_type r
kv_wait_for "Printer not ready"
kv_type a
kv_wait_gone "Printer not ready"
kv_wait_for " MAIN MENU "

echo "== Clear Memory: n keeps the memory, y clears it"
kv_type C
kv_wait_for " CLEAR "
kv_type M
kv_wait_for "the machine code? (y/n)"
kv_type n
kv_wait_gone "(y/n)"
kv_expect_text 6 46 "  0:│   0820 │" "cell 0 after n"
kv_type M
kv_wait_for "the machine code? (y/n)"
kv_type y
kv_wait_gone "(y/n)"
kv_expect_text 6 46 "  0:│   0000 │" "cell 0 after y"
kv_send Escape
kv_wait_for " MAIN MENU "

echo "== Quit with y"
kv_send Escape
kv_wait_for "KVIRO? (y/n)"
kv_type y
status=$(kv_wait_exit)
[ "$status" = 0 ] || kv_check_failed "quitting should end with exit code 0, got $status"

kv_finish
