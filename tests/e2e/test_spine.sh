#!/usr/bin/env bash
# The workbench in a real terminal: title bar, frame, menu bar and its colours, a walk through
# the three menus, and the keys whose escape sequences differ between terminal types.
set -u
. "$(dirname "$0")/lib.sh"

MAIN_BAR="Edit        Run       Steprun       Nulstil       File       Print        Afslut"
HIGHLIGHT="16/248" # black on light grey (256 colours)
PLAIN="248/16"     # light grey on black

# Expects the title bar, the frame lines and the main menu bar with the given item highlighted.
check_workbench() {
  local selected_column=$1
  kv_expect_text 1 1 "KVIRO" "title bar"
  kv_expect_text 1 74 "DECIMAL" "title bar"
  kv_row 1 | grep -qF " HOVEDMENU " || kv_check_failed "row 1 should show ' HOVEDMENU '"
  kv_expect_text 3 1 "$MAIN_BAR" "menu bar"
  kv_expect_text 5 1 "═══════════════════════╦═══" "frame, row 5"
  kv_expect_text 22 1 "═══════════════════════╩═══" "frame, row 22"
  local row
  for row in 6 13 21; do kv_expect_text "$row" 24 "║" "separator"; done
  kv_expect_colour "$selected_column" 3 "$HIGHLIGHT" "selected menu item"
}

# Expects the main menu with exactly the item at COLUMN highlighted among the given columns.
expect_selected() {
  local selected=$1 what=$2
  shift 2
  local col
  for col in "$@"; do
    if [ "$col" = "$selected" ]; then
      kv_expect_colour "$col" 3 "$HIGHLIGHT" "$what"
    else
      kv_expect_colour "$col" 3 "$PLAIN" "$what (not selected)"
    fi
  done
}

# Walks through the menus: Left and Right with wrap-around, FILE, NULSTIL and back.
walk_menus() {
  expect_selected 1 "at start-up" 1 13 75
  kv_send Right
  expect_selected 13 "Right from Edit" 1 13 75
  kv_send Left
  expect_selected 1 "Left back to Edit" 1 13 75
  kv_send Left
  expect_selected 75 "Left from Edit wraps to Afslut" 1 13 75
  kv_send Right
  expect_selected 1 "Right from Afslut wraps to Edit" 1 13 75

  kv_type F
  kv_expect_text 3 1 "Load" "FILE menu"
  kv_expect_text 3 26 "Save" "FILE menu"
  kv_expect_text 3 51 "Dir" "FILE menu"
  kv_expect_text 3 72 "ChangeDir" "FILE menu"
  kv_row 1 | grep -qF " FILE " || kv_check_failed "row 1 should show the title ' FILE '"
  kv_expect_colour 1 3 "$HIGHLIGHT" "Load selected in FILE"
  kv_send Escape
  kv_expect_text 3 1 "$MAIN_BAR" "back in the main menu"
  kv_row 1 | grep -qF " HOVEDMENU " || kv_check_failed "row 1 should show ' HOVEDMENU ' again"
  expect_selected 51 "File still selected after ESC" 1 51

  kv_type N
  kv_expect_text 3 1 "Registre" "NULSTIL menu"
  kv_expect_text 3 28 "Skærm" "NULSTIL menu"
  kv_expect_text 3 55 "Lager" "NULSTIL menu"
  kv_expect_text 3 78 "Alt" "NULSTIL menu"
  kv_row 1 | grep -qF " NULSTIL " || kv_check_failed "row 1 should show the title ' NULSTIL '"
  kv_send Escape
  kv_expect_text 3 1 "$MAIN_BAR" "back in the main menu from NULSTIL"
  expect_selected 37 "Nulstil selected after ESC" 1 37
}

# The keys with terminal-dependent sequences: a key that arrived as ESC and characters would
# leave the main menu or open the quit question, so the menu must still be as it was.
check_special_keys() {
  kv_send C-PageDown
  kv_expect_text 6 46 " 68:" "Ctrl+PgDn moves the memory panel to its last page (needs the panels)"
  kv_send C-PageUp
  kv_expect_text 6 46 "  0:" "Ctrl+PgUp moves the memory panel to its first page (needs the panels)"

  kv_send Home End Insert DC F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 C-Home S-Up
  # Cursor and function keys with modifiers arrive as one sequence each: DOS keys of their own
  # (an Alt letter arrives as ESC and the letter, which test_esc_keys.sh covers).
  kv_send M-Left M-Up M-F1 C-Left C-Right C-F5 S-F1 S-F12
  kv_send Right
  kv_expect_text 3 1 "$MAIN_BAR" "menu bar after Home, End, Insert, Delete, F2..F12 and modified keys"
  kv_row 1 | grep -qF " HOVEDMENU " ||
    kv_check_failed "still in the main menu after Home, End, F2..F12 and modified keys"
  expect_selected 51 "only Right acted after the special keys" 37 51

  kv_send F1
  kv_expect_text 6 3 "┌──Instruktioner──┐" "F1 shows the help panel (needs the help panel)"
  kv_send F1
  kv_expect_text 6 3 "                   " "F1 again hides the help panel (needs the help panel)"
}

