#!/usr/bin/env bash
# Terminal sizes: a terminal smaller than 80x24 gets a notice and the program goes on once it is
# large enough; a larger one shows the screen at the top left; every resize redraws it all.
set -u
. "$(dirname "$0")/lib.sh"

MAIN_BAR="Edit        Run       Steprun       Nulstil       File       Print        Afslut"
NOTICE="mindst 80x24"

# How many bytes the program has read so far (it reads nothing but keys while it waits).
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$(kv_program_pid)/io"; }

# Whether the program has read more than the given number of bytes.
bytes_read_since() { [ "$(bytes_read)" -gt "$1" ]; }

# Expects the main menu drawn in full with the item at a column selected (Edit by default).
expect_main_menu() {
  local what=$1 selected=${2:-1}
  kv_expect_text 1 1 "KVIRO" "$what: title bar"
  kv_expect_text 3 1 "$MAIN_BAR" "$what: menu bar"
  kv_expect_text 22 1 "═══════════════════════╩═══" "$what: frame, row 22"
  kv_expect_colour "$selected" 3 "16/248" "$what: the selected item"
  kv_shows "$NOTICE" && kv_check_failed "$what: the size notice is still shown"
}

echo "== shrinking below 80x24 and growing again"
kv_start tmux-256color 80 25
kv_resize 70 20
kv_wait_for "$NOTICE"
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

echo "== a larger terminal"
kv_resize 100 30
expect_main_menu "at 100x30" 51
kv_expect_text 1 81 "                    " "right of the screen is blank"
kv_expect_text 26 1 "                                        " "below the screen is blank"
kv_expect_colour 90 1 "248/16" "right of the screen in light grey on black"
kv_send Escape
kv_wait_for "(j/n)"
kv_type j
kv_wait_exit >/dev/null
[ "$(kv_last_line)" = "KVIRO afsluttet" ] && [ "$(kv_capture_all | grep -c -v '^ *$')" = 1 ] ||
  kv_check_failed "quitting after the pane grew: the shell's screen should show the closing line alone"

echo "== starting in a terminal that is too small"
kv_launch tmux-256color 60 20
kv_wait_for "$NOTICE"
kv_resize 80 24
kv_wait_title_or_menu
expect_main_menu "started small, then 80x24"

kv_finish
