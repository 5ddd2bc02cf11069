#!/usr/bin/env bash
# The title page in a real terminal (its block letters, the emblem, the prompt, left with a key),
# a printed listing from the real program into a file printer (--printer FILE), and the screen
# while a print command (--printer "|COMMAND") finishes its job.
set -u
. "$(dirname "$0")/lib.sh"

HIGHLIGHT="16/248"  # black on light grey (the menu highlight)

# --- The title page -------------------------------------------------------------------------

PRINTER="$KV_TMP/listing.prn"
kv_launch xterm-256color 80 25 --printer "$PRINTER"
kv_wait_for "TRYK PÅ EN TAST"
kv_expect_text 24 64 "TRYK PÅ EN TAST" "the prompt in the bottom right corner"
kv_expect_text 8 22 "D E C I M A L    M A S K I N E" "the subtitle"
# The block letters K V I R O, as a terminal shows their glyphs.
kv_expect_text 4 23 "█▟▛  ▜▙  ▟▛  █  █▀▀▙  ▟▀▀▀▙" "block letters, first row"
kv_expect_text 5 23 "█▌    ▜▙▟▛   █  █▄▄▛  █   █" "block letters, second row"
kv_expect_text 6 23 "█▜▙    ▜▛    █  █ ▜▙  ▜▄▄▄▛" "block letters, third row"
# The emblem: a tape-drive cabinet with two reels and lamps.
kv_expect_text 3 70 "┏━━┓" "emblem, top"
kv_expect_text 4 70 "┃◖◗┃" "emblem, first reel"
kv_expect_text 8 70 "┗━━┛" "emblem, bottom"
# Colours as the terminal shows them: light cyan 87, light grey 248, blue 19.
kv_expect_colour 23 4 "87/19" "block letters light cyan on blue"
kv_expect_colour 70 3 "248/19" "emblem light grey on blue"
kv_expect_colour 64 24 "87/19" "the prompt light cyan on blue"
case "$(kv_colour 10 8)" in
  */19) ;;
  *) kv_check_failed "the page should be blue, cell 10,8 is $(kv_colour 10 8)" ;;
esac

# Any key leaves it; the workbench shows its own box-drawing characters again.
kv_send Space
kv_wait_for " HOVEDMENU "
kv_expect_text 5 1 "═══════════════════════╦═══" "frame line after the title page"
kv_expect_text 7 24 "║ A:│   0000 │" "accumulator box after the title page"
for glyph in ▟ ▙ ▛ ▜ ◖; do
  kv_shows "$glyph" && kv_check_failed "a title glyph ($glyph) is still shown on the workbench"
done

# --- A listing into a file ------------------------------------------------------------------

# Cell 0 holds 850, cell 1 holds -7, cell 2 holds -9999.
kv_type E
kv_wait_for " EDIT "
kv_type 850
kv_send Enter
kv_tmux send-keys -t "$KV_TARGET" -l -- -7
kv_send Enter
kv_tmux send-keys -t "$KV_TARGET" -l -- -9999
kv_send Enter
kv_expect_text 8 46 "  2:│  -9999 │" "cell 2 after the entry"
kv_send Escape
kv_wait_for " HOVEDMENU "
kv_type P
kv_eventually "$KV_PATIENCE" test -s "$PRINTER" || kv_fail "nothing was printed"
kv_wait_for " HOVEDMENU "

# The expected listing.
EXPECTED="$KV_TMP/expected.prn"
{
  printf '\r\n      KVIRO  DECIMAL %23s\r\n' ""
  printf '      =======================================\r\n\r\n\r\n\r\n'
  value() {
    local v=$1
    if [ "$v" -lt 0 ]; then printf '  -%04d' $((-v)); else printf '   %04d' "$v"; fi
  }
  for i in $(seq 0 49); do
    a=0 b=0
    [ "$i" -eq 0 ] && a=850
    [ "$i" -eq 1 ] && a=-7
    [ "$i" -eq 2 ] && a=-9999
    printf '         %2d:%s             %2d:%s\r\n' "$i" "$(value $a)" $((i + 50)) "$(value $b)"
  done
  printf '\r\n\r\n\r\n'
} >"$EXPECTED"
kv_eventually "$KV_PATIENCE" cmp -s "$EXPECTED" "$PRINTER" ||
  kv_check_failed "the printed listing differs: $(cmp "$EXPECTED" "$PRINTER" 2>&1; diff <(od -c "$EXPECTED") <(od -c "$PRINTER") | head -20)"

# A second listing is appended to the same file.
# Whether the printer file holds the expected listing twice (looked at anew on every try).
listed_twice() {
  cmp -s <(cat "$EXPECTED" "$EXPECTED") "$PRINTER"
}
kv_type P
kv_eventually "$KV_PATIENCE" listed_twice ||
  kv_check_failed "the second listing was not appended: $(stat -c %s "$PRINTER") bytes"

kv_quit

# --- An extended key leaves the title page and starts nothing -------------------------------

kv_launch xterm-256color 80 25 --printer "$KV_TMP/second.prn"
kv_wait_for "TRYK PÅ EN TAST"
kv_send Right
kv_wait_for " HOVEDMENU "
kv_expect_colour 1 3 "$HIGHLIGHT" "Edit still selected after an arrow key on the title page"
kv_expect_text 6 46 "  0:│   0000 │" "the memory panel not scrolled"

# --- While a print command finishes its job, the screen shows the listing at work ----------

# A print command that takes the listing and then needs two seconds more.
cat >"$KV_TMP/slowprint" <<'SLOW'
#!/bin/sh
cat >/dev/null
sleep 2
SLOW
chmod +x "$KV_TMP/slowprint"
cat >"$KV_TMP/slowwrap.sh" <<WRAP
cd "$KV_TMP"
TERM=xterm-256color "$KV_BIN" --printer "|$KV_TMP/slowprint"
exec sleep 600
WRAP
KV_DESC="TERM=xterm-256color 80x25 --printer |slowprint"
kv_start_command "sh '$KV_TMP/slowwrap.sh'" 80 25
kv_wait_for "TRYK PÅ EN TAST"
kv_send Space
kv_wait_for " HOVEDMENU "
kv_type P
kv_wait_for "Maskinkode udskrives på printer"
kv_expect_text 1 38 "PRINT" "the title while the command finishes"
kv_wait_gone "Maskinkode udskrives på printer"
kv_expect_text 1 36 "HOVEDMENU" "the main menu after the job"

kv_finish
