#include "core/assembler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "core/texts.h"
#include "core/value_formats.h"
#include "platform/cp865.h"

namespace kviro {

namespace {

constexpr int kDisassemblyCommentColumn = 24;  // where the comment of a cell's line starts
constexpr size_t kLabelField = 8;              // the label and its colon, padded to this width
constexpr size_t kMnemonicField = 5;           // a mnemonic and the blanks before its address
constexpr size_t kEncodingSample = 200;        // bytes looked at for the zero bytes of UTF-16

// A token of a source line: a name, a number or one of the characters ":", "=", "@" and "+".
struct Token {
  enum Kind { Name, Number, Colon, Equals, At, Plus, Bad } kind = Bad;
  std::string text;
  int column = 0;  // 1-based, counted in characters
};

// The bytes of the Danish letters a name may hold besides a..z, A..Z and "_": æ ø å Æ Ø Å.
constexpr unsigned char kDanishSecondBytes[] = {0xA6, 0xB8, 0xA5, 0x86, 0x98, 0x85};

// Whether a character shows as nothing or as a blank: Unicode's white space beyond ASCII and its
// default-ignorable characters (the byte order mark, zero-width and direction marks, ...).
bool IsInvisible(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kInvisible[] = {
      {0x00A0, 0x00A0}, {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},
      {0x115F, 0x1160}, {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
      {0x2000, 0x200F}, {0x2028, 0x202F},   {0x205F, 0x206F},   {0x3000, 0x3000},
      {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
      {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
  };
  for (const Range& r : kInvisible) {
    if (c >= r.first && c <= r.last) return true;
  }
  return false;
}

// Whether a character is a combining mark, which shows on the character before it.
bool IsCombiningMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE20 && c <= 0xFE2F);
}

// The byte length of a name character at line[i] (a digit only after the start), else 0.
size_t NameCharLength(std::string_view line, size_t i, bool start) {
  const char c = line[i];
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return 1;
  if (!start && c >= '0' && c <= '9') return 1;
  if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < line.size()) {
    const auto second = static_cast<unsigned char>(line[i + 1]);
    for (const unsigned char d : kDanishSecondBytes) {
      if (second == d) return 2;
    }
  }
  return 0;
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
    if (c == ';' || c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      advance(1);
      continue;
    }
    const int start = column;
    size_t end = i + 1;
    Token::Kind kind;
    if (const size_t first = NameCharLength(line, i, true); first > 0) {
      end = i + first;
      while (end < line.size()) {
        const size_t more = NameCharLength(line, end, false);
        if (more == 0) break;
        end += more;
      }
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
    } else if (c == '+') {
      kind = Token::Plus;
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

// The key a label is looked up by: a..z and æ, ø, å taken as their capitals.
std::string LabelKey(std::string_view name) {
  std::string key = AsciiUpper(name);
  for (size_t i = 0; i + 1 < key.size(); ++i) {
    if (static_cast<unsigned char>(key[i]) != 0xC3) continue;
    const auto second = static_cast<unsigned char>(key[i + 1]);
    if (second == 0xA6 || second == 0xB8 || second == 0xA5)
      key[i + 1] = static_cast<char>(second - 0x20);
    ++i;
  }
  return key;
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
    if (up == MnemonicName(op)) return op;
  }
  return -1;
}

// An address still to be resolved: a number, a label, or a label and a number added to it.
struct Operand {
  Token token;
  bool given = false;
  std::optional<Token> offset;  // the N of label+N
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
  int placedColumn[kMemoryCells] = {};
  int location = 0;
  std::optional<Operand> programCounter;
  int programCounterLine = 0;
  int programCounterColumn = 0;
  int accumulatorLine = 0;
  std::vector<size_t> pendingLabels;  // labels (in out.labels) whose cell no statement placed yet
  std::vector<bool> undefinedLabel;   // for each error: it is a label that is not defined
  std::map<std::string, int> namesOnBrokenLines;  // the names on lines with an error, by key
  SourceError notUtf8;  // the first byte read that is not UTF-8 (line 0: none)

  void Error(int line, int column, std::string message, bool undefined = false) {
    out.errors.push_back({line, column, std::move(message)});
    undefinedLabel.push_back(undefined);
  }

  // Defines a label for an address, once.
  void DefineLabel(int line, const Token& name, int address) {
    const std::string key = LabelKey(name.text);
    auto found = labels.find(key);
    if (found != labels.end()) {
      Error(line, name.column,
            Fill(Tr("etiketten \"%1\" er defineret to gange (første gang i linje %2)"),
                 {name.text, std::to_string(found->second.line)}));
      return;
    }
    labels[key] = {address, line};
    out.labels.push_back({name.text, address, line});
  }

  // Moves the labels that wait for their statement to the location an "@ N" set.
  void MovePendingLabels() {
    for (const size_t index : pendingLabels) {
      SourceLabel& label = out.labels[index];
      label.address = location;
      labels[LabelKey(label.name)].address = location;
    }
  }

  // Places a cell at the location and moves on.
  void Place(int line, int column, int opcode, const Operand& operand) {
    pendingLabels.clear();
    if (location >= kMemoryCells) {
      Error(
          line, column,
          Fill(Tr("mere end 100 celler (intet plads til adresse %1)"), {std::to_string(location)}));
      return;
    }
    if (out.placedLine[location] != 0) {
      Error(line, column,
            Fill(Tr("to ting i celle %1 (den første fra linje %2)"),
                 {std::to_string(location), std::to_string(out.placedLine[location])}));
    } else {
      out.placedLine[location] = line;
      placedColumn[location] = column;
      out.use[location] = opcode < 0 ? CellUse::Data : CellUse::Instruction;
      placements.push_back({line, column, location, opcode, operand});
    }
    ++location;
  }

  // Reads an address at tokens[end] (a number, a label, label+N) and moves end past it; nullopt
  // when there is none there (an error is given for a "+" without its number).
  std::optional<Operand> TakeOperand(int line, const std::vector<Token>& tokens, size_t& end,
                                     bool& failed) {
    if (end >= tokens.size()) return std::nullopt;
    const Token& first = tokens[end];
    if (first.kind == Token::Number) {
      ++end;
      return Operand{first, true, std::nullopt};
    }
    if (first.kind != Token::Name) return std::nullopt;
    Operand operand{first, true, std::nullopt};
    ++end;
    if (end < tokens.size() && tokens[end].kind == Token::Number && tokens[end].text[0] == '+') {
      operand.offset = tokens[end];
      ++end;
    } else if (end < tokens.size() && tokens[end].kind == Token::Plus) {
      if (end + 1 >= tokens.size() || tokens[end + 1].kind != Token::Number ||
          !IsDigit(tokens[end + 1].text[0])) {
        Error(line, tokens[end].column, Tr("\"+\" skal følges af et tal"));
        failed = true;
        return std::nullopt;
      }
      operand.offset = tokens[end + 1];
      end += 2;
    }
    return operand;
  }

  // Reads one line, and notes the names on it when it has an error: a label used elsewhere
  // may be one this line failed to define.
  void Line(int number, std::string_view text) {
    const size_t errors = out.errors.size();
    const std::vector<Token> tokens = Tokenise(text);
    Statement(number, tokens);
    if (out.errors.size() == errors) return;
    for (const Token& t : tokens) {
      if (t.kind == Token::Name) namesOnBrokenLines.emplace(LabelKey(t.text), number);
    }
  }

  // Reads the statement of one line from its tokens.
  void Statement(int number, const std::vector<Token>& tokens) {
    size_t i = 0;
    // A label: a name and a colon. It names the cell the next statement is placed in, so an
    // "@ N" before that statement moves it along. It is defined even when the rest of the line
    // is wrong, so that its uses do not add errors of their own.
    if (tokens.size() >= 2 && tokens[0].kind == Token::Name && tokens[1].kind == Token::Colon) {
      const size_t defined = out.labels.size();
      DefineLabel(number, tokens[0], location);
      if (out.labels.size() > defined) pendingLabels.push_back(defined);
      i = 2;
    }
    for (size_t k = i; k < tokens.size(); ++k) {
      const Token& t = tokens[k];
      if (t.kind == Token::Bad && !DecodeUtf8(t.text, 0).valid) {
        // Bytes in a comment are never read, and stay as they are.
        if (notUtf8.line == 0) {
          char byte[8];
          std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(t.text[0]));
          notUtf8 = {number, t.column,
                     Fill(Tr("byten %1 er ikke UTF-8 (filen er vist gemt som Latin-1 eller "
                             "lignende); gem filen som UTF-8"),
                          {byte})};
        }
        Error(number, t.column, Tr("ugyldigt tegn"));
        return;
      }
      if (t.kind == Token::Bad) {
        Error(number, t.column,
              Fill(Tr("ugyldigt tegn \"%1\""), {VisibleText(t.text)}) + NotAMinusHint(t.text));
        return;
      }
      // Digits run straight into a name ("1loop"): neither a number nor a name.
      const bool joined = k + 1 < tokens.size() && t.kind == Token::Number &&
                          tokens[k + 1].kind == Token::Name &&
                          tokens[k + 1].column == t.column + static_cast<int>(t.text.size());
      if (joined) {
        const std::string word = t.text + tokens[k + 1].text;
        const bool label = k + 2 < tokens.size() && tokens[k + 2].kind == Token::Colon;
        Error(number, t.column,
              Fill(label ? Tr("etiketten \"%1\" begynder med et ciffer; en etiket begynder med "
                              "et bogstav eller \"_\"")
                         : Tr("\"%1\" er hverken et tal eller et navn; et navn begynder med et "
                              "bogstav eller \"_\""),
                   {word}));
        return;
      }
    }
    if (i == tokens.size()) return;
    const Token& first = tokens[i];
    size_t end = i + 1;  // the first token after the statement
    const bool nextIs = end < tokens.size();
    bool failed = false;
    if (first.kind == Token::At) {
      if (end >= tokens.size() || tokens[end].kind != Token::Number) {
        Error(number, first.column, Tr("\"@\" skal følges af en adresse"));
        return;
      }
      const long long address = NumberValue(tokens[end].text);
      if (address < 0 || address >= kMemoryCells) {
        Error(number, tokens[end].column,
              Fill(Tr("adresse uden for 0..99: %1"), {tokens[end].text}));
        return;
      }
      location = static_cast<int>(address);
      MovePendingLabels();
      ++end;
    } else if (first.kind == Token::Name && nextIs && tokens[end].kind == Token::At) {
      // "name @ N" names cell N and places nothing.
      ++end;
      if (end >= tokens.size() || tokens[end].kind != Token::Number) {
        Error(number, tokens[end - 1].column, Tr("\"@\" skal følges af en adresse"));
        return;
      }
      const long long address = NumberValue(tokens[end].text);
      if (address < 0 || address >= kMemoryCells) {
        Error(number, tokens[end].column,
              Fill(Tr("adresse uden for 0..99: %1"), {tokens[end].text}));
        return;
      }
      DefineLabel(number, first, static_cast<int>(address));
      ++end;
    } else if (first.kind == Token::Name && nextIs && tokens[end].kind == Token::Equals &&
               (AsciiUpper(first.text) == "P" || AsciiUpper(first.text) == "A")) {
      const bool isP = AsciiUpper(first.text) == "P";
      const Token& equals = tokens[end];
      ++end;
      int& setAt = isP ? programCounterLine : accumulatorLine;
      if (isP) {
        // P takes an address: a number, a label or label+N.
        const std::optional<Operand> value = TakeOperand(number, tokens, end, failed);
        if (failed) return;
        if (!value) {
          Error(number, equals.column, Tr("\"P=\" skal følges af et tal eller en etiket"));
          return;
        }
        if (setAt != 0) {
          Error(number, first.column,
                Fill(Tr("P er allerede sat i linje %1"), {std::to_string(setAt)}));
        } else {
          setAt = number;
          programCounterColumn = value->token.column;
          programCounter = value;
        }
      } else {
        if (end >= tokens.size() || tokens[end].kind != Token::Number) {
          Error(number, equals.column, Tr("\"A=\" skal følges af et tal"));
          return;
        }
        const Token& value = tokens[end];
        ++end;
        if (setAt != 0) {
          Error(number, first.column,
                Fill(Tr("A er allerede sat i linje %1"), {std::to_string(setAt)}));
        } else {
          setAt = number;
          const long long a = NumberValue(value.text);
          if (a < -kWordMax || a > kWordMax) {
            Error(number, value.column, Fill(Tr("værdi uden for -9999..9999: %1"), {value.text}));
          } else {
            out.state.A = static_cast<int32_t>(a);
          }
        }
      }
    } else if (first.kind == Token::Name) {
      const int opcode = OpcodeOf(first.text);
      if (opcode < 0) {
        Error(number, first.column, Fill(Tr("ukendt instruktion \"%1\""), {first.text}));
        return;
      }
      std::optional<Operand> operand = TakeOperand(number, tokens, end, failed);
      if (failed) return;
      if (!operand && opcode != static_cast<int>(Opcode::Stop) &&
          opcode != static_cast<int>(Opcode::Tom)) {
        Error(number, first.column + static_cast<int>(first.text.size()),
              Fill(Tr("\"%1\" skal have en adresse"), {first.text}));
        return;
      }
      Place(number, first.column, opcode, operand.value_or(Operand{}));
    } else if (first.kind == Token::Number) {
      Place(number, first.column, -1, Operand{first, true, std::nullopt});
    } else {
      Error(number, first.column, Fill(Tr("uventet \"%1\""), {first.text}));
      return;
    }
    if (end < tokens.size()) {
      Error(number, tokens[end].column,
            Fill(Tr("uventet \"%1\" efter sætningen"), {tokens[end].text}));
    }
  }

  // The address an operand names: a number 0..99, a defined label, or label+N within 0..99.
  std::optional<int> Address(int line, const Operand& operand) {
    const Token& token = operand.token;
    if (token.kind == Token::Number) {
      const long long address = NumberValue(token.text);
      if (address < 0 || address >= kMemoryCells) {
        Error(line, token.column, Fill(Tr("adresse uden for 0..99: %1"), {token.text}));
        return std::nullopt;
      }
      return static_cast<int>(address);
    }
    auto found = labels.find(LabelKey(token.text));
    if (found == labels.end()) {
      // A line with an error that holds the name may be the one meant to define it.
      const auto broken = namesOnBrokenLines.find(LabelKey(token.text));
      const std::string cause = broken == namesOnBrokenLines.end()
                                    ? ""
                                    : Fill(Tr(" (måske på grund af fejlen i linje %1)"),
                                           {std::to_string(broken->second)});
      Error(line, token.column, Fill(Tr("udefineret etiket \"%1\""), {token.text}) + cause, true);
      return std::nullopt;
    }
    const int address = found->second.address;
    if (!operand.offset) {
      if (address >= kMemoryCells) {
        Error(line, token.column,
              Fill(Tr("etiketten \"%1\" står efter celle 99 (adresse %2)"),
                   {token.text, std::to_string(address)}));
        return std::nullopt;
      }
      return address;
    }
    const std::string& digits = operand.offset->text;
    const long long total = address + NumberValue(digits);
    if (total < 0 || total >= kMemoryCells) {
      const std::string shown = token.text + "+" + (digits[0] == '+' ? digits.substr(1) : digits);
      Error(line, token.column,
            Fill(Tr("adresse uden for 0..99: %1"), {shown}) +
                (total < kFarOutside ? " (" + std::to_string(total) + ")" : ""));
      return std::nullopt;
    }
    return static_cast<int>(total);
  }

  // Fills the cells and P once every label is known.
  void Resolve() {
    for (const Placement& p : placements) {
      int16_t word = 0;
      if (p.opcode < 0) {
        const long long value = NumberValue(p.operand.token.text);
        if (value < -kWordMax || value > kWordMax) {
          Error(p.line, p.operand.token.column,
                Fill(Tr("værdi uden for -9999..9999: %1"), {p.operand.token.text}));
          continue;
        }
        word = static_cast<int16_t>(value);
      } else {
        int address = 0;
        if (p.operand.given) {
          const std::optional<int> a = Address(p.line, p.operand);
          if (!a) continue;
          address = *a;
        }
        word = static_cast<int16_t>(p.opcode * 100 + address);
      }
      out.state.memory[p.address] = word;
    }
    if (programCounter) {
      const std::optional<int> p = Address(programCounterLine, *programCounter);
      if (p) out.state.P = static_cast<int16_t>(*p);
    }
  }

  // Warns of a program that cannot stop and of data it would execute.
  void Check() {
    const CodeReach reach = ReachFromP(out.state);
    if (!reach.stopReached) {
      out.warnings.push_back({programCounterLine, programCounterColumn,
                              Fill(Tr("advarsel: ingen STOP kan nås fra P (celle %1)"),
                                   {std::to_string(out.state.P)})});
    }
    for (int cell = 0; cell < kMemoryCells; ++cell) {
      if (reach.code[cell] && out.use[cell] == CellUse::Data) {
        out.warnings.push_back({out.placedLine[cell], placedColumn[cell],
                                Fill(Tr("advarsel: data i celle %1 kan nås som instruktion fra P"),
                                     {std::to_string(cell)})});
      }
    }
  }
};

// Sorts errors into source order, keeping the order of those at one place.
void SortBySource(std::vector<SourceError>& errors) {
  std::stable_sort(errors.begin(), errors.end(), [](const SourceError& x, const SourceError& y) {
    return x.line != y.line ? x.line < y.line : x.column < y.column;
  });
}

// Sorts the errors by line, causes first: where the source has other errors, a label that is
// not defined may follow from one of them (the line that was to define it is wrong), so those
// come after the others, each part in source order.
std::vector<SourceError> CausesFirst(const std::vector<SourceError>& errors,
                                     const std::vector<bool>& undefinedLabel) {
  const bool others =
      std::find(undefinedLabel.begin(), undefinedLabel.end(), false) != undefinedLabel.end();
  std::vector<SourceError> causes;
  std::vector<SourceError> following;
  for (size_t i = 0; i < errors.size(); ++i) {
    (others && undefinedLabel[i] ? following : causes).push_back(errors[i]);
  }
  SortBySource(causes);
  SortBySource(following);
  causes.insert(causes.end(), following.begin(), following.end());
  return causes;
}

// Whether a text is UTF-16: it starts with that byte order mark, or its start is ASCII with
// the zero bytes UTF-16 gives it.
bool IsUtf16(std::string_view text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
  const std::string_view start = text.substr(0, kEncodingSample);
  const auto zeros = static_cast<size_t>(std::count(start.begin(), start.end(), '\0'));
  return zeros > 0 && zeros * 4 >= start.size();
}

}  // namespace

bool IsInstructionWord(int16_t word) {
  return word >= 0 && word / 100 < kOpcodeCount;
}

std::string MnemonicName(int opcode) {
  std::string name = MnemonicTable[opcode];
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

Assembly Assemble(std::string_view source) {
  Assembler a;
  // A file in another encoding would give an error for every character: one error says what
  // is wrong instead.
  if (IsUtf16(source.substr(SkipByteOrderMark(source)))) {
    a.out.errors.push_back({0, 0, Tr("filen er gemt som UTF-16; gem filen som UTF-8")});
    return a.out;
  }
  int number = 1;
  size_t start = SkipByteOrderMark(source);
  while (start < source.size()) {
    size_t end = source.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = source.size();
    a.Line(number, source.substr(start, end - start));
    ++number;
    // CR LF ends a line, and so do a lone LF and a lone CR, as in a program file.
    start = end + (source.substr(end).starts_with("\r\n") ? 2 : 1);
  }
  // The letters of a file saved as Latin-1 are bytes that are not UTF-8, each an error of its
  // own and of every label they are in: the first of them says it all.
  if (a.notUtf8.line != 0) {
    a.out.errors = {a.notUtf8};
    return a.out;
  }
  a.Resolve();
  // Resolve adds its errors after those of the lines.
  a.out.errors = CausesFirst(a.out.errors, a.undefinedLabel);
  if (a.out.errors.empty()) {
    a.Check();
    SortBySource(a.out.warnings);
  }
  return a.out;
}

CodeReach ReachFromP(const MachineState& state) {
  CodeReach reach;
  int pending[kMemoryCells];
  int count = 0;
  // Marks a cell reached and keeps it to be followed.
  auto reachCell = [&](int cell) {
    if (reach.code[cell]) return;
    reach.code[cell] = true;
    pending[count++] = cell;
  };
  reachCell(state.P);
  while (count > 0) {
    const int cell = pending[--count];
    const int next = cell == kMemoryCells - 1 ? 0 : cell + 1;
    const int16_t word = state.memory[cell];
    if (!IsInstructionWord(word)) {
      reachCell(next);  // executes as TOM
      continue;
    }
    const DecodedInstruction ins = DecodeInstruction(word);
    switch (static_cast<Opcode>(ins.opcode)) {
      case Opcode::Stop:
        reach.stopReached = true;
        break;
      case Opcode::Hop:
        reachCell(ins.address);
        break;
      case Opcode::Hnul:
      case Opcode::Hneg:
        reachCell(ins.address);
        reachCell(next);
        break;
      default:
        reachCell(next);
        break;
    }
  }
  return reach;
}

namespace {

// How the listing names a cell.
enum class ListingLabel { None, Start, Code, Data };

// The name of a cell's label in the listing.
std::string ListingLabelName(ListingLabel kind, int cell) {
  char name[16];
  switch (kind) {
    case ListingLabel::None:
      return "";
    case ListingLabel::Start:
      return "start";
    case ListingLabel::Code:
      std::snprintf(name, sizeof name, "kode%02d", cell);
      return name;
    case ListingLabel::Data:
      std::snprintf(name, sizeof name, "data%02d", cell);
      return name;
  }
  return "";
}

}  // namespace

std::string Disassemble(const MachineState& state, std::string_view title) {
  const CodeReach reach = ReachFromP(state);
  ListingLabel label[kMemoryCells] = {};
  for (int cell = 0; cell < kMemoryCells; ++cell) {
    const int16_t word = state.memory[cell];
    if (!reach.code[cell] || !IsInstructionWord(word)) continue;
    const DecodedInstruction ins = DecodeInstruction(word);
    if (ins.opcode <= static_cast<int>(Opcode::Stop) || label[ins.address] != ListingLabel::None) {
      continue;  // TOM and STOP use no address
    }
    label[ins.address] = reach.code[ins.address] ? ListingLabel::Code : ListingLabel::Data;
  }
  int last = kMemoryCells - 1;  // the last cell listed: zero cells after it are left out
  while (last >= 0 && state.memory[last] == 0) --last;
  if (state.P <= last) label[state.P] = ListingLabel::Start;

  std::string text = "; " + std::string(title) + "\n";
  if (state.A != 0) text += "A=" + std::to_string(state.A) + "\n";
  text += "P=" + (state.P <= last ? std::string("start") : std::to_string(state.P)) + "\n";
  int location = 0;
  for (int cell = 0; cell <= last; ++cell) {
    const int16_t value = state.memory[cell];
    if (value == 0 && !reach.code[cell] && label[cell] == ListingLabel::None) continue;
    if (cell != location) text += "@ " + std::to_string(cell) + "\n";
    location = cell + 1;
    std::string line = ListingLabelName(label[cell], cell);
    if (!line.empty()) line += ":";
    line.append(line.size() < kLabelField ? kLabelField - line.size() : 1, ' ');
    const bool code = reach.code[cell] && IsInstructionWord(value);
    if (code) {
      const DecodedInstruction ins = DecodeInstruction(value);
      // The address in one column after the mnemonic, whether a label or a number.
      const std::string mnemonic = MnemonicName(ins.opcode);
      line += mnemonic;
      if (ins.opcode > static_cast<int>(Opcode::Stop)) {
        line.append(kMnemonicField - mnemonic.size(), ' ');
        line += ListingLabelName(label[ins.address], ins.address);
      } else if (ins.address != 0) {
        line.append(kMnemonicField - mnemonic.size(), ' ');
        line += std::to_string(ins.address);
      }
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
    text += line + "; " + address + FormatCellField(value);
    if (reach.code[cell] && !code) text += Tr("  (udføres som TOM)");
    text += "\n";
  }
  for (int cell = last + 1; cell < kMemoryCells; ++cell) {
    if (label[cell] != ListingLabel::None) {
      text += ListingLabelName(label[cell], cell) + " @ " + std::to_string(cell) + "\n";
    }
  }
  return text;
}

std::string VisibleText(std::string_view text) {
  std::string out;
  bool base = false;  // the character before can carry a combining mark
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    // A combining mark with nothing to sit on would sit on the quote around the text.
    const bool lone = c.valid && IsCombiningMark(c.ch) && !base;
    if (!c.valid || (!IsInvisible(c.ch) && !lone)) {
      out.append(text.substr(i, c.length));
      base = c.valid && c.ch > ' ';
      i += c.length;
      continue;
    }
    char shown[16];
    std::snprintf(shown, sizeof shown, "<U+%04X>", static_cast<unsigned>(c.ch));
    out += shown;
    base = false;
    i += c.length;
  }
  return out;
}

std::string ErrorLine(std::string_view fileName, const SourceError& error) {
  if (error.line == 0) return std::string(fileName) + ": " + error.message;
  return std::string(fileName) + ":" + std::to_string(error.line) + ":" +
         std::to_string(error.column) + ": " + error.message;
}

}  // namespace kviro
