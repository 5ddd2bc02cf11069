#include "web/web_terminal.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/console.h"

// The page's side of the device, in JavaScript. clang-format would break its operators apart.
// clang-format off

// Lets the page paint the virtual console now (the page's Module.kviroFrame).
EM_JS(void, kviro_paint_frame, (), {
  if (Module["kviroFrame"]) Module["kviroFrame"]();
});

// Wakes the key wait, if one is pending.
EM_JS(void, kviro_wake_key_wait, (), {
  const wake = Module["kviroWakeKey"];
  Module["kviroWakeKey"] = null;
  if (wake) wake();
});

// Hands the thread to the page until a key is queued.
EM_ASYNC_JS(void, kviro_await_key, (), {
  await new Promise(function(resolve) { Module["kviroWakeKey"] = resolve; });
});

// Hands the thread to the page until a key is queued or some milliseconds have passed. A
// hidden tab, whose timers are slowed down, takes turns of its event loop until then.
EM_ASYNC_JS(void, kviro_await_key_or_time, (double ms), {
  await new Promise(function(resolve) {
    const end = performance.now() + ms;
    let timer = null;
    let done = false;
    const finish = function() {
      if (done) return;
      done = true;
      if (timer != null) clearTimeout(timer);
      Module["kviroWakeKey"] = null;
      resolve();
    };
    Module["kviroWakeKey"] = finish;
    if (typeof document == "object" && document.hidden) {
      const channel = new MessageChannel();
      channel.port1.onmessage = function() {
        if (done || performance.now() >= end) {
          channel.port1.close();
          finish();
        } else {
          channel.port2.postMessage(0);
        }
      };
      channel.port2.postMessage(0);
    } else {
      timer = setTimeout(finish, ms);
    }
  });
});

// Hands the thread to the page for one turn of its event loop: its keys, its painting. Mostly a
// message to itself, not a timer, so that a hidden tab (timers slowed to once a second, no
// animation frames) still runs at full speed; in a tab that is shown, every so often a timer
// of no delay instead, so that the page's own timers are not starved by the messages.
EM_ASYNC_JS(void, kviro_yield_to_page, (bool timerTurn), {
  await new Promise(function(resolve) {
    if (timerTurn && !(typeof document == "object" && document.hidden)) {
      setTimeout(resolve, 0);
      return;
    }
    let channel = Module["kviroYieldChannel"];
    if (!channel) {
      channel = new MessageChannel();
      channel.port1.onmessage = function() {
        const resume = Module["kviroYieldResume"];
        Module["kviroYieldResume"] = null;
        if (resume) resume();
      };
      Module["kviroYieldChannel"] = channel;
    }
    Module["kviroYieldResume"] = resolve;
    channel.port2.postMessage(0);
  });
});

// clang-format on

namespace kviro {

namespace {

constexpr double kFrameMs = 16.0;       // the least time between two frames of a run (60 a second)
constexpr double kYieldMs = 8.0;        // the longest stretch a run keeps the page's thread
constexpr double kTimerTurnMs = 250.0;  // how often a yield gives the page's timers their turn
constexpr double kQuickTicksMs = 0.1;   // ticks closer than this read the clock less often
constexpr unsigned kMostTicksPerClock = 8;
constexpr unsigned kQueueSize = 65536;      // room for a pasted text's keys
constexpr unsigned kMostTypedAhead = 1024;  // keys typed while this many wait are dropped

struct WebTerminalState {
  // Key bytes typed on the page and not yet taken by the workbench.
  uint8_t queue[kQueueSize];
  unsigned head = 0, tail = 0;
  bool waiting = false;  // in a key wait with the queue empty
  double lastFrameMs = 0;
  double lastYieldMs = 0;
  double lastTimerTurnMs = 0;
  // Tick reads the clock (a call into the page) on every ticksPerClock-th call only: ticks in
  // quick succession (a fast run) double it up to kMostTicksPerClock, ticks far apart make it 1.
  unsigned ticksPerClock = 1;
  unsigned ticksToClock = 0;
  double lastClockMs = 0;

