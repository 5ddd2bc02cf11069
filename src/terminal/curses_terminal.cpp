#include "terminal/curses_terminal.h"

#include <langinfo.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/texts.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/keys.h"
#include "terminal/key_map.h"

// Last: curses defines macros (move, clear, timeout) that would clash with the library headers.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace kviro {
namespace {

// How the console's colours reach the terminal.
enum class ColourMode {
  None,     // attributes only: reverse for a light background, bold for a bright foreground
  Eight,    // the eight ANSI colours, bold for the bright foregrounds
  Sixteen,  // the sixteen ANSI colours
  Vga256,   // the xterm-256 shades nearest to the VGA text colours
};

constexpr int kMinColumns = 80;
constexpr int kMinRows = 24;  // row 25 stays blank, so 24 rows show everything
constexpr int64_t kFrameNs = 16'000'000;
constexpr int64_t kPollNs = 1'000'000;
constexpr int64_t kQuickCallsNs = 100'000;  // clock checks closer than this are too frequent
constexpr unsigned kMaxPollInterval = 1024;
constexpr int kWaitMs = 50;      // a blocking key wait wakes this often to look at signals
constexpr int kEscDelayMs = 15;  // a lone ESC arrives this long after the key press
constexpr int kOwnKeyCodes = KEY_MAX + 1000;  // clear of the codes curses gives terminfo keys
constexpr uint8_t kCtrlC = 3;                 // the interrupt key, a plain byte in raw mode
constexpr short kBlackOnBlackPair = 128;      // clear of the pairs fg * 8 + bg of the others

// DOS colour numbers 0..7 as ANSI colour numbers: blue and red, cyan and brown swap places.
constexpr short kAnsiForDos[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

// Picks the entry by the squared distance over the three channels; the first of equals wins.
short XtermColourNearest(ColourValue value) {
  constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};  // xterm's colour cube steps
  const auto distance = [&](int r, int g, int b) {
    return (r - value.red) * (r - value.red) + (g - value.green) * (g - value.green) +
           (b - value.blue) * (b - value.blue);
  };
  short best = 16;
  int bestDistance = distance(0, 0, 0);
  for (int entry = 17; entry < 256; ++entry) {
    int r, g, b;
    if (entry < 232) {
      const int cube = entry - 16;
      r = kCubeLevels[cube / 36], g = kCubeLevels[cube / 6 % 6], b = kCubeLevels[cube % 6];
    } else {
      r = g = b = 8 + 10 * (entry - 232);  // the grey ramp
    }
    if (const int d = distance(r, g, b); d < bestDistance) {
      best = static_cast<short>(entry);
      bestDistance = d;
    }
  }
  return best;
}

namespace {

struct TerminalState {
  bool active = false;
  SCREEN* screen = nullptr;
  ColourMode colours = ColourMode::None;
  KeyCodeMap keys;

  // What the terminal shows now, so that a frame touches only the cells that changed.
  ConsoleCell shown[kScreenRows][kScreenColumns];
  char32_t shownChar[kScreenRows][kScreenColumns];
  bool shownValid = false;
  bool tooSmall = false;
  bool resized = false;
  // Where the console's top left cell stands in a larger window: the console is centred.
  int originX = 0, originY = 0;
  // Whether pair 0 is the terminal's own colours (for the cells around the console); otherwise
  // it is light grey on black, where the terminal cannot use its own colours.
  bool ownColoursAround = false;
  uint64_t revision = 0;
  uint64_t bells = 0;
  int cursorMode = -1;  // what curs_set was last given
  int cursorX = 0, cursorY = 0;

  int64_t lastRenderNs = 0;
  int64_t lastPollNs = 0;
  // KeyWaiting reads the clock only every pollInterval calls: many calls in quick succession
  // (a run) double the interval up to kMaxPollInterval, calls far apart (a listing) halve it.
  unsigned pollCounter = 0;
  unsigned pollInterval = 1;
  int64_t lastCheckNs = 0;

