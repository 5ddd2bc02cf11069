// The files the subcommands read and write, from the built binary: names taken by their own
// bytes, outputs that never replace their inputs, writes beyond the file size limit, and names
// or lines from files that must not act on the terminal.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_helpers.h"
#include "platform/cp865.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

class CliPaths : public CliTest {};

const char* const kSum = "IND 10\nIND 11\nHENT 10\nADD 11\nGEM 12\nUD 12\nSTOP\n";
const char* const kSource = "; the source\nIND 10\nUD 10\nSTOP\n";

// Whether a text is valid UTF-8 throughout.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

TEST_F(CliPaths, AsmNeverReplacesItsSourceUnderAnyName) {
  fs::create_directory(dir_ / "sub");
  Write("sub/s.kvs", kSource);
  fs::create_symlink("s.kvs", dir_ / "sub/link.kvs");
  fs::create_hard_link(dir_ / "sub/s.kvs", dir_ / "sub/hard.kvs");
  const std::string absolute = (dir_ / "sub/s.kvs").string();
  const std::string up = "../" + dir_.filename().string() + "/sub/s.kvs";
  for (const std::string& output :
       {std::string("sub/s.kvs"), std::string("./sub/s.kvs"), std::string("sub//s.kvs"),
        std::string("sub/../sub/s.kvs"), absolute, up, std::string("sub/link.kvs"),
        std::string("sub/hard.kvs"), std::string("SUB/S.KVS")}) {
    const Ran ran = Kviro("asm sub/s.kvs -o '" + output + "'");
    EXPECT_EQ(ran.status, 2) << output << "\n" << ran.err;
    EXPECT_NE(ran.err.find("PROGRAM må ikke være KILDE"), std::string::npos) << ran.err;
    EXPECT_EQ(ReadAll(dir_ / "sub/s.kvs"), kSource) << output;
  }
  // The source given by another spelling, the output by the plain one.
  EXPECT_EQ(Kviro("asm ./sub/../sub/hard.kvs -o sub/s.kvs").status, 2);
  EXPECT_EQ(ReadAll(dir_ / "sub/s.kvs"), kSource);
  // A file of its own is written, of course.
  EXPECT_EQ(Kviro("asm sub/s.kvs -o sub/s.KVR").status, 0);
}

TEST_F(CliPaths, AsmReplacesOnlyTheLastExtension) {
  fs::create_directory(dir_ / "v1.2");
  struct Case {
    std::string source;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"lesson.1.kvs", "lesson.1.KVR"}, {"my.prog.kvs", "my.prog.KVR"},
      {"plain", "plain.KVR"},           {".hidden", ".hidden.KVR"},
      {"v1.2/prog", "v1.2/prog.KVR"},   {"v1.2/p.q.kvs", "v1.2/p.q.KVR"},
  };
  for (const Case& c : cases) {
    Write(c.source, kSource);
    const Ran ran = Kviro("asm '" + c.source + "'");
    EXPECT_EQ(ran.status, 0) << c.source << "\n" << ran.err;
    EXPECT_TRUE(fs::exists(dir_ / c.output)) << c.source;
  }
  EXPECT_FALSE(fs::exists(dir_ / "lesson.KVR"));
  EXPECT_FALSE(fs::exists(dir_ / "my.KVR"));
}

