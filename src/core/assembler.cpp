#include "core/assembler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "core/value_formats.h"
#include "platform/cp865.h"

namespace kviro {

namespace {

constexpr int kInstructionWordMax = (kOpcodeCount - 1) * 100 + 99;  // HNEG 99
constexpr int kDisassemblyCommentColumn = 24;  // where the comment of a cell's line starts

// A token of a source line: a name, a number or one of the characters ":", "=" and "@".
struct Token {
  enum Kind { Name, Number, Colon, Equals, At, Bad } kind = Bad;
  std::string text;
  int column = 0;  // 1-based, counted in characters
};

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The tokens of one line up to its comment; a character that starts no token gives a Bad token.
std::vector<Token> Tokenise(std::string_view line) {
  std::vector<Token> tokens;
  int column = 1;
  size_t i = 0;
  // Advances over n bytes, counting characters (UTF-8 continuation bytes count for none).
  auto advance = [&](size_t n) {
    for (size_t k = 0; k < n && i < line.size(); ++k, ++i) {
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
    }
  };
  while (i < line.size()) {
    const char c = line[i];
    if (c == ';') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      advance(1);
      continue;
    }
    const int start = column;
    size_t end = i + 1;
    Token::Kind kind;
    if (IsNameStart(c)) {
      while (end < line.size() && (IsNameStart(line[end]) || IsDigit(line[end]))) ++end;
      kind = Token::Name;
    } else if (IsDigit(c) ||
               ((c == '-' || c == '+') && i + 1 < line.size() && IsDigit(line[i + 1]))) {
      while (end < line.size() && IsDigit(line[end])) ++end;
      kind = Token::Number;
    } else if (c == ':') {
      kind = Token::Colon;
    } else if (c == '=') {
      kind = Token::Equals;
    } else if (c == '@') {
      kind = Token::At;
    } else {
      // One whole character, however many bytes it takes.
      while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
      kind = Token::Bad;
    }
    tokens.push_back({kind, std::string(line.substr(i, end - i)), start});
    advance(end - i);
  }
  return tokens;
}

constexpr size_t kNumberDigits = 18;                          // digits a number token keeps
constexpr long long kFarOutside = 1'000'000'000'000'000'000;  // stands for a longer number

// The value of a number token, clamped far outside every range so that it can be reported.
long long NumberValue(const std::string& text) {
  const DecimalNumber number = ReadDecimal(text, kNumberDigits, true);
  const long long magnitude =
      number.result == DecimalResult::Ok ? static_cast<long long>(number.magnitude) : kFarOutside;
  return number.negative ? -magnitude : magnitude;
}

// The opcode of a mnemonic (any case), or -1.
int OpcodeOf(std::string_view name) {
  const std::string up = AsciiUpper(name);
  for (int op = 0; op < kOpcodeCount; ++op) {
    std::string mnemonic = MnemonicTable[op];
    while (!mnemonic.empty() && mnemonic.back() == ' ') mnemonic.pop_back();
    if (up == mnemonic) return op;
  }
  return -1;
}

// An operand still to be resolved: a number or a label.
struct Operand {
  Token token;
  bool given = false;
};

// A cell to be filled once the labels are known.
struct Placement {
  int line;
  int column;
  int address;
  int opcode;  // -1 for data
  Operand operand;
};

// Where a label was defined.
struct LabelDefinition {
  int address;
  int line;
};

// The assembler's state across the lines of a source.
struct Assembler {
  Assembly out;
  std::map<std::string, LabelDefinition> labels;
  std::vector<Placement> placements;
  int placedBy[kMemoryCells] = {};  // the line that placed each cell, 0 when none
  int location = 0;
  std::optional<Operand> programCounter;
  int programCounterLine = 0;
  int accumulatorLine = 0;

  void Error(int line, int column, std::string message) {
    out.errors.push_back({line, column, std::move(message)});
  }

