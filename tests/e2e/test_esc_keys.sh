#!/usr/bin/env bash
# ESC in a real terminal: two ESC keys close together (in one write, or the second within the
# escape delay) are two ESC keys: in Edit the first gives the entry up and the second ends Edit.
# A key pressed with Alt (ESC and the key at once) stays one unknown key.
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

echo "== Alt+digit and Alt+letter in Edit: one unknown key each"
kv_start xterm-256color 80 25
kv_type E
kv_wait_for " EDIT "
kv_type $'\e5'
kv_type $'\ex'
kv_send M-a
kv_type 7
kv_send Enter
kv_expect_text 6 46 "  0:│   0007 │" "after Alt keys Edit goes on; the 7 lands in cell 0"
kv_expect_text 1 38 "EDIT" "Edit goes on after the Alt keys"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_quit

kv_finish
