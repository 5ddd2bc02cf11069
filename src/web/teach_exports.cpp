// The page's teaching tools beside the screen: plain exports (never asyncified: none of them
// waits for a key), called from JavaScript between the workbench's key waits. Call them as
// Module._kviro_NAME(...), not through ccall: while the workbench waits for a key, ccall hands
// back a Promise. Texts go both ways as UTF-8 with a closing 0: one in is written into memory
// from kviro_alloc (new TextEncoder().encode(text) into HEAPU8, then a 0) and given back to
// kviro_free after the call; one out is read with UTF8ToString and stays valid until the next
// call of the same export. A text handed in in a block of kviro_alloc is read to the 0 that
// closes the block, so that a zero byte inside it is one of its characters, as `kviro asm`
// reads it from a file.
//
//   char* kviro_alloc(int bytes) / void kviro_free(char* p)
//     Memory for a text the page hands in (bytes: its UTF-8 length + 1); nullptr when full.
//   const char* kviro_assemble(const char* name, const char* source)
//     Assembles a source as `kviro asm NAME` does and returns JSON:
//       {"ok": bool,                       no errors (warnings do not count)
//        "errors":   [PROBLEM...],         in source order; ok is false when there are any
//        "warnings": [PROBLEM...],         only for a source without errors
//        "summary": "kviro asm: 2 fejl; intet skrevet"}   (the closing line; "" for none)
//     PROBLEM: {"line": N, "column": N, "message": "...", "text": "NAME:line:column: ..."};
//     line 0 (column 0) is the source as a whole; a column counts characters (code points, a
//     tab one) from 1; "text" is the line `kviro asm` writes, "message" its message as shown
//     there (a character that cannot be seen as \x00 or <U+00A0>).
//   const char* kviro_load_source(const char* name, const char* source)
//     Assembles as kviro_assemble does and, for a source without errors, puts the program into
//     the workbench's memory and registers (the program then has no file name). JSON as
//     kviro_assemble's with two more members: "loaded": bool and "reason": "..." (Danish, for
//     the page to show; "" when loaded). Refused unless the workbench waits in its main menu.
//     The screen shows the program at once: the page paints (kviro_revision has grown).
//   const char* kviro_disassemble(const char* name)
//     `kviro dis` of the memory and registers, titled "kviro dis NAME" ("kviro dis" for "").
//   int kviro_at_main_menu()
//     1 while the workbench waits for a key in its main menu (kviro_load_source would load).
//   const char* kviro_step_line()
//     What the last Steprun step did, in words with its values ("HENT 50: A = celle 50 = 17");
//     after Backspace undid a step, "fortrudt: " and that step's line; "" when the last run
//     was a Run or took no step. Ask after each key wait of Steprun.
//   const char* kviro_trace()
//     The trace of the last Run or Steprun as `kviro run --trace` writes it (for a run that
//     ended by itself: the same bytes as `kviro run PROGRAM --input READ --trace FILE`), with
//     the labels of the source when the program came from kviro_load_source and was not
//     replaced since; at most the first 100000 steps. "" before the first run.
//   void kviro_set_history(int on) / int kviro_history()
//     Step back in Steprun (Backspace undoes the last instruction), off at start; the page's
//     checkbox. A change holds from the next Steprun on.
#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/grading.h"
#include "cli/program_load.h"
#include "cli/recorded_trace.h"
#include "cli/run_trace.h"
#include "cli/subcommands.h"
#include "core/assembler.h"
#include "core/machine_state.h"
#include "core/recorded_run.h"
#include "core/step_text.h"
#include "core/texts.h"
#include "workbench/machine/run_engine.h"
#include "workbench/shell/menu_loop.h"
#include "workbench/shell/outside_program.h"

