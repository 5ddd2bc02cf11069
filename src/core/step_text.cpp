#include "core/step_text.h"

#include <cstdio>

#include "core/assembler.h"

namespace kviro {

namespace {

// A cell's address or P as two digits.
std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// A value as an operand of + - * /: a negative one in parentheses.
std::string Operand(int32_t value) {
  return value < 0 ? "(" + std::to_string(value) + ")" : std::to_string(value);
}

// The result of an arithmetic step: the value, and when A could not hold it, what it kept.
std::string Result(int64_t exact, int32_t kept) {
  if (exact == kept) return std::to_string(kept);
  return std::to_string(exact) + ", de sidste fire cifre: " + std::to_string(kept);
}

// "A = A op celle NN = a op m = result" for ADD, SUB, MULT and DIV.
std::string Arithmetic(const std::string& head, char op, int address, int32_t a, int32_t m,
                       int64_t exact, int32_t kept) {
  return head + "A = A " + op + " celle " + TwoDigits(address) + " = " + Operand(a) + " " + op +
         " " + Operand(m) + " = " + Result(exact, kept);
}

}  // namespace

std::string DescribeStep(const MachineState& before, const MachineState& after,
                         StepOutcome outcome) {
  const int16_t word = before.memory[before.P];
  if (!IsInstructionWord(word)) {
    return "celle " + TwoDigits(before.P) + " = " + std::to_string(word) +
           " er ingen ordre: intet sker";
  }
  const DecodedInstruction ins = DecodeInstruction(word);
  const int address = ins.address;
  const std::string cell = "celle " + TwoDigits(address);
  const std::string head = MnemonicName(ins.opcode) + " " + TwoDigits(address) + ": ";
  const int32_t a = before.A;
  const int32_t m = before.memory[address];
  const std::string next = "P = " + TwoDigits(after.P);
  switch (static_cast<Opcode>(ins.opcode)) {
    case Opcode::Tom:
      return head + "tom ordre, intet sker";
    case Opcode::Stop:
      return head + "programmet stopper";
    case Opcode::Hent:
      return head + "A = " + cell + " = " + std::to_string(after.A);
    case Opcode::Gem:
      return head + cell + " = A = " + std::to_string(after.memory[address]);
    case Opcode::Add:
      return Arithmetic(head, '+', address, a, m, int64_t{a} + m, after.A);
    case Opcode::Sub:
      return Arithmetic(head, '-', address, a, m, int64_t{a} - m, after.A);
    case Opcode::Mult:
      return Arithmetic(head, '*', address, a, m, int64_t{a} * m, after.A);
    case Opcode::Div:
      if (m == 0 || outcome == StepOutcome::DivisionByZero) {
        return head + cell + " = 0: division med 0, programmet stopper";
      }
      return Arithmetic(head, '/', address, a, m, int64_t{a} / m, after.A);
    case Opcode::Ind:
      if (outcome == StepOutcome::Aborted) return head + "intet tal læst, programmet stopper";
      return head + cell + " = " + std::to_string(after.memory[address]) + " (læst)";
    case Opcode::Ud:
      return head + cell + " = " + std::to_string(m) + " (skrevet)";
    case Opcode::Hop:
      return head + next;
    case Opcode::Hnul:
      return head + "A er " + std::to_string(a) + (a == 0 ? "" : ", ikke 0") + ", " + next;
    case Opcode::Hneg:
      return head + "A er " + std::to_string(a) + (a < 0 ? ", negativ" : ", ikke negativ") + ", " +
             next;
  }
  return head;
}

}  // namespace kviro
