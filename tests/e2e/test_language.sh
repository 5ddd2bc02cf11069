#!/usr/bin/env bash
# The terminal front end's own texts in the language chosen: --lang, else KVIRO_LANG, else the
# locale, else Danish; the notice of a terminal that is too small and the line after quitting.
set -u
. "$(dirname "$0")/lib.sh"

# Starts kviro in a terminal that is too small with the environment and the options given and
# expects the size notice in a language; ends it with Ctrl+C.
expect_notice() {
  local language=$1
  shift
  kv_launch tmux-256color 70 20 "$@"
  if [ "$language" = en ]; then
    kv_wait_for "KVIRO needs a window of at least 80x24 characters (now 70x20)."
    kv_expect_text 2 1 "Make the window larger to go on," "$KV_DESC: how to go on"
    kv_expect_text 3 1 "or press Ctrl+C to quit." "$KV_DESC: how to end the program"
  else
    kv_wait_for "KVIRO skal bruge et vindue på mindst 80x24 tegn (nu 70x20)."
    kv_expect_text 2 1 "Gør vinduet større for at fortsætte," "$KV_DESC: how to go on"
  fi
  kv_send C-c
  kv_wait_exit >/dev/null
}

# None of the variables that choose a language but those given.
clean="-u KVIRO_LANG -u LC_ALL -u LC_MESSAGES -u LANG"

echo "== the size notice"
ENV="$clean" expect_notice da
ENV="$clean" expect_notice en --lang en
ENV="$clean" expect_notice en --lang=en
ENV="$clean KVIRO_LANG=en" expect_notice en
ENV="$clean LANG=en_US.UTF-8" expect_notice en
ENV="$clean LC_ALL=C.UTF-8 LANG=en_US.UTF-8" expect_notice da
ENV="$clean KVIRO_LANG=en LANG=en_US.UTF-8" expect_notice da --lang da

echo "== the workbench in the language chosen, and the line after quitting"
ENV="$clean" kv_start tmux-256color 80 25 --lang en
kv_expect_text 3 1 "Edit        Run       Step          Clear         File       Print        Quit" \
  "--lang en: the English main menu"
kv_send Escape
kv_wait_for "/n)"
kv_type y # yes in either language
status=$(kv_wait_exit)
[ "$status" = 0 ] || kv_check_failed "--lang en: quitting should end with exit code 0, got $status"
[ "$(kv_last_line)" = "KVIRO ended" ] ||
  kv_check_failed "--lang en: the closing line should be English: $(kv_last_line)"

kv_finish