  // Key bytes read from the terminal and not yet taken by the program.
  uint8_t queue[1024];
  unsigned head = 0, tail = 0;
};

TerminalState State;

volatile sig_atomic_t PendingSignal = 0;
volatile sig_atomic_t CursesUp = 0;

// The monotonic clock in nanoseconds.
int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Whether no key byte is waiting in the queue.
bool QueueEmpty() {
  return State.head == State.tail;
}

// Appends a key byte to the queue; a full queue drops it.
void QueuePush(uint8_t byte) {
  unsigned next = (State.tail + 1) % sizeof(State.queue);
  if (next == State.head) return;
  State.queue[State.tail] = byte;
  State.tail = next;
}

// Takes the oldest key byte from the queue.
uint8_t QueuePop() {
  uint8_t byte = State.queue[State.head];
  State.head = (State.head + 1) % sizeof(State.queue);
  return byte;
}

// Records the exit signal; the main path leaves the terminal and ends the program.
void OnExitSignal(int sig) {
  PendingSignal = sig;
}

// Puts the terminal back on a crash, as well as it can be done at that point.
void RestoreAfterCrash() {
  if (CursesUp) {
    CursesUp = 0;
    endwin();
  }
}

// Restores the terminal and lets the fatal signal take its usual course.
void OnFatalSignal(int sig) {
  RestoreAfterCrash();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Restores the terminal when the program ends through std::terminate.
[[noreturn]] void OnTerminate() {
  RestoreAfterCrash();
  std::abort();
}

// Signals sent to the program whose default action ends it: the handler only notes them, and
// the main path restores the terminal before the program dies of them. SIGPIPE and SIGXFSZ are
// not among them: start-up (SIGXFSZ) and the printer channel (both) ignore them, a failed write
// being no reason to end. The
// real-time signals are added by InstallSignalHandlers.
constexpr int kExitSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                                SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};

// Signals of a fault in the program itself: the terminal is restored in the handler.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// Installs a handler for a signal, unless the signal was ignored when the program started
// (as nohup does for SIGHUP): an ignored signal stays ignored.
void CatchSignal(int sig, const struct sigaction& action) {
  struct sigaction previous;
  if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  sigaction(sig, &action, nullptr);
}

// Installs the signal handlers; before curses starts, so that it keeps its hands off these.
void InstallSignalHandlers() {
  struct sigaction exitAction;
  std::memset(&exitAction, 0, sizeof exitAction);
  exitAction.sa_handler = OnExitSignal;
  sigemptyset(&exitAction.sa_mask);
  for (int sig : kExitSignals) CatchSignal(sig, exitAction);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) CatchSignal(sig, exitAction);

  struct sigaction fatalAction;
  std::memset(&fatalAction, 0, sizeof fatalAction);
  fatalAction.sa_handler = OnFatalSignal;
  fatalAction.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&fatalAction.sa_mask);
  for (int sig : kFatalSignals) CatchSignal(sig, fatalAction);

  std::set_terminate(OnTerminate);
}

// Ends the program for an exit signal that arrived: the terminal restored, then the signal's
// own default action, so that the parent sees the program end by that signal.
void LeaveOnPendingSignal() {
  int sig = PendingSignal;
  if (sig == 0) return;
  EndCursesTerminal();
  std::fflush(nullptr);
  signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // should the signal's action not have ended the program
}

// Makes the character type UTF-8, so that the terminal's characters come and go as Unicode.
void ChooseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0)) return;
    std::setlocale(LC_CTYPE, name);
  }
}

// The colour pair of a console colour combination: fg * 8 + bg, but pair 0 is taken, either by
// the terminal's own colours (black on black moves to a pair of its own, or gets 0 where the
// terminal has no room for one more: DrawCell stands in for it) or by light grey on black
// (black on black takes its place).
short PairFor(int fg, int bg) {
  int n = (State.colours == ColourMode::Eight ? (fg & 7) : fg) * 8 + bg;
  if (State.ownColoursAround) {
    if (n != 0) return static_cast<short>(n);
    return COLOR_PAIRS > kBlackOnBlackPair ? kBlackOnBlackPair : 0;
  }
  constexpr int kGreyOnBlack = 7 * 8 + 0;
  if (n == kGreyOnBlack) return 0;
  if (n == 0) return kGreyOnBlack;
  return static_cast<short>(n);
}