TEST_F(CliPaths, TheTraceNeverReplacesTheProgramOrTheSavedState) {
  Program("SUM.KVR", kSum);
  const std::string program = ReadAll(dir_ / "SUM.KVR");
  fs::create_hard_link(dir_ / "SUM.KVR", dir_ / "ALSO.KVR");
  struct Case {
    std::string args;
    std::string errHolds;
  };
  const std::vector<Case> cases = {
      {"run SUM.KVR --input 3,4 --trace SUM.KVR", "--trace må ikke være PROGRAM"},
      {"run SUM.KVR --input 3,4 --trace ./SUM.KVR", "--trace må ikke være PROGRAM"},
      {"run SUM.KVR --input 3,4 --trace ALSO.KVR", "--trace må ikke være PROGRAM"},
      {"run sum --input 3,4 --trace SUM.KVR", "--trace må ikke være PROGRAM"},
      {"run SUM.KVR --input 3,4 --trace OUT.KVR --save OUT.KVR", "samme fil"},
      {"run SUM.KVR --input 3,4 --trace SUM.KVR --save SUM.KVR", "--trace"},
  };
  for (const Case& c : cases) {
    const Ran ran = Kviro(c.args);
    EXPECT_EQ(ran.status, 2) << c.args << "\n" << ran.err;
    EXPECT_NE(ran.err.find(c.errHolds), std::string::npos) << c.args << "\n" << ran.err;
    EXPECT_EQ(ran.out, "") << c.args;
    EXPECT_EQ(ReadAll(dir_ / "SUM.KVR"), program) << c.args;
    EXPECT_FALSE(fs::exists(dir_ / "OUT.KVR")) << c.args;
  }
  // --save may name the program: its final state replaces it the safe way.
  EXPECT_EQ(Kviro("run SUM.KVR --input 3,4 --save SUM.KVR --trace T.TXT").status, 0);
  EXPECT_NE(ReadAll(dir_ / "T.TXT").find("\n       1  00    0810  IND  10"), std::string::npos);
}

TEST_F(CliPaths, NoProgramFileIsWrittenUnderASourcesName) {
  Program("SUM.KVR", kSum);
  Write("t.kvs", kSource);
  Write("u.kvs", kSource);
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("../u.kvs", dir_ / "sub/link");
  fs::create_symlink("new.kvs", dir_ / "dangling");
  struct Case {
    std::string args;
    std::string errHolds;
  };
  const std::vector<Case> cases = {
      {"run SUM.KVR --input 1,2 --save t.kvs", "--save må ikke være en kilde (*.kvs): t.kvs"},
      {"run SUM.KVR --input 1,2 --save T.KVS", "--save må ikke være en kilde"},
      {"run SUM.KVR --input 1,2 --save sub/../t.Kvs", "--save må ikke være en kilde"},
      {"run SUM.KVR --input 1,2 --save new.kvs", "--save må ikke være en kilde"},
      {"run SUM.KVR --input 1,2 --save sub/link", "--save må ikke være en kilde"},
      {"run SUM.KVR --input 1,2 --save dangling", "--save må ikke være en kilde"},
      {"run SUM.KVR --input 1,2 --save=t.kvs --trace T.TXT --max-steps 100",
       "--save må ikke være en kilde"},
      {"asm t.kvs -o other.kvs", "PROGRAM må ikke være en kilde (*.kvs): other.kvs"},
      {"asm t.kvs -o sub/link", "PROGRAM må ikke være en kilde"},
      {"asm - -o new.KVS", "PROGRAM må ikke være en kilde"},
  };
  for (const Case& c : cases) {
    const Ran ran = Kviro(c.args, kSource);
    EXPECT_EQ(ran.status, 2) << c.args << "\n" << ran.err;
    EXPECT_NE(ran.err.find(c.errHolds), std::string::npos) << c.args << "\n" << ran.err;
    EXPECT_EQ(ran.out, "") << c.args;
    EXPECT_EQ(ReadAll(dir_ / "t.kvs"), kSource) << c.args;
    EXPECT_EQ(ReadAll(dir_ / "u.kvs"), kSource) << c.args;
    for (const char* made : {"new.kvs", "new.KVS", "other.kvs", "T.TXT"}) {
      EXPECT_FALSE(fs::exists(dir_ / made)) << c.args << ": " << made;
    }
  }
  // A name that only holds ".kvs" elsewhere is no source.
  EXPECT_EQ(Kviro("run SUM.KVR --input 1,2 --save t.kvs.KVR").status, 0);
  EXPECT_EQ(Kviro("asm t.kvs -o kvs").status, 0);
}

