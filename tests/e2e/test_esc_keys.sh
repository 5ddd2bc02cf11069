#!/usr/bin/env bash
# ESC in a real terminal: two ESC keys close together (in one write, or the second within the
# escape delay) are two ESC keys: in Edit the first gives the entry up and the second ends Edit.
# A key right behind an ESC (typed fast, pasted, or pressed with Alt, which a terminal sends
# the same way) is ESC and then that key; an escape sequence curses does not know stays one key.
# A CR with an LF right behind it (a pasted line end) is one Enter.
set -u
. "$(dirname "$0")/lib.sh"

HIGHLIGHT="16/248" # black on light grey (the menu highlight)

# Starts Edit on a fresh program and opens an entry over cell 0 with the digit 5.
start_entry() {
  kv_start xterm-256color 80 25
  kv_type E
  kv_wait_for " EDIT "
  kv_type 5
  kv_expect_text 6 46 "  0:│" "cell 0 while typing"
  kv_eventually "$KV_PATIENCE" eval 'kv_row 6 | grep -qF "5"' || kv_check_failed "the entry shows the 5"
}

# Expects Edit ended by the second ESC, with cell 0 as it was and Run selected.
expect_edit_ended() {
  local what=$1
  kv_expect_text 1 36 "HOVEDMENU" "$what: the second ESC ends Edit"
  kv_expect_colour 13 3 "$HIGHLIGHT" "$what: Run selected after Edit"
  kv_expect_text 6 46 "  0:│   0000 │" "$what: the first ESC gave the entry up"
}

echo "== ESC ESC in one write"
start_entry
kv_type $'\e\e'
expect_edit_ended "ESC ESC in one write"
kv_quit

echo "== ESC, and ESC again right after it"
start_entry
kv_send Escape
kv_send Escape
expect_edit_ended "ESC ESC one after the other"
kv_quit

# Starts Edit on a program that never ends: cell 0 ADD 0, cell 1 HOP 0.
start_endless_edit() {
  kv_start xterm-256color 80 25
  kv_type E
  kv_wait_for " EDIT "
  kv_type 400
  kv_send Enter
  kv_type 1000
  kv_send Enter
  kv_expect_text 7 46 "  1:│   1000 │" "cell 1 after the entry"
}

# Expects the run started by the key after the ESC, and stops it.
expect_run_started() {
  local what=$1
  kv_eventually "$KV_PATIENCE" kv_shows " RUN " || kv_check_failed "$what: ESC ends Edit, r starts Run"
  kv_send Escape
  kv_wait_for "Tryk på en tast"
  kv_send Space
  kv_wait_for " HOVEDMENU "
}

echo "== ESC r in one write in Edit: Edit ends, Run starts"
start_endless_edit
kv_type $'\er'
expect_run_started "ESC r in one write"
kv_quit

echo "== Escape r sent together, and Alt+r"
start_endless_edit
kv_send Escape r
expect_run_started "Escape r"
kv_type E
kv_wait_for " EDIT "
kv_send M-r
expect_run_started "Alt+r"
kv_quit

echo "== ESC and F1 in one write: Edit ends, the help panel shows"
kv_start xterm-256color 80 25
kv_type E
kv_wait_for " EDIT "
kv_type $'\e\eOP'
kv_wait_for " HOVEDMENU "
kv_eventually "$KV_PATIENCE" kv_shows "Instruktioner" || kv_check_failed "F1 after the ESC shows the help"
kv_quit

echo "== An escape sequence curses does not know is one key, and Edit goes on"
kv_start xterm-256color 80 25
kv_type E
kv_wait_for " EDIT "
kv_type $'\e[1;9A'
kv_type $'\e[I'
kv_type 7
kv_send Enter
kv_expect_text 6 46 "  0:│   0007 │" "after the sequences the 7 lands in cell 0"
kv_expect_text 1 38 "EDIT" "Edit goes on after the sequences"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_quit

echo "== ESC and [ with nothing after them: ESC ends Edit, the [ is a key of its own"
kv_start xterm-256color 80 25
kv_type E
kv_wait_for " EDIT "
kv_type $'\e['
kv_wait_for " HOVEDMENU "
kv_expect_colour 13 3 "$HIGHLIGHT" "Run selected after Edit: the [ did nothing in the menu"
kv_quit

echo "== A pasted CR LF is one Enter, as on the page: the numbers land in cells 0, 1 and 2"
kv_start xterm-256color 80 25
kv_type E
kv_wait_for " EDIT "
kv_type $'12\r\n34\r\n56\r\n'
kv_expect_text 8 46 "  2:│   0056 │" "the third number in cell 2"
kv_expect_text 6 46 "  0:│   0012 │" "the first number in cell 0"
kv_expect_text 7 46 "  1:│   0034 │" "the second number in cell 1"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_quit

echo "== Ctrl+Left is a key of its own, not Left"
kv_start xterm-256color 80 25
kv_send C-Left
kv_send S-F1
sleep 0.3
kv_expect_colour 1 3 "$HIGHLIGHT" "Ctrl+Left leaves Edit selected"
kv_shows "Instruktioner" && kv_check_failed "Shift+F1 is no F1: the help stays hidden"
kv_send Left
kv_expect_colour 75 3 "$HIGHLIGHT" "Left selects Afslut"
kv_quit

kv_finish
