#!/usr/bin/env bash
# Keys typed while the printer keeps the program waiting, in a real terminal: ESC asks whether
# to stop and gives the job up, other keys do nothing afterwards, and a print command that never
# ends is ended by its process id, or with the program when a signal ends that.
set -u
. "$(dirname "$0")/lib.sh"

# A print command that takes one line every 0.1 s (about six seconds for a listing).
cat >"$KV_TMP/slow.sh" <<SLOW
#!/bin/sh
while IFS= read -r line; do printf '%s\n' "\$line" >>"$KV_TMP/slow.out"; sleep 0.1; done
SLOW
chmod +x "$KV_TMP/slow.sh"

# Whether a process is gone (reaped, not a zombie).
gone() { ! kill -0 "$1" 2>/dev/null; }

# The print command the program runs now (its child other than nothing), or "".
print_command() { pgrep -P "$(kv_program_pid)" | head -1; }

# Stops the listing being printed: ESC, the stop question answered with j, back at the menu.
give_up_job() {
  kv_send Escape
  kv_wait_for "stoppet (j/n)?"
  kv_type j
  kv_wait_for " HOVEDMENU "
}

echo "== ESC and j while the command reads the listing"
kv_start xterm-256color 80 25 --printer "|$KV_TMP/slow.sh"
kv_type E
kv_wait_for " EDIT "
kv_type 850
kv_send Enter Escape
kv_wait_for " HOVEDMENU "
kv_type P
kv_wait_for "Maskinkode udskrives på printer"
job=$(print_command)
give_up_job
kv_eventually "$KV_PATIENCE" gone "$job" || kv_check_failed "the print command $job still runs"
sleep 0.5
kv_exited && kv_check_failed "the program ended after the stop question"
kv_shows "(j/n)" && kv_check_failed "a question is open after the stop"
# Keys typed during a later wait do nothing once it is over: E would start Edit.
: >"$KV_TMP/slow.out"
kv_type P
kv_wait_for "Maskinkode udskrives på printer"
kv_type e
kv_send F1
printed() { [ "$(wc -l <"$KV_TMP/slow.out")" -ge 59 ]; }
kv_eventually 20 printed || kv_check_failed "the listing was not printed: $(wc -l <"$KV_TMP/slow.out") lines"
kv_wait_for " HOVEDMENU "
sleep 0.3
kv_shows " EDIT " && kv_check_failed "a key typed during the wait started Edit"
kv_shows "Instruktioner" && kv_check_failed "F1 typed during the wait showed the help"
kv_quit

echo "== a print command that never ends"
kv_start xterm-256color 80 25 --printer "|sleep 1000"
kv_type P
kv_wait_for "Maskinkode udskrives på printer"
job=$(print_command)
[ -n "$job" ] || kv_check_failed "no print command runs"
give_up_job
kv_eventually "$KV_PATIENCE" gone "$job" || kv_check_failed "sleep $job still runs after the stop"
# The next listing starts a new command.
kv_type P
kv_wait_for "Maskinkode udskrives på printer"
second=$(print_command)
[ -n "$second" ] && [ "$second" != "$job" ] || kv_check_failed "no new command: '$second'"
give_up_job
kv_eventually "$KV_PATIENCE" gone "$second" || kv_check_failed "sleep $second still runs"
kv_quit

echo "== the program ended by a signal while the command runs"
kv_start xterm-256color 80 25 --printer "|sleep 1000"
kv_type P
kv_wait_for "Maskinkode udskrives på printer"
job=$(print_command)
kill -s TERM "$(kv_program_pid)"
status=$(kv_wait_exit)
[ "$status" = 143 ] || kv_check_failed "SIGTERM during the wait: exit status should be 143, is $status"
kv_eventually "$KV_PATIENCE" gone "$job" || kv_check_failed "sleep $job outlived the program"

kv_finish