// The terminal colour number of a console colour.
short TerminalColour(int colour) {
  switch (State.colours) {
    case ColourMode::Vga256:
      return XtermColourNearest(kConsoleColourValues[colour]);
    case ColourMode::Sixteen:
      return static_cast<short>(kAnsiForDos[colour & 7] + (colour >= 8 ? 8 : 0));
    default:
      return kAnsiForDos[colour & 7];
  }
}

// Picks the colour mode the terminal can do and defines its colour pairs.
void SetUpColours(bool monochrome) {
  State.colours = ColourMode::None;
  State.ownColoursAround = false;
  if (monochrome || !has_colors() || start_color() != OK) return;
  if (COLORS >= 256 && COLOR_PAIRS >= 128) {
    State.colours = ColourMode::Vga256;
  } else if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    State.colours = ColourMode::Sixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    State.colours = ColourMode::Eight;
  } else {
    return;
  }
  int foregrounds = State.colours == ColourMode::Eight ? 8 : 16;
  State.ownColoursAround = use_default_colors() == OK;
  if (!State.ownColoursAround) assume_default_colors(TerminalColour(7), TerminalColour(0));
  for (int fg = 0; fg < foregrounds; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      short pair = PairFor(fg, bg);
      if (pair != 0) init_pair(pair, TerminalColour(fg), TerminalColour(bg));
    }
  }
}

// Whether a string capability's text is there: not absent, not cancelled, not empty.
bool IsCapabilityText(const char* text) {
  return text != nullptr && text != reinterpret_cast<const char*>(-1) && text[0] != '\0';
}

// Records the curses code of one key string of this terminal, defining it when curses lacks it.
void LearnKeyString(const char* text, KeyBytes key, int& nextOwnCode) {
  if (!IsCapabilityText(text)) return;
  int code = key_defined(text);
  if (code == 0) {
    code = nextOwnCode++;
    if (define_key(text, code) != OK) return;
  }
  if (code > 0) AddKeyCode(State.keys, code, key);
}

// Builds the map from this terminal's key codes to DOS keys.
void LearnKeys() {
  State.keys.keys.clear();
  AddStandardKeyCodes(State.keys);
  int nextOwnCode = kOwnKeyCodes;
  for (const CapabilityKey& entry : KeyCapabilities()) {
    LearnKeyString(tigetstr(entry.capability), DosKeyOf(entry), nextOwnCode);
  }
  for (const SequenceKey& entry : FallbackSequences()) {
    LearnKeyString(entry.sequence, DosKeyOf(entry), nextOwnCode);
  }
  for (const SequenceKey& entry : KeypadSequences()) {
    LearnKeyString(entry.sequence, DosKeyOf(entry), nextOwnCode);
  }
  for (const std::string& sequence : ModifiedKeySequences()) {
    LearnKeyString(sequence.c_str(), DosKeyForSequence(sequence), nextOwnCode);
  }
}

// Whether the terminal is smaller than the screen needs.
bool TerminalTooSmall() {
  return COLS < kMinColumns || LINES < kMinRows;
}

// Queues a key's bytes, unless the terminal is too small: with nothing to see the key would act
// blindly. Ctrl+C there ends the program as an interrupt does, the one way out besides a larger
// window.
void QueueKey(const KeyBytes& key) {
  if (TerminalTooSmall()) {
    if (key.count == 1 && key.bytes[0] == kCtrlC) PendingSignal = SIGINT;
    return;
  }
  for (int i = 0; i < key.count; ++i) QueuePush(key.bytes[i]);
}

// Takes what followed an ESC at once (see TakeAfterEsc); returns the result of get_wch to be
// taken next, ERR for none.
int TakeWhatFollowsEsc(wint_t& ch) {
  const AfterEsc after = TakeAfterEsc([](bool rest) {
    timeout(rest ? kEscDelayMs : 0);  // the rest of a sequence may come in a later read
    wint_t next = 0;
    const int result = get_wch(&next);
    return TerminalRead{result, static_cast<uint32_t>(next)};
  });
  for (const KeyBytes& key : after.keys) QueueKey(key);
  ch = static_cast<wint_t>(after.next.ch);
  return after.next.result;
}

