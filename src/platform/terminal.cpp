#include "platform/terminal.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kviro {

TerminalDevice* Terminal = nullptr;

uint64_t TerminalDevice::Microseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

// Renders once, then looks for a key every millisecond until the time is up.
bool TerminalDevice::WaitForKeyOrTime(uint64_t microseconds) {
  constexpr uint64_t kLookUs = 1000;  // how often a waiting device is asked for a key
  Tick();
  const uint64_t end = Microseconds() + microseconds;
  for (;;) {
    if (KeyWaiting()) return true;
    const uint64_t now = Microseconds();
    if (now >= end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(std::min(end - now, kLookUs)));
    Tick();
  }
}

uint8_t ReadKey() {
  return Terminal->ReadKeyByte();
}

bool KeyPressed() {
  return Terminal->KeyWaiting();
}

uint32_t TakeQuietPolls(uint32_t most) {
  return Terminal->TakeQuietPolls(most);
}

void TerminalTick() {
  Terminal->Tick();
}

bool TerminalTickMayShow() {
  return Terminal->TickMayShow();
}

uint64_t TerminalMicroseconds() {
  return Terminal->Microseconds();
}

bool WaitForKeyOrTime(uint64_t microseconds) {
  return Terminal->WaitForKeyOrTime(microseconds);
}

}  // namespace kviro
