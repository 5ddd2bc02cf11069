#!/usr/bin/env bash
# The typical use in a real terminal: a three-instruction program typed in Edit (IND 50, UD 50,
# STOP), run with Enter, fed the number 7, and the run's end answered with ESC.
set -u
. "$(dirname "$0")/lib.sh"

MAIN_BAR="Edit        Run       Steprun       Nulstil       File       Print        Afslut"
HIGHLIGHT="16/248"      # black on light grey (the menu highlight)
EDIT_HIGHLIGHT="19/248" # blue on light grey (the Edit cursor)

# Where the terminal's cursor is: "ROW/COLUMN" (1-based), or "hidden".
cursor_place() {
  local place
  place=$(kv_tmux display-message -p -t "$KV_TARGET" '#{cursor_flag} #{cursor_y} #{cursor_x}')
  set -- $place
  if [ "$1" = 1 ]; then echo "$(($2 + 1))/$(($3 + 1))"; else echo hidden; fi
}

# Whether the cursor is shown at ROW, COLUMN, or is hidden (cursor_at hidden).
cursor_at() { [ "$(cursor_place)" = "$1${2:+/$2}" ]; }

kv_start xterm-256color 80 25

# Edit: the cursor starts on cell 0; each number and Enter lands in the next cell.
kv_type E
kv_wait_for " EDIT "
kv_expect_text 24 5 " A og P: flytter markør;" "Edit status line"
kv_type 850
kv_send Enter
kv_type 950
kv_send Enter
kv_type 100
kv_send Enter
kv_expect_text 6 46 "  0:│   0850 │" "cell 0 after the entry"
kv_expect_text 7 46 "  1:│   0950 │" "cell 1 after the entry"
kv_expect_text 8 46 "  2:│   0100 │" "cell 2 after the entry"
kv_expect_colour 51 9 "$EDIT_HIGHLIGHT" "the cursor moved on to cell 3"

# ESC ends Edit with Run selected.
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_expect_text 3 1 "$MAIN_BAR" "menu bar after Edit"
kv_expect_colour 13 3 "$HIGHLIGHT" "Run selected after Edit"
kv_expect_text 6 46 "  0:│   0850 │" "cell 0 after Edit"

# Enter runs the program: IND 50 waits for a number in the output panel.
kv_send Enter
kv_wait_for "Maskinkoden IND venter på tal (se skærm)"
kv_expect_text 4 1 "Maskinkoden IND venter på tal (se skærm)" "information line while IND waits"
kv_expect_text 15 28 ">>" "input prompt in the output panel"
kv_eventually "$KV_PATIENCE" cursor_at 15 30 ||
  kv_check_failed "the cursor should stand behind '>>' (row 15, column 30) while IND waits," \
    "is $(cursor_place)"
kv_type 7
kv_eventually "$KV_PATIENCE" cursor_at 15 31 ||
  kv_check_failed "the cursor should follow the typed digit to column 31, is $(cursor_place)"

# Enter: the input line stays, UD 50 writes 7 below it, STOP ends the run.
kv_send Enter
kv_wait_for "Tryk på ESC"
kv_eventually "$KV_PATIENCE" cursor_at hidden ||
  kv_check_failed "the cursor should be hidden at the end message, is $(cursor_place)"
kv_expect_text 15 28 ">>7" "the input line stays"
kv_expect_text 16 28 "7 " "UD writes the number on the next line"
kv_row 3 | grep -qF "Maskinkodeprogram afsluttet - " ||
  kv_check_failed "row 3 should show 'Maskinkodeprogram afsluttet - '"
kv_row 3 | grep -qF "Tryk på ESC" || kv_check_failed "row 3 should show 'Tryk på ESC'"

# ESC returns to the main menu; the output stays in the panel.
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_expect_text 3 1 "$MAIN_BAR" "menu bar after the run"
kv_expect_text 15 28 ">>7" "the output panel keeps the input line"
kv_expect_text 16 28 "7 " "the output panel keeps the output line"

kv_finish