// Takes what followed a CR at once (see TakeAfterCr); returns the result of get_wch to be taken
// next, ERR for none.
int TakeWhatFollowsCr(wint_t& ch) {
  const TerminalRead next = TakeAfterCr([](bool) {
    timeout(0);
    wint_t following = 0;
    const int result = get_wch(&following);
    return TerminalRead{result, static_cast<uint32_t>(following)};
  });
  ch = static_cast<wint_t>(next.ch);
  return next.result;
}

// Turns one result of get_wch into key bytes for the queue. A lone ESC reaches us only after
// the escape delay; ESC with more right behind it is ESC and then the next key (no mode reads
// an Alt key, which a terminal sends the same way), or a sequence curses did not know. A CR
// with an LF right behind it is one Enter.
void TakeInput(int result, wint_t ch) {
  while (result != ERR) {
    if (result == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        State.resized = true;
      } else {
        QueueKey(DosKeyForCode(State.keys, static_cast<int>(ch)));
      }
      return;
    }
    if (ch == '\r') {
      QueueKey(PlainKey(kKeyEnter));
      result = TakeWhatFollowsCr(ch);
      continue;
    }
    if (ch != kKeyEsc) {
      QueueKey(DosKeyForCharacter(static_cast<char32_t>(ch)));
      return;
    }
    result = TakeWhatFollowsEsc(ch);
  }
}

// Reads every key the terminal has ready, without waiting.
void PollInput(int64_t now) {
  State.lastPollNs = now;
  timeout(0);
  wint_t ch;
  for (int result; (result = get_wch(&ch)) != ERR;) TakeInput(result, ch);
}

// Sets the terminal's cursor: 0 hidden, otherwise a block. The normal cursor comes first: some
// terminals' "very visible" sequence (tmux, screen) does not undo a hidden cursor.
void SetCursorMode(int mode) {
  if (mode == State.cursorMode) return;
  State.cursorMode = mode;
  if (mode == 0) {
    curs_set(0);
  } else {
    curs_set(1);
    curs_set(2);
  }
}

// Whether the terminal's description has a string capability.
bool HasCapability(const char* name) {
  return IsCapabilityText(tigetstr(name));
}

// Blanks the whole window in the terminal's own colours.
void BlankWindow() {
  cchar_t blank;
  setcchar(&blank, L" ", A_NORMAL, 0, nullptr);
  for (int y = 0; y < LINES; ++y) mvhline_set(y, 0, &blank, COLS);
}

// The number of characters of a UTF-8 text (continuation bytes do not count).
int CharacterCount(const std::string& text) {
  int count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Breaks a UTF-8 text into lines of at most width characters, between words where it can.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && CharacterCount(line) + 1 + CharacterCount(word) <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    // A word longer than the line is cut into pieces of the line's width.
    while (CharacterCount(word) > width) {
      size_t cut = 0;
      for (int n = 0; n < width; ++n) {
        ++cut;
        while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) ++cut;
      }
      lines.push_back(word.substr(0, cut));
      word.erase(0, cut);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Replaces the screen by the notice that the terminal is too small and how to go on, wrapped
// between words; where the window has too few rows for all of it, the size is left out first,
// then the advice to make the window larger, so that the way out always shows.
void ShowSizeNotice() {
  erase();
  BlankWindow();
  SetCursorMode(0);
  const std::string size = Fill(Tr("KVIRO skal bruge et vindue på mindst %1x%2 tegn (nu %3x%4)."),
                                {std::to_string(kMinColumns), std::to_string(kMinRows),
                                 std::to_string(COLS), std::to_string(LINES)});
  const int width = std::max(COLS, 1);
  std::vector<std::string> lines = WrapWords(size, width);
  const std::vector<std::string> larger =
      WrapWords(Tr("Gør vinduet større for at fortsætte,"), width);
  const std::vector<std::string> out = WrapWords(Tr("eller tryk Ctrl+C for at afslutte."), width);
  const auto fits = [](size_t rows) { return static_cast<int>(rows) <= LINES; };
  if (!fits(lines.size() + larger.size() + out.size())) lines.clear();
  if (fits(larger.size() + out.size())) lines.insert(lines.end(), larger.begin(), larger.end());
  lines.insert(lines.end(), out.begin(), out.end());
  for (int row = 0; row < LINES && row < static_cast<int>(lines.size()); ++row) {
    mvaddstr(row, 0, lines[row].c_str());
  }
  refresh();
}

// Draws one console cell at row y, column x (0-based, of the console).
void DrawCell(int y, int x, const ConsoleCell& cell, char32_t ch) {
  y += State.originY;
  x += State.originX;
  int fg = cell.fg & 15;
  int bg = cell.bg & 7;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (State.colours == ColourMode::None) {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg >= 8) attrs |= A_BOLD;
    if (fg == bg) ch = U' ';  // the text is invisible in its colours
  } else {
    pair = PairFor(fg, bg);
    if (State.colours == ColourMode::Eight && fg >= 8) attrs |= A_BOLD;
    if (pair == 0 && State.ownColoursAround) {
      // Black on black without a pair of its own: a blank on black, and dark grey text (bold
      // black with eight colours) as dim light grey.
      pair = PairFor(7, 0);
      if (fg == 0) ch = U' ';
      attrs = fg == 0 ? A_NORMAL : A_DIM;
    }
  }
  wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
  cchar_t out;
  setcchar(&out, text, attrs, pair, nullptr);
  mvadd_wch(y, x, &out);  // the bottom right cell reports ERR but is drawn
}