# Whether the terminal's cursor is shown.
cursor_shown() { [ "$(kv_tmux display-message -p -t "$KV_TARGET" '#{cursor_flag}')" = 1 ]; }

# The terminal's cursor row (1-based).
cursor_row() { echo $(($(kv_tmux display-message -p -t "$KV_TARGET" '#{cursor_y}') + 1)); }

# The cursor is hidden in the menu and shown on the first cell in Edit mode.
check_cursor() {
  cursor_shown && kv_check_failed "the cursor should be hidden in the main menu"
  kv_type E
  kv_wait_for " EDIT "
  kv_eventually 10 cursor_shown || kv_check_failed "the cursor should be shown in Edit mode"
  [ "$(cursor_row)" = 6 ] || kv_check_failed "the Edit cursor should be in row 6, is in $(cursor_row)"
  kv_send Escape
  kv_wait_for " HOVEDMENU "
  kv_eventually 10 eval '! cursor_shown' || kv_check_failed "the cursor should be hidden after Edit"
}

# The terminal's cursor column (1-based).
cursor_column() { echo $(($(kv_tmux display-message -p -t "$KV_TARGET" '#{cursor_x}') + 1)); }

# Delete and Left in the line input of Save, with the cursor where the next character goes.
check_line_input() {
  kv_type F
  kv_type S
  kv_wait_for "Save filnavn"
  kv_type abc
  kv_send Left Left DC
  kv_expect_text 6 6 "ac " "abc, Left, Left, Delete in the line input"
  kv_eventually "$KV_PATIENCE" eval '[ "$(cursor_row)/$(cursor_column)" = 6/7 ]' ||
    kv_check_failed "the line input cursor should be at row 6, column 7, is at" \
      "$(cursor_row)/$(cursor_column)"
  cursor_shown || kv_check_failed "the cursor should be shown in the line input"
  kv_send Escape
  kv_wait_gone "Save filnavn"
  kv_send Escape
  kv_wait_for " HOVEDMENU "
}

# The numeric keypad, which curses puts in application mode, types digits and Enter in Edit.
check_keypad() {
  kv_type E
  kv_wait_for " EDIT "
  kv_send KP8 KP5 KP0 KPEnter
  kv_expect_text 6 46 "  0:│   0850 │" "cell 0 typed on the numeric keypad"
  kv_send Escape
  kv_wait_for " HOVEDMENU "
}

# The menu bar and title on a terminal with eight colours and in monochrome (--mono, NO_COLOR).
check_colour_variants() {
  echo "== TERM=screen (eight colours)"
  kv_start screen 80 25
  kv_expect_cell 1 3 "0/7/-" "selected item, eight colours"
  kv_expect_cell 6 3 "7/0/-" "menu bar, eight colours"
  local title
  title=$(kv_row 1 | awk '{ print index($0, "HOVEDMENU") }')
  kv_expect_cell "$title" 1 "7/0/b" "white title text, eight colours (bold)"
  kv_quit

  echo "== --mono"
  kv_start tmux-256color 80 25 --mono
  kv_expect_cell 1 3 "d/d/r" "selected item, monochrome"
  kv_expect_cell 6 3 "d/d/-" "menu bar, monochrome"
  kv_quit

  echo "== NO_COLOR"
  ENV="NO_COLOR=1" kv_start xterm-256color 80 25
  kv_expect_cell 1 3 "d/d/r" "selected item, NO_COLOR"
  kv_expect_cell 6 3 "d/d/-" "menu bar, NO_COLOR"
  kv_quit
}

# TERM, size, and the selected and plain menu colours there (eight-colour terminals: 0/7, 7/0).
for setup in "tmux-256color 80 25 16/248 248/16" "tmux-256color 80 24 16/248 248/16" \
  "xterm-256color 80 25 16/248 248/16" "screen-256color 80 24 16/248 248/16" \
  "linux 80 25 0/7 7/0"; do
  set -- $setup
  HIGHLIGHT=$4
  PLAIN=$5
  echo "== TERM=$1 $2x$3"
  kv_start "$1" "$2" "$3"
  check_workbench 1
  walk_menus
  check_special_keys
  check_cursor
  check_keypad
  check_line_input
  kv_quit
done
check_colour_variants

kv_finish