  // What the page was last shown, for WebScreenRevision.
  uint64_t consoleRevision = 0;
  uint64_t bells = 0;
  int cursorX = 0, cursorY = 0;
  bool cursorVisible = false;
  uint32_t revision = 0;
};

WebTerminalState State;

// Whether no key byte is queued.
bool QueueEmpty() {
  return State.head == State.tail;
}

// The number of key bytes queued.
unsigned QueueCount() {
  return (State.tail + kQueueSize - State.head) % kQueueSize;
}

// Appends a key byte to the queue, which has room for it.
void QueuePush(uint8_t byte) {
  State.queue[State.tail] = byte;
  State.tail = (State.tail + 1) % kQueueSize;
}

// Takes the oldest key byte from the queue.
uint8_t QueuePop() {
  const uint8_t byte = State.queue[State.head];
  State.head = (State.head + 1) % kQueueSize;
  return byte;
}

// Lets the page paint now and notes the time.
void PaintFrame(double now) {
  State.lastFrameMs = now;
  kviro_paint_frame();
}

struct WebTerminal final : TerminalDevice {
  // Paints, then waits for the page to queue a key.
  uint8_t ReadKeyByte() override {
    while (QueueEmpty()) {
      State.waiting = true;
      PaintFrame(emscripten_get_now());
      // The page may have queued a key while it painted.
      if (QueueEmpty()) kviro_await_key();
      State.waiting = false;
      State.lastYieldMs = emscripten_get_now();
    }
    return QueuePop();
  }

  uint64_t Microseconds() override { return static_cast<uint64_t>(emscripten_get_now() * 1000); }

  // Paints, then hands the thread to the page until a key is queued or the time is up.
  bool WaitForKeyOrTime(uint64_t microseconds) override {
    if (!QueueEmpty()) return true;
    PaintFrame(emscripten_get_now());
    if (QueueEmpty()) kviro_await_key_or_time(static_cast<double>(microseconds) / 1000);
    State.lastYieldMs = emscripten_get_now();
    return !QueueEmpty();
  }

  // Keys reach the queue only while the page has the thread, so the queue alone answers.
  bool KeyWaiting() override { return !QueueEmpty(); }

  // With the queue empty, every poll until the next yield finds no key.
  uint32_t TakeQuietPolls(uint32_t most) override { return QueueEmpty() ? most : 0; }

  // A tick that does not read the clock neither paints nor yields.
  bool TickMayShow() override { return State.ticksToClock == 0; }

  // Paints when a frame is due, and gives the page its turn when the run has had the thread
  // for long enough.
  void Tick() override {
    if (State.ticksToClock > 0) {
      --State.ticksToClock;
      return;
    }
    const double now = emscripten_get_now();
    const bool quick = now - State.lastClockMs < kQuickTicksMs * State.ticksPerClock;
    State.ticksPerClock = quick ? std::min(State.ticksPerClock * 2, kMostTicksPerClock) : 1;
    State.ticksToClock = State.ticksPerClock - 1;
    State.lastClockMs = now;
    if (now - State.lastFrameMs >= kFrameMs) PaintFrame(now);
    if (now - State.lastYieldMs >= kYieldMs) {
      const bool timerTurn = now - State.lastTimerTurnMs >= kTimerTurnMs;
      if (timerTurn) State.lastTimerTurnMs = now;
      kviro_yield_to_page(timerTurn);
      State.lastYieldMs = emscripten_get_now();
    }
  }
};

WebTerminal Device;

}  // namespace

void WebQueueKey(const uint8_t* bytes, unsigned count) {
  if (QueueCount() + count > kMostTypedAhead) return;
  for (unsigned i = 0; i < count; ++i) QueuePush(bytes[i]);
  kviro_wake_key_wait();
}

bool WebQueuePaste(std::string_view keys) {
  size_t pos = 0;
  while (pos < keys.size()) {
    // An extended key's two bytes go in together or not at all.
    const size_t length = keys[pos] == 0 && pos + 1 < keys.size() ? 2 : 1;
    if (QueueCount() + length >= kQueueSize) break;
    for (size_t i = 0; i < length; ++i) QueuePush(static_cast<uint8_t>(keys[pos + i]));
    pos += length;
  }
  if (pos > 0) kviro_wake_key_wait();
  return pos == keys.size();
}

void WebResetTerminal() {
  State.head = State.tail = 0;
  State.waiting = false;
  State.lastFrameMs = State.lastYieldMs = State.lastTimerTurnMs = emscripten_get_now();
  State.ticksPerClock = 1;
  State.ticksToClock = 0;
}

bool WebWaitingForKey() {
  return State.waiting && QueueEmpty();
}

uint32_t WebScreenRevision() {
  const bool changed = Console.revision != State.consoleRevision ||
                       Console.bellCount != State.bells || Console.cursorX != State.cursorX ||
                       Console.cursorY != State.cursorY ||
                       Console.cursorVisible != State.cursorVisible;
  if (changed) {
    State.consoleRevision = Console.revision;
    State.bells = Console.bellCount;
    State.cursorX = Console.cursorX;
    State.cursorY = Console.cursorY;
    State.cursorVisible = Console.cursorVisible;
    ++State.revision;
  }
  return State.revision;
}

TerminalDevice* WebTerminalDevice() {
  return &Device;
}

}  // namespace kviro