// Brings the terminal up to date with the virtual console.
void Render() {
  if (!State.active) return;
  if (State.resized) {
    State.resized = false;
    State.shownValid = false;
    clear();
    if (TerminalTooSmall()) State.tooSmall = false;  // draw the notice for the new size
  }
  if (TerminalTooSmall()) {
    if (!State.tooSmall) ShowSizeNotice();
    State.tooSmall = true;
    State.shownValid = false;
    State.bells = Console.bellCount;
    return;
  }
  if (State.tooSmall) {
    State.tooSmall = false;
    clear();
  }
  if (!State.shownValid) {
    // A larger window shows the console in its middle, the rest blank.
    State.originX = std::max(0, (COLS - kScreenColumns) / 2);
    State.originY = std::max(0, (LINES - kScreenRows) / 2);
    BlankWindow();
  }
  // A window of kMinRows rows shows all but the last, blank row.
  int rows = std::min(LINES - State.originY, kScreenRows);
  bool cursorMoved = Console.cursorX != State.cursorX || Console.cursorY != State.cursorY;
  bool cursorShown = Console.cursorVisible && Console.cursorY <= rows;
  if (State.shownValid && Console.revision == State.revision && Console.bellCount == State.bells &&
      !cursorMoved && (cursorShown == (State.cursorMode != 0))) {
    return;
  }
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < kScreenColumns; ++x) {
      const ConsoleCell& cell = Console.cells[y][x];
      char32_t ch = Console.glyphStandIn[cell.ch];
      if (ch == 0) ch = Cp865ToUnicode(cell.ch);
      if (State.shownValid && State.shown[y][x] == cell && State.shownChar[y][x] == ch) continue;
      State.shown[y][x] = cell;
      State.shownChar[y][x] = ch;
      DrawCell(y, x, cell, ch);
    }
  }
  State.shownValid = true;
  State.revision = Console.revision;
  State.cursorX = Console.cursorX;
  State.cursorY = Console.cursorY;
  SetCursorMode(cursorShown ? 2 : 0);
  if (cursorShown) {
    move(State.originY + Console.cursorY - 1,
         State.originX + std::clamp(Console.cursorX, 1, kScreenColumns) - 1);
  }
  if (Console.bellCount != State.bells) {
    State.bells = Console.bellCount;
    beep();
  }
  refresh();
}

// Renders now and notes the time of the frame.
void RenderFrame(int64_t now) {
  State.lastRenderNs = now;
  Render();
}

struct CursesTerminal final : TerminalDevice {
  // Waits for a key byte with the terminal up to date; exit signals end the program here.
  uint8_t ReadKeyByte() override {
    for (;;) {
      LeaveOnPendingSignal();
      RenderFrame(NowNs());
      State.pollInterval = 1;  // whatever polls next may do so rarely
      if (!QueueEmpty()) return QueuePop();
      timeout(kWaitMs);
      wint_t ch;
      int result = get_wch(&ch);
      if (result != ERR) TakeInput(result, ch);
      State.lastPollNs = NowNs();
    }
  }