TEST_F(CliPaths, ATraceToTheFileOfStandardOutputOrErrorGoesThroughThatStream) {
  Program("SUM.KVR", kSum);
  const std::string trace = "       1  00    0810  IND  10       0000  01   0003\n";
  for (const char* target : {"/dev/stdout", ".stdout"}) {
    const Ran ran = Kviro("run SUM.KVR --input 3,4 --trace " + std::string(target));
    EXPECT_EQ(ran.status, 0) << target << "\n" << ran.err;
    EXPECT_NE(ran.out.find("\n7\n"), std::string::npos) << target << "\n" << ran.out;
    EXPECT_NE(ran.out.find(trace), std::string::npos) << target << "\n" << ran.out;
  }
  const Ran err = Kviro("run SUM.KVR --input 3,4 --trace /dev/stderr");
  EXPECT_EQ(err.out, "7\n");
  EXPECT_EQ(err.err.rfind("  skridt  adr", 0), 0u) << err.err;
  EXPECT_NE(err.err.find(trace), std::string::npos) << err.err;
}

TEST_F(CliPaths, WritesBeyondTheFileSizeLimitFailWithTheMessageAndKeepTheOldFiles) {
  Write("s.kvs", kSource);
  Program("SUM.KVR", kSum);
  Write("OLD.KVR", "old program");
  Write("T.TXT", "old trace");
  const std::string kviro = "'" KVIRO_BINARY "'";
  struct Case {
    std::string args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"asm s.kvs -o OLD.KVR",
       "kviro asm: OLD.KVR: fejl under skrivning på fil (den gamle fil er uændret)\n"},
      {"run SUM.KVR --input 1,2 --save OLD.KVR", "kviro run: OLD.KVR: fejl under skrivning"},
      {"run SUM.KVR --input 1,2 --trace T.TXT", "kviro run: T.TXT: fejl under skrivning"},
      {"run SUM.KVR --input 1,2 --trace NEW.TXT", "kviro run: NEW.TXT: fejl under skrivning"},
      {"asm s.kvs -o NEW.KVR", "kviro asm: NEW.KVR: fejl under skrivning på fil (intet skrevet)\n"},
  };
  for (const Case& c : cases) {
    const std::string shell = Shell("(ulimit -f 0; exec " + kviro + " " + c.args + ")");
    EXPECT_NE(shell.find(c.message), std::string::npos) << c.args << "\n" << shell;
    EXPECT_NE(shell.find("status 1\n"), std::string::npos) << c.args << "\n" << shell;
    EXPECT_EQ(ReadAll(dir_ / "OLD.KVR"), "old program") << c.args;
    EXPECT_EQ(ReadAll(dir_ / "T.TXT"), "old trace") << c.args;
    EXPECT_FALSE(fs::exists(dir_ / "NEW.TXT")) << c.args;
    EXPECT_FALSE(fs::exists(dir_ / "NEW.KVR")) << c.args;
    EXPECT_EQ(LeftTemporaries(), std::vector<std::string>()) << c.args;
  }
}

TEST_F(CliPaths, ARunEndedByASignalLeavesNoHalfTraceBehind) {
  Program("IND.KVR", "IND 10\nSTOP\n");
  Write("T.TXT", "old trace");
  // The run waits at IND for a line from a pipe that gets none; once the trace's temporary
  // file is there (at most 10 s), the run is ended; it has 10 s for that, else SIGKILL ends it
  // (status 137).
  const std::string shell =
      Shell("rm -f f; mkfifo f; '" KVIRO_BINARY
            "' run IND.KVR --max-steps 1000000 --trace T.TXT <f & pid=$!; exec 3>f; n=0; "
            "while [ -z \"$(ls -A | grep kviro-save)\" ] && [ $n -lt 1000 ]; do sleep 0.01; "
            "n=$((n+1)); done; kill -TERM $pid; n=0; "
            "while kill -0 $pid 2>/dev/null && [ $n -lt 1000 ]; do sleep 0.01; n=$((n+1)); done; "
            "kill -KILL $pid 2>/dev/null; wait $pid; s=$?; exec 3>&-; rm f; (exit $s)");
  EXPECT_NE(shell.find("status 143\n"), std::string::npos) << shell;
  EXPECT_EQ(ReadAll(dir_ / "T.TXT"), "old trace");
  EXPECT_EQ(LeftTemporaries(), std::vector<std::string>());
}

