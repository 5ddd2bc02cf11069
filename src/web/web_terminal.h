// The web page as the terminal: key bytes come from the page's keyboard, frames go to its
// canvas. The workbench runs in the page's own thread, so a key wait or a long run hands the
// thread back to the page (ASYNCIFY) and takes it up again where it stopped.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/terminal.h"

namespace kviro {

// Queues the bytes of one key typed on the page (all or none) and wakes a key wait; a key typed
// with a great many waiting is dropped.
void WebQueueKey(const uint8_t* bytes, unsigned count);

// Queues the key bytes of a text pasted on the page and wakes a key wait; returns false when
// the text was too long and only its first keys were queued.
bool WebQueuePaste(std::string_view keys);

// Empties the key queue and starts the frame and yield clocks afresh (a new start).
void WebResetTerminal();

// Whether the workbench waits for a key with none queued.
bool WebWaitingForKey();

// A count that grows with every change the page shows: cells, glyphs, cursor, bells.
uint32_t WebScreenRevision();

// The device for the page.
TerminalDevice* WebTerminalDevice();

}  // namespace kviro
