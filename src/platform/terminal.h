// The keyboard and the presentation of the virtual console: a small interface, so that the
// ncurses backend and the scripted keyboard of the tests can stand in for each other.
#pragma once

#include <cstdint>

namespace kviro {

struct TerminalDevice {
  virtual ~TerminalDevice() = default;
  // Blocks until a key byte is available and returns it; brings the terminal up to date first.
  virtual uint8_t ReadKeyByte() = 0;
  // Whether a key byte is waiting; cheap enough to call after every instruction.
  virtual bool KeyWaiting() = 0;
  // How many of the next calls of KeyWaiting, at most `most`, are sure to answer that no key is
  // waiting; they count as made. A blocking read in between makes the rest void.
  virtual uint32_t TakeQuietPolls(uint32_t most) {
    (void)most;
    return 0;
  }
  // Called now and then by long loops (a run): renders a frame when one is due and polls the
  // terminal for keys. The caller has the virtual console up to date when it calls this, or
  // at least whenever TickMayShow said so.
  virtual void Tick() {}
  // Whether the next Tick may show the virtual console (render a frame, or hand the thread to
  // a page that paints); when it is sure not to, a run may leave its changes unwritten.
  virtual bool TickMayShow() { return true; }
  // A steady clock in microseconds, for a run that keeps a pace.
  virtual uint64_t Microseconds();
  // Waits, with the terminal up to date, until a key byte is waiting or the time is up; whether
  // a key byte is waiting. Counts as a call of KeyWaiting.
  virtual bool WaitForKeyOrTime(uint64_t microseconds);
};

// The device in use; set by the entry point or a test before the program starts.
extern TerminalDevice* Terminal;

// Reads one key byte (blocking).
uint8_t ReadKey();

// Whether a key byte is waiting (non-blocking).
bool KeyPressed();

// How many of the next key tests, at most `most`, are sure to find no key; they count as made.
uint32_t TakeQuietPolls(uint32_t most);

// Lets the terminal render a due frame and poll its input.
void TerminalTick();

// Whether the next TerminalTick may show the virtual console.
bool TerminalTickMayShow();

// The terminal's steady clock in microseconds.
uint64_t TerminalMicroseconds();

// Waits until a key byte is waiting or the time is up; whether one is waiting.
bool WaitForKeyOrTime(uint64_t microseconds);

}  // namespace kviro