TEST_F(CliPaths, ATraceWrittenInPlaceIsHeldToABound) {
  // A file with two names is written in place, its new bytes held until the commit: a trace
  // of millions of steps is refused there rather than held whole in memory.
  Program("LOOP.KVR", "HOP 0\n");
  Write("T.TXT", "old trace");
  fs::create_hard_link(dir_ / "T.TXT", dir_ / "ALSO.TXT");
  const Ran ran = Kviro("run LOOP.KVR --max-steps 3000000 --trace T.TXT");
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("T.TXT: fejl under skrivning af sporfilen"), std::string::npos) << ran.err;
  EXPECT_EQ(ReadAll(dir_ / "T.TXT"), "old trace");
  EXPECT_EQ(ReadAll(dir_ / "ALSO.TXT"), "old trace");
  // A short one is written through both names.
  EXPECT_EQ(Kviro("run LOOP.KVR --max-steps 1 --trace T.TXT").status, 5);
  EXPECT_NE(ReadAll(dir_ / "ALSO.TXT").find("\n     1  00    1000  HOP  00       0000  00\n"),
            std::string::npos);
}

TEST_F(CliPaths, AHelpTextThatCannotBeWrittenIsAFailure) {
  for (const char* args : {"--help", "--version", "help", "help run", "run --help", "asm -h"}) {
    const std::string shell = Shell("'" KVIRO_BINARY "' " + std::string(args) + " >/dev/full");
    EXPECT_NE(shell.find("fejl ved skrivning på standarduddata\n"), std::string::npos)
        << args << "\n"
        << shell;
    EXPECT_NE(shell.find("status 1\n"), std::string::npos) << args << "\n" << shell;
  }
}

TEST_F(CliPaths, DashIsAStandardStreamWhereverAFileIsNamed) {
  Program("SUM.KVR", kSum);
  const std::string program = ReadAll(dir_ / "SUM.KVR");
  Write("s.kvs", kSum);
  // asm writes the program file on standard output, byte for byte what it saves.
  Ran ran = Kviro("asm - -o -", kSum);
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, program);
  EXPECT_EQ(Kviro("asm s.kvs -o -").out, program);
  // run, dis and test read a program from standard input.
  ran = Kviro("run - --input 3,4", program);
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "7\n");
  const std::string dis = Kviro("dis SUM.KVR").out;
  ran = Kviro("dis -", program);
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out.substr(ran.out.find('\n')), dis.substr(dis.find('\n')));
  Write("c.cases", "3 4 -> 7\n");
  ran = Kviro("test c.cases -", program);
  EXPECT_EQ(ran.out, "-: 1 af 1 bestået\n1 bestået, 0 fejlet\n") << ran.err;
  for (const char* args : {"run -", "run - --input 1"}) {
    ran = Kviro(args, "not a program");
    EXPECT_EQ(ran.status, 1) << args;
    EXPECT_NE(ran.err.find("kviro run: -: data ikke brugbare: første linje"), std::string::npos)
        << args << "\n"
        << ran.err;
  }
  // A program from standard input needs no --input: without it an IND finds no input, and the
  // message tells where the numbers go.
  Program("STOP.KVR", "STOP\n");
  ran = Kviro("run -", ReadAll(dir_ / "STOP.KVR"));
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  ran = Kviro("run -", program);
  EXPECT_EQ(ran.status, 4) << ran.err;
  EXPECT_EQ(ran.err,
            "kviro run: input slap op ved IND 10 i celle 0 (efter 0 tal); PROGRAM - kom fra "
            "standardinddata, så IND's tal gives med --input\n");
  ran = Kviro("run - --trace - --max-steps 100", program);
  EXPECT_EQ(ran.status, 4) << ran.err;
  EXPECT_NE(ran.err.find("     *  input slap op ved IND 10 i celle 0 (efter 0 tal); PROGRAM -"),
            std::string::npos)
      << ran.err;
  // Where standard input or output is taken already, "-" is refused, never a file named "-".
  struct Refused {
    std::string args;
    std::string errHolds;
  };
  const std::vector<Refused> refused = {
      {"run SUM.KVR --input 1,2 --save -", "--save - er ikke muligt"},
      {"test - -", "kan kun læses én gang"},
      {"test c.cases - -", "kan kun læses én gang"},
  };
  for (const Refused& r : refused) {
    ran = Kviro(r.args, program);
    EXPECT_EQ(ran.status, 2) << r.args;
    EXPECT_NE(ran.err.find(r.errHolds), std::string::npos) << r.args << "\n" << ran.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "-"));
}

