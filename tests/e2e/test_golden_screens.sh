#!/usr/bin/env bash
# The terminal against the golden screens that the headless workbench and the web page are
# compared with (tests/golden, and tests/golden/en in English): the workbench at start-up, the
# help panel and the quit question over it, and in English the number-entry errors, each cell's
# character and colours. (The title page shows stand-ins for its replaced glyphs in a terminal,
# and the directory list and the file boxes a directory of their own: those are compared
# headless and on the page only.)
set -u
. "$(dirname "$0")/lib.sh"

GOLDEN="${KVIRO_SOURCE_DIR:-$(dirname "$0")/../..}/tests/golden"
TO_GOLDEN="$(dirname "$0")/tmux_golden.mjs"

# Compares the pane with a golden screen ("en/workbench" for one in tests/golden/en); on a
# difference shows the rows that differ.
expect_golden() {
  local name=$1
  local actual="$KV_TMP/${name//\//-}.txt"
  kv_tmux capture-pane -p -e -N -t "$KV_TARGET" | node "$TO_GOLDEN" >"$actual" ||
    { kv_check_failed "$name: the pane could not be read"; return; }
  if ! cmp -s "$GOLDEN/$name.txt" "$actual"; then
    diff "$GOLDEN/$name.txt" "$actual" | head -20 >&2
    kv_check_failed "$name: the terminal differs from tests/golden/$name.txt"
  fi
}

echo "== workbench at start-up"
kv_start tmux-256color 80 25
sleep 0.2 # the menu is drawn before its last frame lines
expect_golden workbench

echo "== help panel"
kv_send F1
kv_wait_for "Instruktioner"
sleep 0.2
expect_golden help_panel

echo "== quit question over the help panel"
kv_send Escape
kv_wait_for "(j/n)"
sleep 0.2
expect_golden dialog_over_help

echo "== the same screens in English (KVIRO_LANG=en)"
ENV="KVIRO_LANG=en" kv_start tmux-256color 80 25
sleep 0.2
expect_golden en/workbench
kv_send F1
kv_wait_for "Instructions"
sleep 0.2
expect_golden en/help_panel
kv_send Escape
kv_wait_for "(y/n)"
sleep 0.2
expect_golden en/dialog_over_help

echo "== number-entry errors in English: in Edit, then at IND"
ENV="KVIRO_LANG=en" kv_start tmux-256color 80 25
sleep 0.2
kv_type E
kv_type 99999
kv_send Enter
kv_wait_for "Allowed range"
sleep 0.2
expect_golden en/edit_out_of_range
kv_send Escape # answers the message; Edit goes on at cell 0
kv_type 820    # IND 20
kv_send Enter
kv_send Escape # ends Edit
kv_type R
kv_wait_for "IND is waiting"
kv_type x
kv_wait_for "IND can only read"
sleep 0.2
expect_golden en/ind_wrong_key

kv_finish
