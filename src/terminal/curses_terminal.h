// The terminal backend: shows the virtual console in the user's terminal (ncursesw) and turns
// the terminal's keys into DOS key bytes.
#pragma once

#include "platform/terminal.h"
#include "workbench/screen/colour_values.h"

namespace kviro {

// What bringing up the terminal came to.
enum class TerminalStart {
  Ok,
  NotATerminal,  // standard input or output is not a terminal
  Unusable,      // curses cannot drive the terminal (unknown TERM, no cursor addressing)
};

// Brings up the terminal: exit-signal handlers, a UTF-8 locale, curses, colours and keys.
// monochrome asks for a picture without colours.
TerminalStart StartCursesTerminal(bool monochrome);

// Whether the terminal shows the console's colours (false when it has none or monochrome was
// asked for).
bool CursesTerminalHasColour();

// The device that reads keys from the terminal and renders the console; valid once started.
TerminalDevice* CursesTerminalDevice();

// The xterm-256 palette entry nearest to a colour value, from the colour cube and the grey ramp
// (16..255): none of the 16 entries a theme may change.
short XtermColourNearest(ColourValue value);

// Gives the terminal back as the user had it: normal screen, modes, a visible cursor.
void EndCursesTerminal();

}  // namespace kviro