TEST_F(CliPaths, NamesAreTakenByTheirOwnBytes) {
  Program("SUM.KVR", kSum);
  const std::string program = ReadAll(dir_ / "SUM.KVR");
  Write("s.kvs", kSource);
  // Names the code page cannot hold, a name that is no UTF-8, and a backslash in a name.
  for (const std::string name :
       {"日本語.KVR", "€.KVR", "bad\xff.KVR", "a\\b.KVR", "æble.KVR", "?.KVR"}) {
    fs::copy_file(dir_ / "SUM.KVR", dir_ / name);
    const Ran ran = Kviro("run '" + name + "' --input 1,2");
    EXPECT_EQ(ran.status, 0) << name << "\n" << ran.err;
    EXPECT_EQ(ran.out, "3\n") << name;
    const Ran withoutExtension = Kviro("run '" + name.substr(0, name.size() - 4) + "' --input 1,2");
    EXPECT_EQ(withoutExtension.out, "3\n") << name << "\n" << withoutExtension.err;
  }
  // Written under exactly the name given, never under stand-ins for what the code page lacks.
  Write("??.KVR", "keep");
  Write("x?.KVR", "keep");
  for (const std::string name : {"x€.KVR", "中文.KVR", "bad\xfe.KVR", "a\\c.KVR"}) {
    Ran ran = Kviro("asm s.kvs -o '" + name + "'");
    EXPECT_EQ(ran.status, 0) << name << "\n" << ran.err;
    EXPECT_EQ(ReadAll(dir_ / name).substr(0, 15), "KVIRO DECIMAL\r\n") << name;
    fs::remove(dir_ / name);
    ran = Kviro("run SUM.KVR --input 1,2 --save '" + name + "'");
    EXPECT_EQ(ran.status, 0) << name << "\n" << ran.err;
    EXPECT_EQ(ReadAll(dir_ / name).substr(0, 15), "KVIRO DECIMAL\r\n") << name;
    fs::remove(dir_ / name);
    ran = Kviro("run SUM.KVR --input 1,2 --trace '" + name + "'");
    EXPECT_EQ(ReadAll(dir_ / name).substr(0, 13), "  skridt  adr") << name;
  }
  EXPECT_EQ(ReadAll(dir_ / "??.KVR"), "keep");
  EXPECT_EQ(ReadAll(dir_ / "x?.KVR"), "keep");
  EXPECT_FALSE(fs::exists(dir_ / "a/c.KVR"));

  // A case file, a source and a folder of programs under such names.
  Write("sum€.cases", "1 2 -> 3\n");
  fs::create_directory(dir_ / "klasse\xff");
  fs::copy_file(dir_ / "SUM.KVR", dir_ / "klasse\xff/elev\xfe.KVR");
  Ran ran = Kviro("test 'sum€.cases' 'klasse\xff' '日本語.KVR'");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out,
            "klasse\\xff/elev\\xfe.KVR: 1 af 1 bestået\n"
            "日本語.KVR: 1 af 1 bestået\n"
            "2 bestået, 0 fejlet\n");
  Write("kilde€.kvs", kSource);
  ran = Kviro("asm 'kilde€.kvs'");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(fs::exists(dir_ / "kilde€.KVR"));
  // A name of the code page that is not there as given is still found as Load finds it.
  EXPECT_EQ(Kviro("run sum.kvr --input 1,2").out, "3\n");
}