  // Places a cell at the location and moves on.
  void Place(int line, int column, int opcode, const Operand& operand) {
    if (location >= kMemoryCells) {
      Error(line, column,
            "mere end 100 celler (intet plads til adresse " + std::to_string(location) + ")");
      return;
    }
    if (placedBy[location] != 0) {
      Error(line, column,
            "to ting i celle " + std::to_string(location) + " (den første fra linje " +
                std::to_string(placedBy[location]) + ")");
    } else {
      placedBy[location] = line;
      placements.push_back({line, column, location, opcode, operand});
    }
    ++location;
  }

  // Reads one line.
  void Line(int number, std::string_view text) {
    const std::vector<Token> tokens = Tokenise(text);
    for (const Token& t : tokens) {
      if (t.kind == Token::Bad) {
        Error(number, t.column, "ugyldigt tegn \"" + t.text + "\"");
        return;
      }
    }
    size_t i = 0;
    // A label: a name and a colon.
    if (tokens.size() >= 2 && tokens[0].kind == Token::Name && tokens[1].kind == Token::Colon) {
      const std::string key = AsciiUpper(tokens[0].text);
      auto found = labels.find(key);
      if (found != labels.end()) {
        Error(number, tokens[0].column,
              "etiketten \"" + tokens[0].text + "\" er defineret to gange (første gang i linje " +
                  std::to_string(found->second.line) + ")");
      } else {
        labels[key] = {location, number};
      }
      i = 2;
    }
    if (i == tokens.size()) return;
    const Token& first = tokens[i];
    size_t end = i + 1;  // the first token after the statement
    if (first.kind == Token::At) {
      if (end >= tokens.size() || tokens[end].kind != Token::Number) {
        Error(number, first.column, "\"@\" skal følges af en adresse");
        return;
      }
      const long long address = NumberValue(tokens[end].text);
      if (address < 0 || address >= kMemoryCells) {
        Error(number, tokens[end].column, "adresse uden for 0..99: " + tokens[end].text);
        return;
      }
      location = static_cast<int>(address);
      ++end;
    } else if (first.kind == Token::Name && end < tokens.size() &&
               tokens[end].kind == Token::Equals &&
               (AsciiUpper(first.text) == "P" || AsciiUpper(first.text) == "A")) {
      const bool isP = AsciiUpper(first.text) == "P";
      ++end;
      // P takes a number or a label, A a number.
      const bool fits = end < tokens.size() && (tokens[end].kind == Token::Number ||
                                                (isP && tokens[end].kind == Token::Name));
      if (!fits) {
        Error(
            number, tokens[end - 1].column,
            isP ? "\"P=\" skal følges af et tal eller en etiket" : "\"A=\" skal følges af et tal");
        return;
      }
      const Token& value = tokens[end];
      ++end;
      int& setAt = isP ? programCounterLine : accumulatorLine;
      if (setAt != 0) {
        Error(number, first.column,
              std::string(isP ? "P" : "A") + " er allerede sat i linje " + std::to_string(setAt));
      } else if (isP) {
        setAt = number;
        programCounter = Operand{value, true};
      } else {
        setAt = number;
        const long long a = NumberValue(value.text);
        if (a < -kWordMax || a > kWordMax) {
          Error(number, value.column, "værdi uden for -9999..9999: " + value.text);
        } else {
          out.state.A = static_cast<int32_t>(a);
        }
      }
    } else if (first.kind == Token::Name) {
      const int opcode = OpcodeOf(first.text);
      if (opcode < 0) {
        Error(number, first.column, "ukendt instruktion \"" + first.text + "\"");
        return;
      }
      Operand operand;
      if (end < tokens.size() &&
          (tokens[end].kind == Token::Number || tokens[end].kind == Token::Name)) {
        operand = {tokens[end], true};
        ++end;
      } else if (opcode != static_cast<int>(Opcode::Stop) &&
                 opcode != static_cast<int>(Opcode::Tom)) {
        Error(number, first.column + static_cast<int>(first.text.size()),
              "\"" + first.text + "\" skal have en adresse");
        return;
      }
      Place(number, first.column, opcode, operand);
    } else if (first.kind == Token::Number) {
      Place(number, first.column, -1, Operand{first, true});
    } else {
      Error(number, first.column, "uventet \"" + first.text + "\"");
      return;
    }
    if (end < tokens.size()) {
      Error(number, tokens[end].column, "uventet \"" + tokens[end].text + "\" efter sætningen");
    }
  }

