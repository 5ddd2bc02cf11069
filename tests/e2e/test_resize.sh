#!/usr/bin/env bash
# Terminal sizes: a terminal smaller than 80x24 gets a notice that says how to go on, the
# program goes on once it is large enough and Ctrl+C ends it there; a larger one shows the
# screen in its middle, the rest blank in the terminal's own colours; every resize redraws it
# all.
set -u
. "$(dirname "$0")/lib.sh"

MAIN_BAR="Edit        Run       Steprun       Nulstil       File       Print        Afslut"
NOTICE="mindst 80x24"
HOW_ON="Gør vinduet større for at fortsætte,"
HOW_OUT="eller tryk Ctrl+C for at afslutte."

# How many bytes the program has read so far (it reads nothing but keys while it waits).
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$(kv_program_pid)/io"; }

# Whether the program has read more than the given number of bytes.
bytes_read_since() { [ "$(bytes_read)" -gt "$1" ]; }

# Expects the main menu drawn in full with the item at a column selected (Edit by default);
# LEFT and TOP are the pane's column and row of the screen's top left cell (1 and 1 by default).
expect_main_menu() {
  local what=$1 selected=${2:-1} left=${3:-1} top=${4:-1}
  local dx=$((left - 1)) dy=$((top - 1))
  kv_expect_text "$top" "$left" "KVIRO" "$what: title bar"
  kv_expect_text $((3 + dy)) "$left" "$MAIN_BAR" "$what: menu bar"
  kv_expect_text $((22 + dy)) "$left" "═══════════════════════╩═══" "$what: frame, row 22"
  kv_expect_colour $((selected + dx)) $((3 + dy)) "16/248" "$what: the selected item"
  kv_shows "$NOTICE" && kv_check_failed "$what: the size notice is still shown"
}

# The cursor's place in the pane as "column,row" (1-based), or "hidden".
cursor_place() {
  if [ "$(kv_tmux display-message -p -t "$KV_TARGET" '#{cursor_flag}')" != 1 ]; then
    echo hidden
    return
  fi
  kv_tmux display-message -p -t "$KV_TARGET" '#{e|+:#{cursor_x},1},#{e|+:#{cursor_y},1}'
}

# Whether the cursor stands at a place.
cursor_at() { [ "$(cursor_place)" = "$1" ]; }

# Expects the cells outside the screen, for a screen whose top left cell is at LEFT, TOP in a
# pane of COLUMNS x ROWS, blank in the terminal's own colours.
expect_blank_around() {
  local what=$1 left=$2 top=$3 cols=$4 rows=$5
  local right=$((left + 80)) bottom=$((top + 25)) row
  for row in 1 $((top - 1)) $bottom $rows; do
    [ "$row" -ge 1 ] && [ "$row" -lt "$top" ] || [ "$row" -ge "$bottom" ] && [ "$row" -le "$rows" ] ||
      continue
    kv_expect_text "$row" 1 "$(printf '%*s' "$cols" '')" "$what: row $row is blank"
    kv_expect_colour 1 "$row" "d/d" "$what: row $row, column 1"
    kv_expect_colour "$cols" "$row" "d/d" "$what: row $row, column $cols"
  done
  for row in "$top" $((top + 12)) $((top + 23)); do
    kv_expect_text "$row" 1 "$(printf '%*s' $((left - 1)) '')" "$what: left of the screen, row $row"
    kv_expect_text "$row" "$right" "$(printf '%*s' $((cols - right + 1)) '')" \
      "$what: right of the screen, row $row"
    kv_expect_colour 1 "$row" "d/d" "$what: left of the screen, row $row"
    kv_expect_colour $((left - 1)) "$row" "d/d" "$what: left of the screen, row $row"
    kv_expect_colour "$right" "$row" "d/d" "$what: right of the screen, row $row"
    kv_expect_colour "$cols" "$row" "d/d" "$what: right of the screen, row $row"
  done
}

echo "== shrinking below 80x24 and growing again"
kv_start tmux-256color 80 25
kv_resize 70 20
kv_wait_for "$NOTICE"
kv_expect_text 2 1 "$HOW_ON" "the notice says how to go on"
kv_expect_text 3 1 "$HOW_OUT" "the notice says how to end the program"
read_bytes=$(bytes_read)
kv_type F # nothing to see: the key must not act
kv_eventually "$KV_PATIENCE" bytes_read_since "$read_bytes" || kv_fail "the program did not read the key"
kv_resize 80 24
kv_wait_gone "$NOTICE"
expect_main_menu "back at 80x24"
kv_resize 79 25
kv_wait_for "$NOTICE"
kv_resize 80 25
expect_main_menu "back at 80x25"
kv_type F
kv_expect_text 3 1 "Load" "keys act again once the terminal is large enough"
kv_send Escape