TEST_F(CliPaths, TheJsonReportIsValidUtf8ForAnyName) {
  Program("bad\xff\xfe.KVR", kSum);
  Program("ok\x01.KVR", kSum);
  Write("c.cases", "1 2 -> 3\n");
  const Ran ran = Kviro("test --json c.cases 'bad\xff\xfe.KVR' 'ok\x01.KVR' 'gone\xff.KVR'");
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_TRUE(IsUtf8(ran.out)) << ran.out;
  // Bytes that are not UTF-8 and control characters are written as \xNN (the backslash doubled
  // in JSON), each name apart from every other.
  EXPECT_NE(ran.out.find("\"program\":\"bad\\\\xff\\\\xfe.KVR\",\"kind\":\"program\","
                         "\"status\":\"graded\""),
            std::string::npos)
      << ran.out;
  EXPECT_NE(
      ran.out.find("\"program\":\"ok\\\\x01.KVR\",\"kind\":\"program\",\"status\":\"graded\""),
      std::string::npos)
      << ran.out;
  EXPECT_NE(ran.out.find("\"program\":\"gone\\\\xff.KVR\",\"kind\":\"program\","
                         "\"status\":\"unreadable\""),
            std::string::npos)
      << ran.out;
}

TEST_F(CliPaths, NothingFromANameOrAFileActsOnTheTerminal) {
  Program("SUM.KVR", kSum);
  const std::string newline = "a\nHNET.KVR";
  fs::copy_file(dir_ / "SUM.KVR", dir_ / newline);
  // dis then asm gives the file back whatever its name holds.
  const int raw =
      std::system(("cd '" + dir_.string() +
                   "' && '" KVIRO_BINARY "' dis 'a\nHNET.KVR' | '" KVIRO_BINARY "' asm - -o Q.KVR")
                      .c_str());
  EXPECT_EQ(raw, 0);
  EXPECT_EQ(ReadAll(dir_ / "Q.KVR"), ReadAll(dir_ / "SUM.KVR"));
  EXPECT_EQ(Kviro("dis 'a\nHNET.KVR'").out.substr(0, 26), "; kviro dis a\\x0aHNET.KVR\n");

  // Escape sequences in a case file, a source, a name and an argument reach standard error and
  // the report escaped.
  Write("c.cases", "3 4 -> 7\x1b[31mRED\n");
  Write("e.kvs", "HENT 5 \x1b]0;title\x07\nUD\x9b\n");
  fs::copy_file(dir_ / "SUM.KVR", dir_ / "x\x1b[2J.KVR");
  fs::copy_file(dir_ / "SUM.KVR", dir_ /
                                      "c1\xc2\x9b"
                                      "2J\x7f.KVR");
  Write("ok.cases", "3 4 -> 7\n");
  const std::vector<std::string> commands = {
      "test c.cases SUM.KVR",
      "asm e.kvs",
      "run 'no\x1b[2J.KVR'",
      "run SUM.KVR --fast\x1b[2J",
      "test ok.cases 'x\x1b[2J.KVR'",
      "test --json ok.cases 'x\x1b[2J.KVR'",
      "dis 'x\x1b[2J.KVR'",
      "'no\x1b[2J.KVR'",
      "test ok.cases 'c1\xc2\x9b"
      "2J\x7f.KVR'",
      "test --json ok.cases 'c1\xc2\x9b"
      "2J\x7f.KVR'",
  };
  for (const std::string& command : commands) {
    const Ran ran = Kviro(command);
    const std::string all = ran.out + ran.err;
    EXPECT_FALSE(all.empty()) << command;
    const auto control = std::find_if(all.begin(), all.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte != '\n' && (byte < 0x20 || byte == 0x7f);
    });
    EXPECT_EQ(control, all.end()) << command << "\n" << all;
    EXPECT_TRUE(IsUtf8(all)) << command;
    EXPECT_EQ(all.find("\xc2\x9b"), std::string::npos) << command;
  }
  EXPECT_EQ(Kviro("test c.cases SUM.KVR").err,
            "c.cases:1:8: forventet output \"7\\x1b[31mRED\" er ikke et tal\n");
}

}  // namespace
}  // namespace kviro::test
