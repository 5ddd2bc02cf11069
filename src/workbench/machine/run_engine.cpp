#include "workbench/machine/run_engine.h"

#include <cstdint>

#include "core/machine_state.h"
#include "core/output_log.h"
#include "core/step_history.h"
#include "core/texts.h"
#include "platform/cp865.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "workbench/machine/program_io.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

namespace {

constexpr char kMarker = '>';     // stands in P's cell in place of the colon
constexpr char kSeparator = ':';  // a cell's usual separator
constexpr int kNoMarker = -1;     // no cell: the marker has not been drawn

// The terminal gets a chance to render and poll after this many instructions of a run.
constexpr uint32_t kInstructionsPerTick = 1024;
constexpr uint64_t kFrameUs = 16'000;      // a paced run that is behind shows a frame this often
constexpr uint64_t kLagLimitUs = 250'000;  // a paced run this far behind starts its pace anew

uint32_t Speed = kFastestRun;
bool HistoryOn = false;  // Backspace in Steprun undoes the last instruction
SteprunStep LastStep;    // the last step of the last Steprun
RecordedRun LastRun;     // the last Run or Steprun

// Notes a step of the run that has ended in an outcome.
void NoteSteps(uint64_t executed, StepOutcome outcome) {
  LastRun.steps += executed;
  switch (outcome) {
    case StepOutcome::Continue:
      break;
    case StepOutcome::Stopped:
      LastRun.end = RecordedEnd::Stopped;
      break;
    case StepOutcome::DivisionByZero:
      LastRun.end = RecordedEnd::DivisionByZero;
      break;
    case StepOutcome::Aborted:
      LastRun.end = RecordedEnd::InputAborted;
      break;
  }
}

const char* const kStatusStepStart =
    N_("MELLEMRUM: start maskinkodeprogram                      ESC: retur til hovedmenu");
const char* const kStatusStepNext =
    N_("MELLEMRUM: udfør næste ordre                         ESC: stop maskinkodeprogram");
const char* const kStatusRunning =
    N_("MELLEMRUM: pause                                     ESC: stop maskinkodeprogram");
const char* const kStatusPaused =
    N_("MELLEMRUM: genoptag run                              ESC: stop maskinkodeprogram");

// What the instructions changed since the screen was last brought up to date. The hooks only
// mark; FlushRunView draws each changed item once, so a fast run redraws by frames.
struct RunView {
  bool programCounterChanged = false;
  bool accumulatorChanged = false;
  uint64_t changedCells[2] = {0, 0};         // one bit per cell 0..99
  int16_t writtenValues[kMemoryCells] = {};  // what each marked cell held when it was written
  bool markerMoved = false;                  // an instruction ran since the marker was last drawn
  int markerTarget = kNoMarker;              // P after the last instruction
  int markerPosition = kNoMarker;            // where the marker was last placed
};

// A cell's bit in its word of RunView::changedCells.
uint64_t CellBit(int cell) {
  return uint64_t{1} << (cell & 63);
}

// Brings the screen up to date with the marked changes: P box, A box, the written cells, then
// the marker (cleared at its old place, drawn at P).
void FlushRunView(RunView& view) {
  if (view.programCounterChanged) {
    view.programCounterChanged = false;
    DrawProgramCounterBox();
  }
  if (view.accumulatorChanged) {
    view.accumulatorChanged = false;
    DrawAccumulatorBox();
  }
  for (int word = 0; word < 2; ++word) {
    uint64_t bits = view.changedCells[word];
    view.changedCells[word] = 0;
    while (bits != 0) {
      const int bit = __builtin_ctzll(bits);
      bits &= bits - 1;
      RedrawItem(word * 64 + bit);
    }
  }
  if (view.markerMoved) {
    view.markerMoved = false;
    WriteCellSeparator(view.markerPosition, kSeparator);
    WriteCellSeparator(view.markerTarget, kMarker);
    view.markerPosition = view.markerTarget;
  }
}

// The hooks of a run: they mark what changed for FlushRunView; input and output lines are
// written at once.
struct RunHooks {
  RunView& view;

