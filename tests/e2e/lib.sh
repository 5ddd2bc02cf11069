# Helpers for the end-to-end tests: KVIRO in a real terminal, a tmux pane of its own.
# Source this from a test script that got the kviro binary as its first argument.
#
#   kv_start TERM COLUMNS ROWS [options...]   start kviro and wait for the main menu
#   kv_launch TERM COLUMNS ROWS [options...]  the same without waiting
#   kv_resize COLUMNS ROWS                    give the pane a new size
#   kv_send KEY...                            tmux key names (Right, C-PageDown, F1, Escape ...)
#   kv_type TEXT                              literal text
#   kv_wait_for TEXT [SECONDS]                wait until the pane shows TEXT
#   kv_row N                                  row N (1-based) of the pane as text
#   kv_colour COLUMN ROW                      "fg/bg" of a cell (256-colour numbers, d: default)
#   kv_cell COLUMN ROW                        "fg/bg/attributes" of a cell (b bold, r reverse)
#   kv_wait_exit [SECONDS]                    wait until the program ended; prints its status
#   kv_modes_kept                             the terminal modes after it are those before
#   kv_expect_terminal_restored WHAT          modes kept, normal screen, visible cursor
#   kv_fail MESSAGE                           print the message and the pane, exit 1
#   kv_enter_work                             run from a fresh directory of its own, $WORK

KV_BIN=${1:?usage: $0 path-to-kviro}
KV_SOCKET="kviro-$$"
KV_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kviro-e2e.XXXXXX")
KV_TARGET="kv0:0.0"
KV_SESSIONS=0
KV_FAILURES=0
KV_PATIENCE=10 # seconds an expectation may take to come true (slow machines, parallel runs)

cat >"$KV_TMP/tmux.conf" <<'CONF'
set -g status off
set -g remain-on-exit on
set -g history-limit 100
set -sg escape-time 0
CONF

# Runs tmux on this script's own server.
kv_tmux() { tmux -L "$KV_SOCKET" -f "$KV_TMP/tmux.conf" "$@"; }

# Stops this script's tmux server and removes its files.
kv_cleanup() {
  tmux -L "$KV_SOCKET" kill-server >/dev/null 2>&1
  rm -rf "$KV_TMP"
}
trap kv_cleanup EXIT

# The pane as text, one line per row, trailing blanks kept.
kv_capture() { kv_tmux capture-pane -p -N -t "$KV_TARGET"; }

# The pane with the lines scrolled off its top (tmux's "Pane is dead" line scrolls it by one).
kv_capture_all() { kv_tmux capture-pane -p -S -100 -t "$KV_TARGET"; }

# The last line the programs in the pane wrote (blank lines and tmux's own line left out).
kv_last_line() { kv_capture_all | grep -v '^ *$' | grep -v '^Pane is dead' | tail -1; }

# Prints a message and the pane to stderr and ends the script with a failure.
kv_fail() {
  echo "FAIL: $*" >&2
  echo "--- pane (${KV_DESC:-}) ---" >&2
  kv_capture 2>/dev/null | cat -n >&2
  echo "------" >&2
  exit 1
}

# Makes the test run in a fresh directory of its own, $WORK (KV_BIN made absolute first).
kv_enter_work() {
  KV_BIN=$(realpath "$KV_BIN")
  WORK="$KV_TMP/work"
  mkdir -p "$WORK"
  cd "$WORK" || kv_fail "cannot enter $WORK"
}

# Like kv_fail, but the script goes on; kv_finish reports the count at the end.
kv_check_failed() {
  echo "FAIL: $*" >&2
  echo "--- pane (${KV_DESC:-}) ---" >&2
  kv_capture 2>/dev/null | cat -n >&2
  echo "------" >&2
  KV_FAILURES=$((KV_FAILURES + 1))
}

# Ends the script: 0 when no check failed.
kv_finish() {
  if [ "$KV_FAILURES" -ne 0 ]; then
    echo "$KV_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "PASS"
  exit 0
}