namespace kviro {

namespace {

// What the page's last loaded source knows of the program: its labels, while the program it
// loaded is still the one in memory.
struct LoadedSource {
  cli::TraceLabels labels;
  uint32_t replacements = 0;  // ProgramReplacements just after the load
  bool given = false;
};
LoadedSource Source;

// The sizes of the blocks kviro_alloc handed out and kviro_free has not taken back.
std::unordered_map<const char*, size_t> GivenBlocks;

// A text handed in: the whole block it was written into, when that is one of kviro_alloc's and
// ends in its closing 0; otherwise up to its first 0 ("" for none).
std::string_view GivenText(const char* text) {
  if (text == nullptr) return {};
  const auto block = GivenBlocks.find(text);
  if (block != GivenBlocks.end() && block->second > 0 && text[block->second - 1] == '\0') {
    return std::string_view(text, block->second - 1);
  }
  return text;
}

// One error or warning as JSON, with the line `kviro asm` writes for it.
std::string ProblemJson(std::string_view name, const SourceError& e) {
  return "{\"line\":" + std::to_string(e.line) + ",\"column\":" + std::to_string(e.column) +
         ",\"message\":" + cli::JsonString(cli::Shown(e.message)) +
         ",\"text\":" + cli::JsonString(cli::Shown(ErrorLine(name, e))) + "}";
}

// A list of errors or warnings as a JSON array.
std::string ProblemsJson(std::string_view name, const std::vector<SourceError>& problems) {
  std::string out = "[";
  for (size_t i = 0; i < problems.size(); ++i) {
    if (i > 0) out += ",";
    out += ProblemJson(name, problems[i]);
  }
  return out + "]";
}

// A source assembled, or refused unread when larger than `kviro asm` reads.
struct SourceAssembly {
  Assembly assembly;
  bool tooLarge = false;
};

// Assembles a source unless it is too large.
SourceAssembly AssembleText(std::string_view source) {
  SourceAssembly result;
  if (source.size() > cli::kLargestSourceBytes) {
    result.tooLarge = true;
    result.assembly.errors.push_back({0, 0, cli::TooLargeProblem(cli::kLargestSourceBytes)});
    return result;
  }
  result.assembly = Assemble(source);
  return result;
}

// The members of an assembly's JSON object, without its braces; the summary is the closing
// line `kviro asm` writes after the errors (none for a source refused unread).
std::string AssemblyMembers(std::string_view name, const SourceAssembly& source) {
  const Assembly& assembly = source.assembly;
  const std::string summary = assembly.errors.empty() || source.tooLarge
                                  ? std::string()
                                  : cli::AsmErrorsLine(assembly.errors.size());
  return std::string("\"ok\":") + (assembly.errors.empty() ? "true" : "false") +
         ",\"errors\":" + ProblemsJson(name, assembly.errors) +
         ",\"warnings\":" + ProblemsJson(name, assembly.warnings) +
         ",\"summary\":" + cli::JsonString(summary);
}

}  // namespace

// The labels of the source a run's program came from; nullptr when it came from none.
const cli::TraceLabels* SourceLabelsOf(const RecordedRun& run) {
  if (!Source.given || Source.replacements != run.program) return nullptr;
  return &Source.labels;
}

}  // namespace kviro

extern "C" {

EMSCRIPTEN_KEEPALIVE char* kviro_alloc(int bytes) {
  if (bytes <= 0) return nullptr;
  char* block = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
  if (block != nullptr) kviro::GivenBlocks[block] = static_cast<size_t>(bytes);
  return block;
}

EMSCRIPTEN_KEEPALIVE void kviro_free(char* p) {
  kviro::GivenBlocks.erase(p);
  std::free(p);
}

EMSCRIPTEN_KEEPALIVE const char* kviro_assemble(const char* name, const char* source) {
  static std::string json;
  const kviro::SourceAssembly assembled = kviro::AssembleText(kviro::GivenText(source));
  json = "{" + kviro::AssemblyMembers(kviro::GivenText(name), assembled) + "}";
  return json.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* kviro_load_source(const char* name, const char* source) {
  static std::string json;
  const std::string shown(kviro::GivenText(name));
  const kviro::SourceAssembly assembled = kviro::AssembleText(kviro::GivenText(source));
  const kviro::Assembly& assembly = assembled.assembly;
  std::string reason;
  if (!assembly.errors.empty()) {
    reason = assembly.errors.size() == 1
                 ? kviro::Tr("1 fejl i kilden; intet lagt i lageret")
                 : kviro::Fill(kviro::Tr("%1 fejl i kilden; intet lagt i lageret"),
                               {std::to_string(assembly.errors.size())});
  } else if (kviro::PlaceProgram(assembly.state) != kviro::PlaceResult::Ok) {
    reason = kviro::Tr("Kan kun lægges i lageret, når KVIRO venter i hovedmenuen");
  } else {
    kviro::Source = {kviro::cli::LabelsOf(assembly), kviro::ProgramReplacements, true};
  }
  json = "{" + kviro::AssemblyMembers(shown, assembled) +
         ",\"loaded\":" + (reason.empty() ? "true" : "false") +
         ",\"reason\":" + kviro::cli::JsonString(reason) + "}";
  return json.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* kviro_disassemble(const char* name) {
  static std::string text;
  const std::string given(kviro::GivenText(name));
  text = kviro::Disassemble(kviro::Machine,
                            kviro::cli::Shown(given.empty() ? "kviro dis" : "kviro dis " + given));
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int kviro_at_main_menu() {
  return kviro::WaitingInMainMenu() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* kviro_step_line() {
  static std::string line;
  const kviro::SteprunStep& step = kviro::LastSteprunStep();
  if (!step.valid) {
    line.clear();
    return line.c_str();
  }
  line = kviro::DescribeStep(step.before, step.after, step.outcome);
  if (step.undone) line = kviro::Fill(kviro::Tr("fortrudt: %1"), {line});
  return line.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* kviro_trace() {
  static std::string text;
  const kviro::RecordedRun& run = kviro::LastRecordedRun();
  const kviro::cli::TraceLabels* labels = kviro::SourceLabelsOf(run);
  text = kviro::cli::RecordedRunTrace(run, labels != nullptr ? *labels : kviro::cli::TraceLabels{});
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE void kviro_set_history(int on) {
  kviro::SetStepHistory(on != 0);
}

EMSCRIPTEN_KEEPALIVE int kviro_history() {
  return kviro::StepHistoryOn() ? 1 : 0;
}

}  // extern "C"