  void ProgramCounterChanged(MachineState&) { view.programCounterChanged = true; }
  void AccumulatorChanged(MachineState&) { view.accumulatorChanged = true; }
  void CellChanged(MachineState& state, int cell) {
    view.changedCells[cell >> 6] |= CellBit(cell);
    view.writtenValues[cell] = state.memory[cell];
  }
  // Brings the screen up to date, then lets the user type the number for IND.
  bool ReadInput(MachineState& state, int cell) {
    // IND has cleared its cell before asking, and that is drawn only after the input. A write
    // of the cell earlier in this frame must show what it wrote, not the cleared 0.
    uint64_t& word = view.changedCells[cell >> 6];
    if (word & CellBit(cell)) {
      word &= ~CellBit(cell);
      DrawCellValue(cell, view.writtenValues[cell]);
    }
    // The marker stands where the instruction before IND left P: on IND's own cell, once an
    // instruction has run before it (a batch marks it only at its end).
    if (view.markerTarget != kNoMarker) {
      view.markerTarget = (state.P + kMemoryCells - 1) % kMemoryCells;
      view.markerMoved = true;
    }
    FlushRunView(view);
    const bool stored = ReadInputValue(state, cell);
    if (stored) {
      ++LastRun.reads;
      if (LastRun.inputs.size() < kMostRecordedSteps) LastRun.inputs.push_back(state.memory[cell]);
    }
    return stored;
  }
  void WriteOutput(MachineState&, int16_t value) { WriteOutputValue(value); }
  void DivisionByZero(MachineState&) { WriteOutputValue(kDivisionByZeroValue); }
};

// Reads one key at a wait of the run; F1 toggles the help panel and the scroll keys scroll.
Key ReadRunKey() {
  return ReadCommandKey(kAllWorkbenchKeys);
}

// Waits for SPACE or ESC; returns true for SPACE.
bool WaitForSpaceOrEsc() {
  for (;;) {
    const Key key = ReadRunKey();
    if (IsPlainKey(key, kKeySpace)) return true;
    if (IsPlainKey(key, kKeyEsc)) return false;
  }
}

// Writes a message at column 1 of row 3 followed by its key prompt in reversed Normal colours.
void ShowRunMessage(const char* message, const char* prompt) {
  SetColours(CurrentPalette.Normal);
  WriteAt(1, 3, Cp(message));
  SetColours(CurrentPalette.Normal.bg, CurrentPalette.Normal.fg);
  WriteText(Cp(prompt));
}

// The end of a program that stopped by itself or was aborted in IND: message, then ESC. With
// `undoable` Backspace takes the message away again instead; true for that.
bool ShowEndMessageAndWait(const char* title, bool aborted, bool undoable = false) {
  ClearMenuBar();
  ShowTitle(Cp(title));
  ClearStatus();
  ShowRunMessage(
      aborted ? Tr("Maskinkodeprogram afbrudt - ") : Tr("Maskinkodeprogram afsluttet - "),
      Tr("Tryk på ESC"));
  RestoreColours();
  for (;;) {
    const Key key = ReadRunKey();
    if (IsPlainKey(key, kKeyEsc)) return false;
    if (undoable && IsPlainKey(key, kKeyBackspace)) break;
  }
  ClearMenuBar();
  ShowTitle(Cp(title));
  return true;
}

// The message after ESC during Run; any key ends the wait.
void ShowStoppedMessageAndWait() {
  ClearStatus();
  ShowRunMessage(Tr("Maskinkodeprogram afbrudt - "), Tr("Tryk på en tast"));
  ReadRunKey();
  RestoreColours();
}

// Pauses a run; returns true when the user resumes it with SPACE, false for ESC.
bool PauseRun() {
  ClearMenuBar();
  ShowTitle(Cp(Tr("RUN - PAUSE")));
  ShowStatus(Cp(Tr(kStatusPaused)));
  if (!WaitForSpaceOrEsc()) return false;
  ShowTitle(Cp(Tr("RUN")));
  ShowStatus(Cp(Tr(kStatusRunning)));
  return true;
}

// Undoes the last step of Steprun and shows the machine and the output lines as they were;
// false when there is no step to undo.
bool UndoStep(RunView& view, StepHistory& history) {
  const MachineState after = Machine;
  const UndoneStep undone = history.Undo(Machine, ProgramOutput);
  if (!undone.undone) return false;
  LastStep = {Machine, after, undone.outcome, true, true};
  --LastRun.steps;
  if (undone.read) {
    --LastRun.reads;
    if (LastRun.inputs.size() > LastRun.reads) LastRun.inputs.pop_back();
  }
  LastRun.end = RecordedEnd::Running;
  DrawAccumulatorBox();
  DrawProgramCounterBox();
  if (undone.cell >= 0) RedrawItem(undone.cell);
  if (undone.output) DrawOutputPanel();
  view.markerTarget = Machine.P;
  view.markerMoved = true;
  FlushRunView(view);
  // With every step undone, Steprun waits as it did before the first.
  ShowStatus(Cp(Tr(LastRun.steps == 0 ? kStatusStepStart : kStatusStepNext)));
  return true;
}

// Runs the cycles of Steprun: one instruction per SPACE, until the program ends or ESC; with
// step history, Backspace undoes the last instruction, the end of the program too.
void StepCycles(RunView& view, RunHooks& hooks) {
  const bool historyOn = HistoryOn;  // a change of the option holds from the next Steprun
  StepHistory history;
  for (;;) {
    const MachineState before = Machine;
    const OutputLog outputBefore = historyOn ? ProgramOutput : OutputLog{};
    const StepOutcome outcome = ExecuteStep(Machine, hooks);
    NoteSteps(1, outcome);
    LastStep = {before, Machine, outcome, false, true};
    if (historyOn) history.Record(before, outputBefore, Machine, ProgramOutput, outcome);
    view.markerTarget = Machine.P;
    view.markerMoved = true;
    FlushRunView(view);
    if (outcome != StepOutcome::Continue) {
      if (!ShowEndMessageAndWait(Tr("STEPRUN"), outcome == StepOutcome::Aborted, historyOn)) return;
      UndoStep(view, history);
    }
    for (;;) {
      const Key key = ReadRunKey();
      if (IsPlainKey(key, kKeySpace)) {
        // The start's prompt, back after every step was undone, gives way as at the start.
        if (LastRun.steps == 0) ShowStatus(Cp(Tr(kStatusStepNext)));
        break;
      }
      if (IsPlainKey(key, kKeyEsc)) return;
      if (historyOn && IsPlainKey(key, kKeyBackspace) && !UndoStep(view, history)) Beep();
    }
  }
}

// Takes the key that is waiting during a run: SPACE pauses, ESC stops with its message, F1 and
// the scroll keys act at once; false when the run ends.
bool TakeRunKey(RunView& view) {
  FlushRunView(view);
  const Key key = ReadRunKey();
  if (IsPlainKey(key, kKeySpace)) return PauseRun();
  if (IsPlainKey(key, kKeyEsc)) {
    ShowStoppedMessageAndWait();
    return false;
  }
  return true;
}

// Passes the hooks of a run on, for a batch that holds no IND: it never asks for input. A copy
// of the run's hooks, so that the compiler keeps them in registers.
struct NoInputHooks {
  RunHooks hooks;