# Starts a command line in a fresh session of the given size; earlier sessions stay (their
# programs have ended) until the server is stopped at the end.
kv_start_command() {
  local cols=$2 rows=$3
  KV_SESSIONS=$((KV_SESSIONS + 1))
  local session="kv$KV_SESSIONS"
  KV_TARGET="$session:0.0"
  kv_tmux new-session -d -s "$session" -x "$cols" -y "$rows" "$1" ||
    kv_fail "tmux could not start: $1"
  kv_tmux resize-window -t "$session" -x "$cols" -y "$rows" >/dev/null 2>&1
}

# Whether the pane shows a text now.
kv_shows() { kv_capture | grep -qF -- "$1"; }

# Waits until the pane shows a text (polls every 50 ms); fails after the time-out.
kv_wait_for() {
  local text=$1 seconds=${2:-10}
  local tries=$((seconds * 20))
  while [ "$tries" -gt 0 ]; do
    kv_shows "$text" && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  kv_fail "the pane did not show '$text' within ${seconds}s"
}

# Waits until the pane no longer shows a text.
kv_wait_gone() {
  local text=$1 seconds=${2:-10}
  local tries=$((seconds * 20))
  while [ "$tries" -gt 0 ]; do
    kv_shows "$text" || return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  kv_fail "the pane still shows '$text' after ${seconds}s"
}

# Waits until a command (a check) succeeds; returns 1 after the time-out, without failing.
kv_eventually() {
  local seconds=$1
  shift
  local tries=$((seconds * 20))
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}

# Starts kviro with TERM in a pane of the given size and waits for the main menu; a title page
# that waits for a key gets one SPACE. A small shell around it notes the terminal modes
# (stty -g) before and after, the program's pid and its exit status, in files under $KV_TMP,
# and then keeps the pane open (tmux itself does not always learn a pane's exit status).
# ENV, when set, is put in front of the command (for example ENV="NO_COLOR=1"). The program
# speaks Danish whatever the machine's locale, unless ENV names KVIRO_LANG, LANG or an LC_
# variable (ENV="KVIRO_LANG=en").
kv_start() {
  kv_launch "$@"
  kv_wait_title_or_menu
}

# Starts kviro as kv_start does, without waiting for anything.
kv_launch() {
  local term=$1 cols=$2 rows=$3
  shift 3
  KV_DESC="${ENV:+$ENV }TERM=$term ${cols}x${rows}${*:+ $*}"
  local args="" a
  for a in "$@"; do args="$args $(printf '%q' "$a")"; done
  # Danish, whatever the machine's locale, unless ENV speaks of the language or the locale.
  local language=KVIRO_LANG=da
  case "${ENV:-}" in *LANG* | *LC_*) language="" ;; esac
  rm -f "$KV_TMP/before" "$KV_TMP/after" "$KV_TMP/pid" "$KV_TMP/status"
  cat >"$KV_TMP/wrapper.sh" <<WRAP
stty -g >"$KV_TMP/before"
env ${ENV:-} $language TERM=$term sh -c 'echo \$\$ >"$KV_TMP/pid"; exec "\$0" "\$@"' "$KV_BIN"$args
echo \$? >"$KV_TMP/status"
stty -g >"$KV_TMP/after"
exec sleep 600
WRAP
  kv_start_command "bash '$KV_TMP/wrapper.sh'" "$cols" "$rows"
}

# Gives the pane a new size.
kv_resize() { kv_tmux resize-window -t "${KV_TARGET%%:*}" -x "$1" -y "$2"; }

# Whether a pane read from stdin shows the main menu's title, in Danish or in English.
kv_shows_main_menu() { grep -qF -e " HOVEDMENU " -e " MAIN MENU "; }

# Whether the pane shows the main menu now.
kv_main_menu_up() { kv_capture | kv_shows_main_menu; }

# Waits for the title page prompt or the main menu, and leaves the title page with a SPACE.
kv_wait_title_or_menu() {
  local tries=400
  while [ "$tries" -gt 0 ]; do
    local pane
    pane=$(kv_capture)
    if printf '%s\n' "$pane" | kv_shows_main_menu; then return 0; fi
    if printf '%s\n' "$pane" | grep -qF -e "TRYK PÅ EN TAST" -e "PRESS ANY KEY"; then
      kv_send Space
      kv_eventually "$KV_PATIENCE" kv_main_menu_up || kv_fail "the main menu did not come up"
      return 0
    fi
    sleep 0.05
    tries=$((tries - 1))
  done
  kv_fail "neither the title page nor the main menu came up"
}