echo "== a larger terminal: the screen in its middle"
kv_resize 100 30
expect_main_menu "at 100x30" 51 11 3
expect_blank_around "at 100x30" 11 3 100 30
kv_resize 101 31
expect_main_menu "at 101x31" 51 11 4
expect_blank_around "at 101x31" 11 4 101 31
kv_resize 80 25
expect_main_menu "back at 80x25" 51
kv_send Escape
kv_wait_for "(j/n)"
kv_type n

echo "== a larger terminal with eight colours (TERM=screen: 64 colour pairs)"
kv_start screen 100 30
kv_expect_text 5 11 "$MAIN_BAR" "TERM=screen at 100x30: menu bar"
kv_expect_colour 15 10 "7/0" "TERM=screen at 100x30: a blank of the screen, light grey on black"
kv_expect_colour 10 10 "d/d" "TERM=screen at 100x30: left of the screen"
kv_expect_colour 91 10 "d/d" "TERM=screen at 100x30: right of the screen"
kv_expect_colour 50 2 "d/d" "TERM=screen at 100x30: above the screen"
kv_expect_colour 50 28 "d/d" "TERM=screen at 100x30: below the screen"
kv_quit
kv_start tmux-256color 80 25

echo "== the cursor in a larger terminal"
kv_type E # Edit: the cursor on the value of cell 0
kv_wait_for " EDIT "
kv_eventually "$KV_PATIENCE" cursor_at "$(cursor_place)" # settled
home=$(cursor_place)
[ "$home" = hidden ] && kv_check_failed "Edit should show the cursor"
kv_send Down Down
kv_eventually "$KV_PATIENCE" eval '[ "$(cursor_place)" != "$home" ]' ||
  kv_check_failed "Down in Edit should move the cursor"
moved=$(cursor_place)
kv_resize 120 40
kv_wait_for " EDIT "
kv_eventually "$KV_PATIENCE" cursor_at "$((${moved%,*} + 20)),$((${moved#*,} + 7))" ||
  kv_check_failed "at 120x40 the cursor should stand 20 columns right and 7 rows down, from $moved: $(cursor_place)"
kv_send Up Up
kv_eventually "$KV_PATIENCE" cursor_at "$((${home%,*} + 20)),$((${home#*,} + 7))" ||
  kv_check_failed "at 120x40, Up Up: the cursor should be back at cell 0, from $home: $(cursor_place)"
kv_send Escape
kv_resize 100 30
expect_main_menu "at 100x30 after Edit" 13 11 3
kv_send Escape
kv_wait_for "(j/n)"
kv_type j
kv_wait_exit >/dev/null
[ "$(kv_last_line)" = "KVIRO afsluttet" ] && [ "$(kv_capture_all | grep -c -v '^ *$')" = 1 ] ||
  kv_check_failed "quitting after the pane grew: the shell's screen should show the closing line alone"

echo "== Ctrl+C in a terminal that is too small"
kv_start tmux-256color 80 25
kv_resize 60 10
kv_wait_for "$NOTICE"
kv_send C-c
status=$(kv_wait_exit)
[ "$status" = 130 ] || kv_check_failed "Ctrl+C at the notice: exit status should be 130, is $status"
kv_modes_kept || kv_check_failed "Ctrl+C at the notice: the terminal modes changed"
kv_alternate_on && kv_check_failed "Ctrl+C at the notice: the alternate screen is still on"

echo "== the notice in narrow and tiny windows: wrapped between words, the way out always shown"
kv_start tmux-256color 80 25
kv_resize 30 8
kv_wait_for "afslutte."
kv_expect_text 1 1 "KVIRO skal bruge et vindue på" "notice at 30x8: the first line ends at a word"
kv_shows "Ctrl+C" || kv_check_failed "notice at 30x8: the Ctrl+C line is missing"
kv_resize 20 3
kv_wait_for "for at afslutte."
kv_expect_text 1 1 "eller tryk Ctrl+C" "notice at 20x3: the way out comes first when nothing else fits"
kv_send C-c
status=$(kv_wait_exit)
[ "$status" = 130 ] || kv_check_failed "Ctrl+C at the notice at 20x3: exit status should be 130, is $status"

echo "== Ctrl+C in a large enough terminal is an ordinary key"
kv_start tmux-256color 80 25
kv_send C-c
kv_type F
kv_expect_text 3 1 "Load" "Ctrl+C at 80x25 should not end the program"
kv_send Escape
kv_quit

echo "== starting in a terminal that is too small"
kv_launch tmux-256color 60 20
kv_wait_for "$NOTICE"
kv_resize 80 24
kv_wait_title_or_menu
expect_main_menu "started small, then 80x24"

kv_finish
