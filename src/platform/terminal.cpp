#include "platform/terminal.h"

namespace kviro {

TerminalDevice* Terminal = nullptr;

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

}  // namespace kviro
