#!/usr/bin/env bash
# Every signal whose default action ends the program gives the terminal back first (modes as
# before, the normal screen, a visible cursor), then ends it by that signal (status 128 + the
# signal number): the user signals, the timers, the CPU time limit, the real-time signals.
set -u
. "$(dirname "$0")/lib.sh"

# Expects the user's terminal back as it was and the exit status 128 + the signal's number.
expect_ended_by() {
  local sig=$1 status
  status=$(kv_wait_exit)
  local want=$((128 + $(kill -l "$sig")))
  [ "$status" = "$want" ] || kv_check_failed "SIG$sig: exit status should be $want, is $status"
  kv_expect_terminal_restored "SIG$sig"
}

# Puts HOP 0 into cell 0 and starts Run: a program that never ends.
run_forever() {
  kv_type E
  kv_wait_for " EDIT "
  kv_type 1000
  kv_send Enter Escape
  kv_wait_for " HOVEDMENU "
  kv_send Enter
  kv_wait_for " RUN "
}

for sig in USR1 USR2 ALRM VTALRM PROF IO PWR XCPU RTMIN RTMAX; do
  echo "== SIG$sig at the main menu"
  kv_start tmux-256color 80 25
  kill -s "$sig" "$(kv_program_pid)"
  expect_ended_by "$sig"
done

echo "== SIGUSR1 sent by dash during a run"
kv_start tmux-256color 80 25
run_forever
dash -c "kill -USR1 $(kv_program_pid)"
expect_ended_by USR1

echo "== the CPU time limit during a run"
# As kv_launch, under a soft limit of two seconds of CPU time.
KV_DESC="ulimit -S -t 2"
rm -f "$KV_TMP/before" "$KV_TMP/after" "$KV_TMP/pid" "$KV_TMP/status"
cat >"$KV_TMP/limited.sh" <<WRAP
stty -g >"$KV_TMP/before"
ulimit -S -t 2
env TERM=tmux-256color sh -c 'echo \$\$ >"$KV_TMP/pid"; exec "\$0"' "$KV_BIN"
echo \$? >"$KV_TMP/status"
stty -g >"$KV_TMP/after"
exec sleep 600
WRAP
kv_start_command "bash '$KV_TMP/limited.sh'" 80 25
kv_wait_title_or_menu
run_forever
expect_ended_by XCPU

echo "== a stop and a continue keep working"
kv_start tmux-256color 80 25
kill -s TSTP "$(kv_program_pid)"
sleep 0.3
kill -s CONT "$(kv_program_pid)"
kv_send Right
kv_expect_colour 13 3 "16/248" "the menu answers after SIGTSTP and SIGCONT"
kv_exited && kv_check_failed "SIGTSTP or SIGCONT ended the program"
kv_quit

kv_finish