  void ProgramCounterChanged(MachineState& s) { hooks.ProgramCounterChanged(s); }
  void AccumulatorChanged(MachineState& s) { hooks.AccumulatorChanged(s); }
  void CellChanged(MachineState& s, int cell) { hooks.CellChanged(s, cell); }
  bool ReadInput(MachineState&, int) { return false; }  // never called: the batch stops at IND
  void WriteOutput(MachineState& s, int16_t value) { hooks.WriteOutput(s, value); }
  void DivisionByZero(MachineState& s) { hooks.DivisionByZero(s); }
};

// Executes up to budget instructions of Run, stopping before an IND; none waits for a key, so
// the web build leaves this loop out of the machinery that lets a key wait hand the thread to
// the page (its name is in src/web/CMakeLists.txt) and it runs at full speed there. Out of
// line and called from both kinds of Run, so that no optimizer folds it into a caller.
[[gnu::noinline]] BatchResult ExecuteStepsBeforeInput(RunHooks& hooks, uint32_t budget) {
  NoInputHooks noInput{hooks};
  // A copy whose A and P the compiler keeps in registers: nothing the hooks do reads Machine.
  MachineState state = Machine;
  uint32_t executed = 0;
  StepOutcome outcome = StepOutcome::Continue;
  while (executed < budget &&
         DecodeInstruction(state.memory[state.P]).opcode != static_cast<int>(Opcode::Ind)) {
    ++executed;
    outcome = ExecuteStep(state, noInput);
    if (outcome != StepOutcome::Continue) break;
  }
  Machine = state;
  return BatchResult{outcome, executed};
}

// Executes a batch of Run (at least one instruction): those up to the next IND, or that IND
// alone, which may wait for its number.
[[gnu::always_inline]] inline BatchResult ExecuteRunBatch(RunHooks& hooks, uint32_t budget) {
  const BatchResult batch = ExecuteStepsBeforeInput(hooks, budget);
  return batch.executed > 0 ? batch : ExecuteSteps(Machine, hooks, 1);
}

// Runs the cycles of Run: back to back, the keyboard tested after every instruction. The
// instructions whose test the keyboard answers in advance run as one batch.
void RunCycles(RunView& view, RunHooks& hooks) {
  uint32_t untilTick = kInstructionsPerTick;
  bool first = true;  // the first batch is one instruction, so that later ones have a marker
  for (;;) {
    const uint32_t budget = first ? 1 : TakeQuietPolls(untilTick - 1) + 1;
    first = false;
    const BatchResult batch = ExecuteRunBatch(hooks, budget);
    NoteSteps(batch.executed, batch.outcome);
    view.markerTarget = Machine.P;
    view.markerMoved = true;
    if (batch.outcome != StepOutcome::Continue) {
      FlushRunView(view);
      ShowEndMessageAndWait(Tr("RUN"), batch.outcome == StepOutcome::Aborted);
      return;
    }
    untilTick -= batch.executed;
    if (untilTick == 0) {
      untilTick = kInstructionsPerTick;
      if (TerminalTickMayShow()) FlushRunView(view);
      TerminalTick();
    }
    if (!KeyPressed()) continue;
    if (!TakeRunKey(view)) return;
  }
}

// Runs the cycles of a paced Run: each instruction is shown and then waits for its time, the
// keyboard watched while it waits. A pace faster than the screen is drawn shows a frame for
// the instructions of each frame's time, so frames stay bounded whatever the pace.
void PacedRunCycles(RunView& view, RunHooks& hooks, uint32_t speed) {
  uint64_t start = TerminalMicroseconds();
  uint64_t steps = 0;  // since start
  uint64_t lastFrame = start;
  for (;;) {
    const StepOutcome outcome = ExecuteRunBatch(hooks, 1).outcome;
    NoteSteps(1, outcome);
    ++steps;
    view.markerTarget = Machine.P;
    view.markerMoved = true;
    if (outcome != StepOutcome::Continue) {
      FlushRunView(view);
      ShowEndMessageAndWait(Tr("RUN"), outcome == StepOutcome::Aborted);
      return;
    }
    const uint64_t due = start + steps * 1'000'000 / speed;
    const uint64_t now = TerminalMicroseconds();
    bool keyWaiting;
    if (now < due && (due - now >= kFrameUs || now - lastFrame >= kFrameUs)) {
      FlushRunView(view);
      keyWaiting = WaitForKeyOrTime(due - now);
      lastFrame = TerminalMicroseconds();  // what the wait showed holds until then
    } else if (now < due) {
      // Ahead by less than a frame, shown a moment ago: the next instructions join this frame.
      keyWaiting = KeyPressed();
    } else {
      // Behind: an input that kept the run waiting, or a pace above what the screen shows.
      if (now - due > kLagLimitUs) {
        start = now;
        steps = 0;
      }
      if (now - lastFrame >= kFrameUs) {
        FlushRunView(view);
        TerminalTick();
        lastFrame = now;
      }
      keyWaiting = KeyPressed();
    }
    if (!keyWaiting) continue;
    if (!TakeRunKey(view)) return;
    // The pace goes on from the key, not from before it.
    start = TerminalMicroseconds();
    steps = 0;
  }
}

}  // namespace

