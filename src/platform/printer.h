// The printer channel: where the printed listing goes. A target is either a path (a printer
// device, a named pipe or a plain file, appended to) that is opened once and kept open, or "|"
// followed by a command line that gets each listing on its standard input as one print job.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kviro {

struct PrinterChannelRecord {
  std::string target;       // as chosen; empty until a target is chosen
  bool chosen = false;      // a target was given (else the default is taken when opening)
  bool byDefault = false;   // the target is the default one, taken at start-up
  bool command = false;     // target is "|command line"
  std::string path;         // path target: the file or device
  std::string commandLine;  // command target: the command line after "|"
  int fd = -1;              // the open device, or the pipe to the running command
  int pid = -1;             // the running command of the current job
};

extern PrinterChannelRecord PrinterChannel;

// Chooses the target ("" brings back the default); closes whatever the previous one had open.
void PrinterChooseTarget(const std::string& target);

// The default target: "|lp" when an lp command is on PATH, else KVIRO.PRN in the current
// directory as an absolute path (relative when the current directory is gone).
std::string PrinterDefaultTarget();

// Whether an lp command is on PATH.
bool PrinterSpoolerAvailable();

// What became of a write or of the end of a job.
enum class PrinterOutcome {
  Ok,
  NotReady,   // the printer reported a failure (or could not be opened, or the command failed)
  Abandoned,  // the wait hook gave up waiting
};

// What the wait hook wants while the printer keeps the program waiting.
enum class PrinterWait { Continue, Abandon };

// Makes the channel ready: takes the default target if none is chosen and opens a chosen path
// target. A path target that is not open (it could not be opened, or it is the default file,
// made by the first listing) is opened again by each write that finds it closed.
void PrinterOpen();

// What a write came to, and how much of the text the printer has taken by then.
struct PrinterWriteResult {
  PrinterOutcome outcome = PrinterOutcome::Ok;
  std::size_t written = 0;  // text[0..written) is taken
};

// Writes text[from..] to the printer (from: what an earlier, failed try already wrote). A
// command target's job is started by its first write.
PrinterWriteResult PrinterWrite(std::string_view text, std::size_t from);

// Ends the current print job: for a command target closes its input and waits for it to end;
// Ok when the command ended successfully (always for a path target or when no job ran). A job
// whose wait is abandoned has its command ended as by PrinterAbandonJob.
PrinterOutcome PrinterEndJob();

// Gives up the current print job: a command still running is ended (by its process id, SIGTERM
// and then SIGKILL) and reaped, so that the next write starts a new one.
void PrinterAbandonJob();

// Sets what is called again and again while the printer keeps the program waiting: a device or
// pipe that takes nothing more for now, or a print command finishing its job (nullptr: none,
// the program then waits without end).
void PrinterSetWaitHook(PrinterWait (*hook)());

// Whether a failed job starts again from its beginning (a command) rather than retrying the
// failed piece (a path).
bool PrinterRepeatsJobs();

}  // namespace kviro
