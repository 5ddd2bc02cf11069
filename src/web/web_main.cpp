// The web page's entry points: what the page calls (the kviro_* exports) and what the workbench
// tells the page (Module.kviroFrame, kviroEnded, kviroProblem, kviroFilesChanged, kviroPrinted).
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/program_load.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/file_system.h"
#include "platform/key_table.h"
#include "platform/terminal.h"
#include "web/cp865_font.h"
#include "web/web_terminal.h"
#include "workbench/files/current_file.h"
#include "workbench/files/kept_program.h"
#include "workbench/files/outside_names.h"
#include "workbench/host/host_services.h"
#include "workbench/machine/run_engine.h"
#include "workbench/printing/listing.h"
#include "workbench/screen/colour_values.h"
#include "workbench/screen/line_input.h"
#include "workbench/shell/app.h"
#include "workbench/shell/menu_loop.h"

// Tells the page that the workbench ended with an exit code.
EM_JS(void, kviro_tell_ended, (int code), {
  if (Module["kviroEnded"]) Module["kviroEnded"](code);
});

// Tells the page why the program it asked for could not be loaded (UTF-8 text).
EM_JS(void, kviro_tell_problem, (const char* text), {
  if (Module["kviroProblem"]) Module["kviroProblem"](UTF8ToString(text));
});