void SetRunSpeed(uint32_t instructionsPerSecond) {
  Speed = instructionsPerSecond > kMostRunSpeed ? kMostRunSpeed : instructionsPerSecond;
}

uint32_t RunSpeed() {
  return Speed;
}

void SetStepHistory(bool on) {
  HistoryOn = on;
}

bool StepHistoryOn() {
  return HistoryOn;
}

const SteprunStep& LastSteprunStep() {
  return LastStep;
}

const RecordedRun& LastRecordedRun() {
  return LastRun;
}

void RunProgram(RunMode mode) {
  const bool steprun = mode == RunMode::Steprun;
  RunView view;
  LastRun = RecordedRun{};
  LastRun.start = Machine;
  LastRun.recorded = true;
  LastRun.program = ProgramReplacements;
  LastRun.end = RecordedEnd::Running;
  LastStep = SteprunStep{};
  ClearMenuBar();
  ShowTitle(Cp(steprun ? Tr("STEPRUN") : Tr("RUN")));

  bool started = true;
  if (steprun) {
    ShowStatus(Cp(Tr(kStatusStepStart)));
    WriteCellSeparator(Machine.P, kMarker);
    view.markerPosition = Machine.P;
    started = WaitForSpaceOrEsc();
    if (started) ShowStatus(Cp(Tr(kStatusStepNext)));
  } else {
    ShowStatus(Cp(Tr(kStatusRunning)));
  }

  if (started) {
    SetAndRememberColours(CurrentPalette.WorkArea);
    RunHooks hooks{view};
    if (steprun) {
      StepCycles(view, hooks);
    } else if (Speed != kFastestRun) {
      PacedRunCycles(view, hooks, Speed);
    } else {
      RunCycles(view, hooks);
    }
    FlushRunView(view);
  }

  if (LastRun.end == RecordedEnd::Running) LastRun.end = RecordedEnd::ByUser;
  ClearStatus();
  WriteCellSeparator(view.markerPosition, kSeparator);
  SetAndRememberColours(CurrentPalette.Normal);
}

}  // namespace kviro
