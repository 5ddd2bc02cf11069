#!/usr/bin/env bash
# Leaving the program: quitting from the menu gives the shell's screen back with the closing
# line; exit signals end it with 128 + the signal number; either way the terminal modes are as
# they were before, the normal screen is back and the cursor is visible.
set -u
. "$(dirname "$0")/lib.sh"

# Answers the quit question (or asks it first) with "j".
quit_from_menu() {
  kv_shows "(j/n)" || kv_send Escape
  kv_wait_for "(j/n)"
  kv_type j
}

# Whether the terminal has heard a bell in the pane.
bell_rung() { [ "$(kv_tmux display-message -p -t "$KV_TARGET" '#{window_bell_flag}')" = 1 ]; }

for term in tmux-256color xterm-256color linux; do
  echo "== quit from the main menu, TERM=$term"
  kv_start "$term" 80 25
  bell_rung && kv_check_failed "a bell rang at start-up"
  kv_send Escape
  kv_wait_for "(j/n)"
  kv_eventually "$KV_PATIENCE" bell_rung || kv_check_failed "the quit question should ring the bell as it opens"
  quit_from_menu
  status=$(kv_wait_exit)
  [ "$status" = 0 ] || kv_check_failed "quit: exit code should be 0, is $status"
  kv_expect_terminal_restored "quit"
  last=$(kv_last_line)
  [ "$last" = "KVIRO afsluttet" ] ||
    kv_check_failed "quit: 'KVIRO afsluttet' should be the last line, the last is '$last'"
  # Without a screen of its own (linux) the program clears the one it used, which pushes the
  # workbench into the pane's history; elsewhere not even the history may hold any of it.
  if [ "$term" = linux ]; then shown=$(kv_capture); else shown=$(kv_capture_all); fi
  [ "$(printf '%s\n' "$shown" | grep -c -v '^ *$')" = 1 ] ||
    kv_check_failed "quit: the normal screen should show the closing line alone"
  [ "$(kv_attributes 1 1)/$(kv_colour 1 1)" = "-/d/d" ] ||
    kv_check_failed "quit: the closing line should be in the terminal's own colours," \
      "is $(kv_cell 1 1)"
done

echo "== Ctrl-C, Ctrl-\\ and Ctrl-Z are ordinary keys"
kv_start tmux-256color 80 25
kv_send C-c 'C-\' C-z
kv_send Right
kv_expect_colour 13 3 "16/248" "after Ctrl-C, Ctrl-\\ and Ctrl-Z the menu still answers"
kv_exited && kv_check_failed "a control key ended the program"

for sig in HUP TERM INT QUIT; do
  for term in tmux-256color screen-256color; do
    echo "== SIG$sig, TERM=$term"
    kv_start "$term" 80 25
    kill -s "$sig" "$(kv_program_pid)"
    status=$(kv_wait_exit)
    want=$((128 + $(kill -l "$sig")))
    [ "$status" = "$want" ] || kv_check_failed "SIG$sig: exit code should be $want, is $status"
    kv_expect_terminal_restored "SIG$sig"
  done
done

echo "== SIGTERM during a run that never ends"
kv_start tmux-256color 80 25
kv_type E
kv_wait_for " EDIT "
kv_type 1000 # HOP 0
kv_send Enter Escape
kv_wait_for " HOVEDMENU "
kv_send Enter
kv_wait_for " RUN "
kill -s TERM "$(kv_program_pid)"
status=$(kv_wait_exit)
[ "$status" = 143 ] || kv_check_failed "SIGTERM in a run: exit code should be 143, is $status"
kv_expect_terminal_restored "SIGTERM in a run"

# A crash gives the terminal back before the program dies of its signal.
for sig in SEGV ABRT; do
  echo "== SIG$sig (a crash)"
  kv_start tmux-256color 80 25
  kill -s "$sig" "$(kv_program_pid)"
  status=$(kv_wait_exit)
  want=$((128 + $(kill -l "$sig")))
  [ "$status" = "$want" ] || kv_check_failed "SIG$sig: exit status should be $want, is $status"
  kv_expect_terminal_restored "SIG$sig"
done

kv_finish