# Sends tmux key names to the pane.
kv_send() { kv_tmux send-keys -t "$KV_TARGET" "$@"; }

# Sends literal text to the pane.
kv_type() { kv_tmux send-keys -t "$KV_TARGET" -l "$1"; }

# Row N (1-based) of the pane.
kv_row() { kv_capture | sed -n "${1}p"; }

# Columns FROM..TO of row N (1-based, characters, not bytes).
kv_text() {
  local row=$1 from=$2 to=$3
  kv_row "$row" | LC_ALL=C awk -v from="$from" -v to="$to" '
    BEGIN { for (i = 0; i < 256; i++) ord[sprintf("%c", i)] = i }
    { n = 0; out = ""
      for (i = 1; i <= length($0); i++) {
        c = substr($0, i, 1); b = ord[c]
        if (b < 128 || b >= 192) n++
        if (n >= from && n <= to) out = out c
      }
      for (; n < to; n++) if (n + 1 >= from) out = out " "
      print out }'
}

# The number of characters (not bytes) of a UTF-8 text.
kv_length() {
  printf '%s\n' "$1" | LC_ALL=C awk '
    BEGIN { for (i = 0; i < 256; i++) ord[sprintf("%c", i)] = i }
    { n = 0; for (i = 1; i <= length($0); i++) { b = ord[substr($0, i, 1)]; if (b < 128 || b >= 192) n++ }
      print n }'
}

# Whether columns FROM.. of row N read TEXT.
kv_text_is() {
  local row=$1 from=$2 text=$3
  local len
  len=$(kv_length "$text")
  [ "$(kv_text "$row" "$from" $((from + len - 1)))" = "$text" ]
}

# Expects columns FROM.. of row N to read TEXT within KV_PATIENCE seconds; a failed check is
# counted.
kv_expect_text() {
  local row=$1 from=$2 text=$3 what=${4:-}
  kv_eventually "$KV_PATIENCE" kv_text_is "$row" "$from" "$text" && return 0
  kv_check_failed "${what:+$what: }row $row from column $from should read '$text'," \
    "reads '$(kv_text "$row" "$from" $((from + $(kv_length "$text") - 1)))'"
  return 1
}