// Asks the page to keep the new bytes of a file (UTF-8 system paths: the target and the file
// holding them) in the browser's store; waits for the store's answer: 1 when they are kept (or
// the file is none of the folder's), 0 when the store failed.
EM_ASYNC_JS(int, kviro_store_commit, (const char* target, const char* newBytes), {
  if (!Module["kviroStoreCommit"]) return 1;
  try {
    return (await Module["kviroStoreCommit"](UTF8ToString(target), UTF8ToString(newBytes))) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

// Tells the page that a file of the folder changed outside a commit (a listing appended).
EM_JS(void, kviro_tell_files_changed, (), {
  if (Module["kviroFilesChanged"]) Module["kviroFilesChanged"]();
});

// Tells the page which file a listing was appended to (UTF-8 path).
EM_JS(void, kviro_tell_printed, (const char* path), {
  if (Module["kviroPrinted"]) Module["kviroPrinted"](UTF8ToString(path));
});

namespace kviro {

constexpr int kPageTextBufferSize = 8192;  // bytes of the texts the page hands over

namespace {

constexpr const char* kStartDirectory = "/kviro";  // the folder kept in the browser

static_assert(sizeof(ConsoleCell) == 3, "the page reads the cells as 3 bytes each");
static_assert(sizeof(ColourValue) == 3, "the page reads the palette as 3 bytes a colour");
static_assert(sizeof(GlyphPattern) == 32, "the page reads a glyph as 16 rows of 16 bits");

bool Running = false;  // a workbench started by kviro_start has not ended yet

// The page may draw before the first start: the console holds the font from the beginning.
[[maybe_unused]] const bool FontLoaded = [] {
  ConsoleSetOriginalFont(kCp865Font);
  ConsoleReset();
  return true;
}();

// A commit counts once the page has kept the new bytes.
IoResult StoreCommit(const std::string& targetPath, const std::string& newBytesPath) {
  return kviro_store_commit(targetPath.c_str(), newBytesPath.c_str()) != 0 ? IoResult::Ok
                                                                           : IoResult::WriteFault;
}

// After a listing: the folder has a longer file; a finished listing is offered to the user.
void ListingWritten(const std::string& systemPath, bool finished) {
  kviro_tell_files_changed();
  if (finished) kviro_tell_printed(systemPath.c_str());
}

// Makes the start directory current, making it first when the page has not.
void EnterStartDirectory() {
  mkdir(kStartDirectory, 0777);
  if (chdir(kStartDirectory) != 0) chdir("/");
}

}  // namespace

}  // namespace kviro

extern "C" {

// The cells of the virtual console: 80x25 of (code page 865 byte, foreground, background).
EMSCRIPTEN_KEEPALIVE uint8_t* kviro_cells() {
  return &kviro::Console.cells[0][0].ch;
}

// The character generator: 256 glyphs of 16 rows, a row's pixels in the high-order bits.
EMSCRIPTEN_KEEPALIVE uint16_t* kviro_glyphs() {
  return kviro::Console.glyphs[0].data();
}

// The cursor's column and row (1-based) and whether it is shown.
EMSCRIPTEN_KEEPALIVE int kviro_cursor_x() {
  return std::clamp(kviro::Console.cursorX, 1, kviro::kScreenColumns);
}
EMSCRIPTEN_KEEPALIVE int kviro_cursor_y() {
  return std::clamp(kviro::Console.cursorY, 1, kviro::kScreenRows);
}
EMSCRIPTEN_KEEPALIVE int kviro_cursor_visible() {
  return kviro::Console.cursorVisible ? 1 : 0;
}

// How often the bell has sounded.
EMSCRIPTEN_KEEPALIVE uint32_t kviro_bells() {
  return static_cast<uint32_t>(kviro::Console.bellCount);
}

// Grows with every change of what the page shows.
EMSCRIPTEN_KEEPALIVE uint32_t kviro_revision() {
  return kviro::WebScreenRevision();
}

// The red, green and blue of the 16 console colours.
EMSCRIPTEN_KEEPALIVE const uint8_t* kviro_palette() {
  return &kviro::kConsoleColourValues[0].red;
}

// 1 when the screen is monochrome.
EMSCRIPTEN_KEEPALIVE int kviro_mono() {
  const kviro::DisplayKind kind = kviro::QueryDisplayKind();
  return kind == 0 || kind == 2 ? 0 : 1;
}

// Queues a key byte from the page.
EMSCRIPTEN_KEEPALIVE void kviro_key(int byte) {
  if (byte < 0 || byte > 255) return;
  const uint8_t key = static_cast<uint8_t>(byte);
  kviro::WebQueueKey(&key, 1);
}

// The bits of a browser key press for kviro_key_for: the modifiers and the event's flags.
enum WebKeyFlags {
  kWebShift = 1,
  kWebCtrl = 2,
  kWebAlt = 4,
  kWebMeta = 8,
  kWebAltGraph = 16,
  kWebComposing = 32,
};

// A key's decision as one number for the page: -1 for a key that stays the browser's, else the
// first byte, the second byte << 8, the count << 16, and 1 << 20 for a key that goes to the
// workbench wherever the focus is on the page.
constexpr int kWebAnywhere = 1 << 20;

// What a browser key press (KeyboardEvent code and key, UTF-8, and the flags above) gives.
EMSCRIPTEN_KEEPALIVE int kviro_key_for(const char* code, const char* key, int flags) {
  kviro::WebKeyPress press;
  press.code = code != nullptr ? code : "";
  press.key = key != nullptr ? key : "";
  press.held = {(flags & kWebShift) != 0, (flags & kWebCtrl) != 0, (flags & kWebAlt) != 0};
  press.meta = (flags & kWebMeta) != 0;
  press.altGraph = (flags & kWebAltGraph) != 0;
  press.composing = (flags & kWebComposing) != 0;
  const kviro::KeyBytes bytes = kviro::DosKeyForWebKey(press);
  if (bytes.count == 0) return -1;
  return bytes.bytes[0] | bytes.bytes[1] << 8 | bytes.count << 16 |
         (kviro::WebKeyActsAnywhere(press) ? kWebAnywhere : 0);
}

// Queues the key of a decision of kviro_key_for, both bytes of an extended key together.
EMSCRIPTEN_KEEPALIVE void kviro_queue_key(int decision) {
  if (decision < 0) return;
  const uint8_t bytes[2] = {static_cast<uint8_t>(decision & 0xFF),
                            static_cast<uint8_t>(decision >> 8 & 0xFF)};
  kviro::WebQueueKey(bytes, std::min(2u, static_cast<unsigned>(decision >> 16 & 3)));
}

// Types a pasted text (UTF-8, length bytes) as keys; 0 when it was too long and only its start
// was typed.
EMSCRIPTEN_KEEPALIVE int kviro_paste(const char* text, int length) {
  if (text == nullptr || length <= 0) return 1;
  const std::string_view pasted(text, static_cast<size_t>(length));
  return kviro::WebQueuePaste(kviro::DosKeysForText(pasted)) ? 1 : 0;
}

// A click on a cell of the screen (1-based column and row): on an item of the menu bar while the
// menu loop waits for a key with none queued, the item's key is queued and 1 returned; else 0.
EMSCRIPTEN_KEEPALIVE int kviro_click(int column, int row) {
  if (!kviro::WebWaitingForKey()) return 0;
  const int key = kviro::MenuKeyAt(column, row);
  if (key < 0) return 0;
  const uint8_t byte = static_cast<uint8_t>(key);
  kviro::WebQueueKey(&byte, 1);
  return 1;
}

// 1 while the workbench waits for a key and none is queued.
EMSCRIPTEN_KEEPALIVE int kviro_waiting() {
  return kviro::WebWaitingForKey() ? 1 : 0;
}

// The Unicode character the screen shows for a code page 865 byte.
EMSCRIPTEN_KEEPALIVE int kviro_unicode(int byte) {
  return static_cast<int>(kviro::Cp865ToUnicode(static_cast<uint8_t>(byte & 0xFF)));
}

// Where the page puts texts (UTF-8, each ended by a zero byte) for the calls that read them:
// a call with a string argument must not need the stack of a workbench waiting for a key.
EMSCRIPTEN_KEEPALIVE char* kviro_text_buffer() {
  static char buffer[kviro::kPageTextBufferSize];
  return buffer;
}

// The size of that buffer in bytes.
EMSCRIPTEN_KEEPALIVE int kviro_text_buffer_size() {
  return kviro::kPageTextBufferSize;
}

// Why a name (UTF-8) cannot be an uploaded program's name in the folder: an OutsideNameProblem.
EMSCRIPTEN_KEEPALIVE int kviro_name_problem(const char* name) {
  return static_cast<int>(kviro::CheckOutsideName(name != nullptr ? name : ""));
}

// 1 when a Unicode character may stand in an uploaded program's name.
EMSCRIPTEN_KEEPALIVE int kviro_name_character(int ch) {
  return ch >= 0 && kviro::OutsideNameCharacter(static_cast<char32_t>(ch)) ? 1 : 0;
}

// The most characters an uploaded program's name may have.
EMSCRIPTEN_KEEPALIVE int kviro_longest_name() {
  return static_cast<int>(kviro::kLongestOutsideName);
}

// 1 when the workbench takes two names of the folder (UTF-8) for one.
EMSCRIPTEN_KEEPALIVE int kviro_same_name(const char* a, const char* b) {
  return kviro::SameOutsideName(a != nullptr ? a : "", b != nullptr ? b : "") ? 1 : 0;
}

// The file Save would write the current program to, as an absolute path; "" when the program
// has no name.
EMSCRIPTEN_KEEPALIVE const char* kviro_current_file() {
  static std::string path;
  const std::string& name = kviro::CurrentFileName;
  if (name.empty()) return "";
  path = !kviro::CurrentFileSystemName.empty()
             ? kviro::CurrentFileSystemName
             : kviro::ResolvePath(name + kviro::DefaultExtension(name));
  if (!path.starts_with('/')) {
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof directory) == nullptr) return "";
    path = std::string(directory) + (directory[1] == '\0' ? "" : "/") + path;
  }
  return path.c_str();
}

// 1 while a workbench runs with memory or registers other than it last loaded, saved or
// started with: leaving the page then loses work.
EMSCRIPTEN_KEEPALIVE int kviro_work_unsaved() {
  return kviro::Running && kviro::MachineDiffersFromKept() ? 1 : 0;
}

// Sets the pace of Run: 0 as fast as it goes, else instructions a second.
EMSCRIPTEN_KEEPALIVE void kviro_set_speed(int instructionsPerSecond) {
  kviro::SetRunSpeed(static_cast<uint32_t>(std::clamp(instructionsPerSecond, 0, 1000000)));
}

// The program's version.
EMSCRIPTEN_KEEPALIVE const char* kviro_version() {
  return KVIRO_VERSION;
}

// Runs the workbench from its title page to Afslut, as `kviro [--mono] [PROGRAM]` does, in the
// start directory; a program that cannot be loaded is reported and the machine starts empty.
// Returns (and tells the page) the exit code; -1 when a workbench is running already.
EMSCRIPTEN_KEEPALIVE int kviro_start(const char* programPath, int mono) {
  if (kviro::Running) return -1;
  kviro::Running = true;
  // No print spooler on a page: the listing goes to KVIRO.PRN in the folder.
  unsetenv("PATH");
  // The file system starts with every permission masked, which would make saved files unreadable.
  umask(022);
  kviro::EnterStartDirectory();
  kviro::FileCommitHook = kviro::StoreCommit;
  kviro::ListingWrittenHook = kviro::ListingWritten;
  kviro::HostDisplayKind = mono != 0 ? 1 : 0;
  kviro::WebResetTerminal();
  kviro::Terminal = kviro::WebTerminalDevice();

  // The program of the link lies outside the folder; the folder becomes the whole file system
  // once it is loaded.
  kviro::SetFileRoot("");
  std::string path = programPath != nullptr ? programPath : "";
  // "-" names a file here; standard input is no file on a page.
  if (path == "-") path = "./-";
  if (!path.empty()) {
    const kviro::cli::LoadedProgram program = kviro::cli::LoadProgramArgument(path);
    if (program.ok) {
      kviro::SetStartingProgram(program.state, program.currentFileName, program.systemPath);
    } else {
      kviro_tell_problem(kviro::cli::Shown(path + ": " + program.problem).c_str());
    }
  }

  kviro::SetFileRoot(kviro::kStartDirectory);
  const int code = kviro::RunKviro();
  kviro::Running = false;
  kviro_tell_ended(code);
  return code;
}

}  // extern "C"