  // Answers from the queue; asks the terminal only every so often.
  bool KeyWaiting() override {
    if (!QueueEmpty()) return true;
    if (++State.pollCounter < State.pollInterval) return false;
    State.pollCounter = 0;
    LeaveOnPendingSignal();
    int64_t now = NowNs();
    int64_t gap = now - State.lastCheckNs;
    State.lastCheckNs = now;
    if (gap < kQuickCallsNs) {
      if (State.pollInterval < kMaxPollInterval) State.pollInterval *= 2;
    } else if (gap > kPollNs && State.pollInterval > 1) {
      State.pollInterval /= 2;
    }
    if (now - State.lastPollNs >= kPollNs) PollInput(now);
    return !QueueEmpty();
  }

  // The calls of KeyWaiting that come before its next look at the clock.
  uint32_t TakeQuietPolls(uint32_t most) override {
    if (!QueueEmpty() || State.pollCounter + 1 >= State.pollInterval) return 0;
    const uint32_t quiet = std::min<uint32_t>(most, State.pollInterval - 1 - State.pollCounter);
    State.pollCounter += quiet;
    return quiet;
  }

  // Renders now and waits on the terminal for input, at most until the time is up.
  bool WaitForKeyOrTime(uint64_t microseconds) override {
    const int64_t end = NowNs() + static_cast<int64_t>(microseconds) * 1000;
    for (;;) {
      LeaveOnPendingSignal();
      RenderFrame(NowNs());
      if (!QueueEmpty()) return true;
      const int64_t left = end - NowNs();
      if (left <= 0) return false;
      // Rounded up, so that a short wait still waits rather than spinning.
      timeout(static_cast<int>(std::min<int64_t>((left + 999'999) / 1'000'000, kWaitMs)));
      wint_t ch;
      const int result = get_wch(&ch);
      if (result != ERR) TakeInput(result, ch);
      State.lastPollNs = NowNs();
    }
  }

  // Renders when a frame is due and reads keys when a poll is due.
  void Tick() override {
    LeaveOnPendingSignal();
    int64_t now = NowNs();
    if (now - State.lastRenderNs >= kFrameNs) RenderFrame(now);
    if (now - State.lastPollNs >= kPollNs) PollInput(now);
  }
};

CursesTerminal Device;

}  // namespace

TerminalStart StartCursesTerminal(bool monochrome) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return TerminalStart::NotATerminal;
  InstallSignalHandlers();
  ChooseUtf8Locale();
  State.screen = newterm(nullptr, stdout, stdin);
  if (State.screen == nullptr) return TerminalStart::Unusable;
  set_term(State.screen);
  const char* cursorAddress = tigetstr("cup");
  if (cursorAddress == nullptr || cursorAddress == reinterpret_cast<const char*>(-1)) {
    endwin();  // a terminal that cannot place the cursor cannot show the screen
    delscreen(State.screen);
    State.screen = nullptr;
    return TerminalStart::Unusable;
  }
  State.active = true;
  CursesUp = 1;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  SetUpColours(monochrome);
  LearnKeys();
  State.shownValid = false;
  State.cursorMode = -1;
  State.tooSmall = false;
  clear();
  return TerminalStart::Ok;
}

bool CursesTerminalHasColour() {
  return State.colours != ColourMode::None;
}

TerminalDevice* CursesTerminalDevice() {
  return &Device;
}

void EndCursesTerminal() {
  if (!State.active) return;
  State.active = false;
  CursesUp = 0;
  // A blank screen first: tmux pulls rows of the screen it leaves into the shell's screen
  // after a resize, and a terminal without a screen of its own for us keeps what it shows.
  erase();
  refresh();
  curs_set(1);
  bool ownScreen = HasCapability("smcup");
  endwin();
  if (!ownScreen && HasCapability("clear")) {
    putp(tigetstr("clear"));  // the shell goes on at the top of a clean screen
    std::fflush(stdout);
  }
}

}  // namespace kviro