# The colours and attributes of the cell at COLUMN, ROW as "fg/bg/attributes": colours as
# numbers of the 256-colour palette (the basic colours 0..15 as themselves), "d" for the
# terminal's default; attributes as letters, b bold and r reverse ("-" for none). A cell past
# the end of its row's text is one tmux leaves out: blank in the terminal's own colours.
kv_cell() {
  local col=$1 row=$2
  kv_tmux capture-pane -p -e -N -t "$KV_TARGET" | LC_ALL=C awk -v want_col="$col" \
    -v want_row="$row" '
    BEGIN { reset(); for (i = 0; i < 256; i++) ord[sprintf("%c", i)] = i }
    function reset() { fg = "d"; bg = "d"; bold = 0; rev = 0 }
    function sgr(params,    n, p, i, v) {
      if (params == "") { reset(); return }
      n = split(params, p, ";")
      for (i = 1; i <= n; i++) {
        v = p[i] + 0
        if (v == 0) reset()
        else if (v == 38 && p[i + 1] == 5) { fg = p[i + 2] + 0; i += 2 }
        else if (v == 48 && p[i + 1] == 5) { bg = p[i + 2] + 0; i += 2 }
        else if (v == 1) bold = 1
        else if (v == 22) bold = 0
        else if (v == 7) rev = 1
        else if (v == 27) rev = 0
        else if (v >= 30 && v <= 37) fg = v - 30
        else if (v >= 90 && v <= 97) fg = v - 90 + 8
        else if (v == 39) fg = "d"
        else if (v >= 40 && v <= 47) bg = v - 40
        else if (v >= 100 && v <= 107) bg = v - 100 + 8
        else if (v == 49) bg = "d"
      }
    }
    { line = $0; n = 0
      while (length(line) > 0) {
        if (substr(line, 1, 2) == "\033[") {
          if (match(line, /^\033\[[0-9;]*m/)) {
            sgr(substr(line, 3, RLENGTH - 3)); line = substr(line, RLENGTH + 1); continue
          }
          line = substr(line, 3); continue
        }
        c = substr(line, 1, 1); b = ord[c]; line = substr(line, 2)
        if (b < 128 || b >= 192) {
          n++
          if (NR == want_row && n == want_col) {
            a = (bold ? "b" : "") (rev ? "r" : ""); if (a == "") a = "-"
            print fg "/" bg "/" a; found = 1; exit
          }
        }
      }
    }
    END { if (!found) print "d/d/-" }'
}

# The colours of the cell at COLUMN, ROW as "fg/bg" (see kv_cell).
kv_colour() { kv_cell "$1" "$2" | cut -d/ -f1,2; }

# The attributes of the cell at COLUMN, ROW (see kv_cell).
kv_attributes() { kv_cell "$1" "$2" | cut -d/ -f3; }

# Expects the colours of a cell within KV_PATIENCE seconds; a failed check is counted.
kv_expect_colour() {
  local col=$1 row=$2 want=$3 what=${4:-}
  kv_eventually "$KV_PATIENCE" kv_colour_is "$col" "$row" "$want" && return 0
  kv_check_failed "${what:+$what: }cell $col,$row should be $want, is $(kv_colour "$col" "$row")"
  return 1
}

# Whether a cell has the given colours.
kv_colour_is() { [ "$(kv_colour "$1" "$2")" = "$3" ]; }

# Whether a cell has the given colours and attributes.
kv_cell_is() { [ "$(kv_cell "$1" "$2")" = "$3" ]; }

# Expects the colours and attributes of a cell within KV_PATIENCE seconds; a failed check is
# counted.
kv_expect_cell() {
  local col=$1 row=$2 want=$3 what=${4:-}
  kv_eventually "$KV_PATIENCE" kv_cell_is "$col" "$row" "$want" && return 0
  kv_check_failed "${what:+$what: }cell $col,$row should be $want, is $(kv_cell "$col" "$row")"
  return 1
}

# Whether the program started by kv_start has ended.
kv_exited() { [ -s "$KV_TMP/after" ]; }

# Waits until the program started by kv_start ended and prints its exit status.
kv_wait_exit() {
  local seconds=${1:-10}
  kv_eventually "$seconds" kv_exited || kv_fail "the program did not end within ${seconds}s"
  cat "$KV_TMP/status"
}

# Quits from the main menu with ESC and "j"; a check fails unless the program ends with exit 0.
kv_quit() {
  kv_send Escape
  kv_wait_for "(j/n)"
  kv_type j
  local status
  status=$(kv_wait_exit)
  [ "$status" = 0 ] || kv_check_failed "quitting should end with exit code 0, got $status"
}

# Whether the pane shows the alternate screen.
kv_alternate_on() { [ "$(kv_tmux display-message -p -t "$KV_TARGET" '#{alternate_on}')" = 1 ]; }

# The pid of the program started by kv_start.
kv_program_pid() { cat "$KV_TMP/pid"; }

# Whether the terminal modes after the program are those before it.
kv_modes_kept() { cmp -s "$KV_TMP/before" "$KV_TMP/after"; }

# Expects the user's terminal back as it was: modes, normal screen, visible cursor.
kv_expect_terminal_restored() {
  local what=$1
  kv_modes_kept ||
    kv_check_failed "$what: terminal modes changed: $(cat "$KV_TMP/before") -> $(cat "$KV_TMP/after")"
  kv_alternate_on && kv_check_failed "$what: the alternate screen is still on"
  [ "$(kv_tmux display-message -p -t "$KV_TARGET" '#{cursor_flag}')" = 1 ] ||
    kv_check_failed "$what: the cursor is left hidden"
}