  // The address an operand names: a number 0..99 or a defined label.
  std::optional<int> Address(int line, const Token& token) {
    if (token.kind == Token::Number) {
      const long long address = NumberValue(token.text);
      if (address < 0 || address >= kMemoryCells) {
        Error(line, token.column, "adresse uden for 0..99: " + token.text);
        return std::nullopt;
      }
      return static_cast<int>(address);
    }
    auto found = labels.find(AsciiUpper(token.text));
    if (found == labels.end()) {
      Error(line, token.column, "udefineret etiket \"" + token.text + "\"");
      return std::nullopt;
    }
    if (found->second.address >= kMemoryCells) {
      Error(line, token.column,
            "etiketten \"" + token.text + "\" står efter celle 99 (adresse " +
                std::to_string(found->second.address) + ")");
      return std::nullopt;
    }
    return found->second.address;
  }

  // Fills the cells and P once every label is known.
  void Resolve() {
    for (const Placement& p : placements) {
      int16_t word = 0;
      if (p.opcode < 0) {
        const long long value = NumberValue(p.operand.token.text);
        if (value < -kWordMax || value > kWordMax) {
          Error(p.line, p.operand.token.column,
                "værdi uden for -9999..9999: " + p.operand.token.text);
          continue;
        }
        word = static_cast<int16_t>(value);
      } else {
        int address = 0;
        if (p.operand.given) {
          const std::optional<int> a = Address(p.line, p.operand.token);
          if (!a) continue;
          address = *a;
        }
        word = static_cast<int16_t>(p.opcode * 100 + address);
      }
      out.state.memory[p.address] = word;
    }
    if (programCounter) {
      const std::optional<int> p = Address(programCounterLine, programCounter->token);
      if (p) out.state.P = static_cast<int16_t>(*p);
    }
  }
};

}  // namespace

Assembly Assemble(std::string_view source) {
  Assembler a;
  int number = 1;
  size_t start = SkipByteOrderMark(source);
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    a.Line(number, source.substr(start, end - start));
    ++number;
    start = end + 1;
  }
  a.Resolve();
  // Errors in source order: Resolve adds its own after those of the lines.
  std::stable_sort(a.out.errors.begin(), a.out.errors.end(),
                   [](const SourceError& x, const SourceError& y) {
                     return x.line != y.line ? x.line < y.line : x.column < y.column;
                   });
  return a.out;
}

std::string Disassemble(const MachineState& state, std::string_view title) {
  std::string text = "; " + std::string(title) + "\n";
  text += "A=" + std::to_string(state.A) + "\n";
  text += "P=" + std::to_string(state.P) + "\n";
  for (int cell = 0; cell < kMemoryCells; ++cell) {
    const int16_t value = state.memory[cell];
    std::string line = "        ";
    if (value >= 0 && value <= kInstructionWordMax) {
      const DecodedInstruction ins = DecodeInstruction(value);
      std::string mnemonic = MnemonicTable[ins.opcode];
      while (mnemonic.back() == ' ') mnemonic.pop_back();
      line += mnemonic + " " + std::to_string(ins.address);
    } else {
      line += std::to_string(value);
    }
    if (line.size() < kDisassemblyCommentColumn - 1) {
      line.append(kDisassemblyCommentColumn - 1 - line.size(), ' ');
    } else {
      line += ' ';
    }
    char address[8];
    std::snprintf(address, sizeof address, "%2d:", cell);
    text += line + "; " + address + FormatCellField(value) + "\n";
  }
  return text;
}

std::string ErrorLine(std::string_view fileName, const SourceError& error) {
  return std::string(fileName) + ":" + std::to_string(error.line) + ":" +
         std::to_string(error.column) + ": " + error.message;
}

}  // namespace kviro
