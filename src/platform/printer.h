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
// directory as an absolute path.
std::string PrinterDefaultTarget();

// Whether an lp command is on PATH.
bool PrinterSpoolerAvailable();

// Makes the channel ready: takes the default target if none is chosen and opens a chosen path
// target once; it is never closed, and when it cannot be opened every write fails. The default
// file is opened (created) by the first write that finds it not yet open.
void PrinterOpen();

// Writes text[written..] to the printer and advances written past what was taken; true when all
// of it was taken. A command target's job is started by its first write.
bool PrinterWrite(std::string_view text, std::size_t& written);

// Ends the current print job: for a command target closes its input and waits for it; true
// when the command ended successfully (always true for a path target or when no job ran).
bool PrinterEndJob();

// Sets what is called again and again while the printer keeps the program waiting: a device or
// pipe that takes nothing more for now, or a print command finishing its job (nullptr: none).
void PrinterSetWaitHook(void (*hook)());

// Whether a failed job starts again from its beginning (a command) rather than retrying the
// failed piece (a path).
bool PrinterRepeatsJobs();

}  // namespace kviro
