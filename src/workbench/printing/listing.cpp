#include "workbench/printing/listing.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "core/listing_lines.h"
#include "core/machine_state.h"
#include "core/texts.h"
#include "platform/cp865.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "workbench/files/current_file.h"
#include "workbench/host/host_services.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// What became of one write, of one piece of the listing, or of one whole try of the job.
enum class PrintOutcome { Done, Aborted, RepeatJob };

// What the printer check found: the write was taken, or the user's answer to the question.
enum class PrinterCheck { Written, Retry, Abort };

// After a write: when it failed, shows the printer question and reads the answer (A gives up,
// any other key retries).
PrinterCheck CheckPrinter(bool written) {
  if (written) return PrinterCheck::Written;
  ShowMessageBox("", Cp(Tr("Printer ikke klar")), Cp(Tr("G)entag  eller  A)fbryd")), "", true);
  const Key key = ReadWholeKey();
  const PrinterCheck answer =
      IsPlainKey(key, 'A') || IsPlainKey(key, 'a') ? PrinterCheck::Abort : PrinterCheck::Retry;
  CloseMessageBox();
  return answer;
}

// Writes one piece, retrying it after each failure until it is taken or the user gives up.
PrintOutcome WritePiece(std::string_view piece) {
  std::size_t written = 0;
  while (true) {
    const PrinterWriteResult result = PrinterWrite(piece, written);
    written = result.written;
    if (result.outcome == PrinterOutcome::Abandoned) return PrintOutcome::Aborted;
    const PrinterCheck check = CheckPrinter(result.outcome == PrinterOutcome::Ok);
    if (check == PrinterCheck::Written) return PrintOutcome::Done;
    if (check == PrinterCheck::Abort) return PrintOutcome::Aborted;
    // A print command that failed takes the whole job again.
    if (PrinterRepeatsJobs()) return PrintOutcome::RepeatJob;
  }
}

// Asks whether the listing is to stop after ESC; true for yes.
bool AskStop() {
  ShowMessageBox("", Cp(Tr("Ønskes printeroutput")), Cp(Tr("stoppet (j/n)?")), "", false);
  bool yes = AskYesNo();
  CloseMessageBox();
  return yes;
}

// Reads a key typed during the listing; true when it was ESC and the user wants to stop.
bool StopRequested() {
  if (!KeyPressed()) return false;
  return IsPlainKey(ReadWholeKey(), kKeyEsc) && AskStop();
}

// Called while the printer keeps the listing waiting: keeps the screen up to date and takes
// every key typed meanwhile, so that none of them acts later; ESC asks whether to stop, and a
// yes gives the job up.
PrinterWait WhilePrinterWaits() {
  TerminalTick();
  while (KeyPressed()) {
    if (StopRequested()) return PrinterWait::Abandon;
  }
  return PrinterWait::Continue;
}

// Writes one line of the listing and its line end: a cell line in the pieces of
// kListingPieceEnds, any other line whole.
PrintOutcome WriteListingLine(std::string_view line, bool cellLine) {
  if (cellLine) {
    size_t start = 0;
    for (size_t end : kListingPieceEnds) {
      const PrintOutcome outcome = WritePiece(line.substr(start, end - start));
      if (outcome != PrintOutcome::Done) return outcome;
      start = end;
    }
  } else if (!line.empty()) {
    const PrintOutcome outcome = WritePiece(line);
    if (outcome != PrintOutcome::Done) return outcome;
  }
  return WritePiece(kLineEnd);
}

// One try of the job: the lines of ListingLines, the first (empty) one testing the printer;
// ESC after a cell line may end the cells early, the closing lines still follow.
PrintOutcome PrintJob() {
  const std::vector<std::string> lines = ListingLines(Machine, CurrentFileName);
  const size_t cellsEnd = kListingFirstCellIndex + kListingRows;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool cellLine = i >= kListingFirstCellIndex && i < cellsEnd;
    // The name is kept in the screen's code page; the printer here reads UTF-8.
    const std::string line = i == kListingHeaderIndex ? Utf8FromCp865(lines[i]) : lines[i];
    const PrintOutcome outcome = WriteListingLine(line, cellLine);
    if (outcome != PrintOutcome::Done) return outcome;
    if (i == 0) WriteAt(1, 3, Cp(Tr("Maskinkode udskrives på printer")));
    if (cellLine && StopRequested()) i = cellsEnd - 1;
  }
  return PrintOutcome::Done;
}

// Tells the hook, if any, that Print has ended with a path as the printer.
void TellListingWritten(bool finished) {
  if (ListingWrittenHook != nullptr && !PrinterChannel.command) {
    ListingWrittenHook(PrinterChannel.path, finished);
  }
}

}  // namespace

void (*ListingWrittenHook)(const std::string& printerPath, bool finished) = nullptr;

void SetPrinterTarget(const std::string& target) {
  PrinterChooseTarget(target);
}

std::string DefaultPrinterDescription() {
  if (PrinterSpoolerAvailable()) return "\"|lp\"";
  return "KVIRO.PRN";
}

void OpenPrinterChannel() {
  PrinterOpen();
  PrinterSetWaitHook(WhilePrinterWaits);
}

void PrintListing() {
  ClearMenuBar();
  ShowTitle(Cp(Tr("PRINT")));
  while (true) {
    PrintOutcome outcome = PrintJob();
    // A job given up, or one that failed and is taken again from its start, ends its print
    // command at once rather than waiting for it.
    if (outcome == PrintOutcome::Aborted) {
      PrinterAbandonJob();
      TellListingWritten(false);
      return;
    }
    if (outcome == PrintOutcome::RepeatJob) {
      PrinterAbandonJob();
      continue;
    }
    const PrinterOutcome ended = PrinterEndJob();
    if (ended == PrinterOutcome::Ok) break;
    if (ended == PrinterOutcome::Abandoned) return;
    // The print command reported a failure: the job is taken again or given up.
    if (CheckPrinter(false) == PrinterCheck::Abort) return;
  }
  TellListingWritten(true);
  HostCall159();
}

}  // namespace kviro
