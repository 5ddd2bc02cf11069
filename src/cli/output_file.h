// The files the subcommands write their outputs to (a trace, a saved state, a program file, a
// report), by one rule: a name for the file standard output writes (/dev/stdout, or the file it
// was sent to) is written through standard output, and standard error's through standard error,
// since replacing that file would lose what it gets; a device, a pipe or another file that is
// not plain is opened and written as it is (it has no old bytes to keep); a plain file or a new
// name is written the safe way: a temporary file, which a signal never leaves behind, renamed
// over the old file only once it is whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kviro::cli {

// How an output file is written.
enum class OutputWay {
  WithOutput,     // through standard output, in order with what it writes
  StandardError,  // through standard error
  Stream,         // opened and written as it goes
  Safe,           // a temporary file renamed over the old one when whole
};

// The way an output named by a system path is written, and whether a file is there.
struct OutputTarget {
  OutputWay way = OutputWay::Safe;
  bool existed = false;
};

// The way of an output by the rule above.
OutputTarget OutputTargetOf(const std::string& systemPath);

// Starts the safe write of an output: the signal handlers know its temporary file before it is
// made, so that no signal leaves it behind.
IoResult CreateSafeOutput(const std::string& systemPath, TextFile& file);

// Finishes a safe write (CommitTextFile), and the signals forget its temporary file.
IoResult CommitSafeOutput(TextFile& file);

enum class OutputResult { Ok, CannotCreate, WriteFailed };

// What became of writing a whole text to an output.
struct WrittenOutput {
  OutputResult result = OutputResult::Ok;
  bool safe = false;       // written the safe way: on failure the old file is as it was
  bool replacing = false;  // a file of that name was there
};

// Writes a whole text to an output by its way.
WrittenOutput WriteOutputFile(const std::string& systemPath, std::string_view bytes);

}  // namespace kviro::cli
