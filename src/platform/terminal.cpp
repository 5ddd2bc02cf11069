#include "platform/terminal.h"

namespace kviro {

TerminalDevice* Terminal = nullptr;

uint8_t ReadKey() { return Terminal->ReadKeyByte(); }

bool KeyPressed() { return Terminal->KeyWaiting(); }

void TerminalTick() { Terminal->Tick(); }

}  // namespace kviro
