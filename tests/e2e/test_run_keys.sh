#!/usr/bin/env bash
# A run in a real terminal: the screen follows a program that never ends (frames during the
# run), SPACE pauses and resumes it, ESC stops it.
set -u
. "$(dirname "$0")/lib.sh"

# The accumulator's value field.
accumulator() { kv_text 7 29 36; }

# Whether the accumulator shows something else than the given text.
accumulator_changed_from() { [ "$(accumulator)" != "$1" ]; }

kv_start tmux-256color 80 25
# Cell 0: ADD 0 (A := A + 400), cell 1: HOP 0.
kv_type E
kv_wait_for " EDIT "
kv_type 400
kv_send Enter
kv_type 1000
kv_send Enter
kv_expect_text 7 46 "  1:│   1000 │" "cell 1 after the entry"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_expect_colour 13 3 "16/248" "Run selected after Edit"

kv_send Enter
kv_wait_for " RUN "
first=$(accumulator)
kv_eventually "$KV_PATIENCE" accumulator_changed_from "$first" ||
  kv_check_failed "the accumulator should change on screen while the program runs (was '$first')"
second=$(accumulator)
kv_eventually "$KV_PATIENCE" accumulator_changed_from "$second" ||
  kv_check_failed "the screen should keep following the run (stuck at '$second')"

kv_send Space
kv_wait_for " RUN - PAUSE "
paused=$(accumulator)
sleep 0.3
[ "$(accumulator)" = "$paused" ] || kv_check_failed "the accumulator changed during the pause"
kv_send Space
kv_wait_gone " RUN - PAUSE "
kv_eventually "$KV_PATIENCE" accumulator_changed_from "$paused" ||
  kv_check_failed "the run should go on after the second SPACE"

kv_send Escape
kv_wait_for "Tryk på en tast"
kv_expect_text 3 1 "Maskinkodeprogram afbrudt - Tryk på en tast" "ESC stops the run"
stopped=$(accumulator)
sleep 0.3
[ "$(accumulator)" = "$stopped" ] || kv_check_failed "the accumulator changed after ESC"
kv_send Space
kv_wait_for " HOVEDMENU "

kv_finish
