#!/usr/bin/env bash
# Leaving the program: quitting from the menu gives the shell's screen back with the closing
# line; exit signals end it with 128 + the signal number and the terminal modes as they were.
set -u
. "$(dirname "$0")/lib.sh"

# Expects the user's normal screen back, with a visible cursor.
expect_normal_screen() {
  local what=$1
  kv_alternate_on && kv_check_failed "$what: the alternate screen is still on"
  [ "$(kv_tmux display-message -p -t "$KV_TARGET" '#{cursor_flag}')" = 1 ] ||
    kv_check_failed "$what: the cursor is left hidden"
}

# Quits with ESC and "j" (the "j" is harmless where ESC alone quits).
quit_from_menu() {
  kv_send Escape
  sleep 0.2
  kv_pane_dead || [ -s "$KV_TMP/after" ] || kv_type j
}

echo "== quit from the main menu"
kv_start tmux-256color 80 25
quit_from_menu
status=$(kv_wait_exit 5)
[ "$status" = 0 ] || kv_check_failed "quit: exit code should be 0, is $status"
kv_alternate_on && kv_check_failed "quit: the alternate screen is still on"
last=$(kv_last_line)
[ "$last" = "KVIRO afsluttet" ] ||
  kv_check_failed "quit: 'KVIRO afsluttet' should be the last line, the last is '$last'"
[ "$(kv_capture_all | grep -c .)" -le 2 ] ||
  kv_check_failed "quit: the normal screen should show the closing line alone"

echo "== quit, terminal modes"
kv_start_noting_modes tmux-256color 80 25
quit_from_menu
status=$(kv_wait_wrapper 5)
[ "$status" = 0 ] || kv_check_failed "quit: exit code should be 0, is $status"
kv_modes_kept || kv_check_failed "quit: terminal modes changed: $(cat "$KV_TMP/before") -> $(cat "$KV_TMP/after")"
kv_capture_all | grep -B1 -F "WRAPPER DONE" | head -1 | grep -qx "KVIRO afsluttet" ||
  kv_check_failed "quit: 'KVIRO afsluttet' should be the line before the shell's next output"
expect_normal_screen "quit (wrapped)"

echo "== Ctrl-C is an ordinary key"
kv_start tmux-256color 80 25
kv_send C-c 'C-\' C-z
kv_send Right
kv_expect_colour 13 3 "16/248" "after Ctrl-C, Ctrl-\\ and Ctrl-Z the menu still answers"
kv_pane_dead && kv_check_failed "Ctrl-C ended the program"

for sig in HUP TERM INT QUIT; do
  for term in tmux-256color screen-256color; do
    echo "== SIG$sig, TERM=$term"
    kv_start_noting_modes "$term" 80 25
    kill -s "$sig" "$(kv_program_pid)"
    status=$(kv_wait_wrapper 5)
    want=$((128 + $(kill -l "$sig")))
    [ "$status" = "$want" ] || kv_check_failed "SIG$sig: exit code should be $want, is $status"
    kv_modes_kept ||
      kv_check_failed "SIG$sig: terminal modes changed: $(cat "$KV_TMP/before") -> $(cat "$KV_TMP/after")"
    expect_normal_screen "SIG$sig"
  done
done

kv_finish
