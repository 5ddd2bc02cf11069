/*
 * Puts one finished step into a line of text by comparing the machine before and after it; nothing
 * is executed or changed here. The instruction and its operands come from the state before, since
 * the step may have overwritten them, and results come from the state after. DescribeStep picks
 * the sentence by opcode, and the four arithmetic cases share a helper that shows the exact result
 * beside what A kept.
 */
#include "core/step_text.h"

#include <cstdio>

#include "core/assembler.h"
#include "core/texts.h"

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
  return Fill(Tr("%1, de sidste fire cifre: %2"), {std::to_string(exact), std::to_string(kept)});
}

// "A = A op celle NN = a op m = result" for ADD, SUB, MULT and DIV.
std::string Arithmetic(const std::string& head, char op, int address, int32_t a, int32_t m,
                       int64_t exact, int32_t kept) {
  const std::string sign(1, op);
  // %1 stands twice in the text, so the sign fills both places: 17 in A and -3 in cell 50 give "A
  // = A + celle 50 = 17 + (-3) = 14" after the head.
  return head + Fill(Tr("A = A %1 celle %2 = %3 %1 %4 = %5"),
                     {sign, TwoDigits(address), Operand(a), Operand(m), Result(exact, kept)});
}

}  // namespace

std::string DescribeStep(const MachineState& before, const MachineState& after,
                         StepOutcome outcome) {
  const int16_t word = before.memory[before.P];
  // Returns before anything is decoded, so the mnemonic and the switch below see instruction words
  // only.
  if (!IsInstructionWord(word)) {
    return Fill(Tr("celle %1 = %2 er ingen ordre: intet sker"),
                {TwoDigits(before.P), std::to_string(word)});
  }
  const DecodedInstruction ins = DecodeInstruction(word);
  const int address = ins.address;
  const std::string cell = TwoDigits(address);
  const std::string head = MnemonicName(ins.opcode) + " " + TwoDigits(address) + ": ";
  const int32_t a = before.A;
  const int32_t m = before.memory[address];
  const std::string next = TwoDigits(after.P);
  switch (static_cast<Opcode>(ins.opcode)) {
    case Opcode::Tom:
      return head + Tr("tom ordre, intet sker");
    case Opcode::Stop:
      return head + Tr("programmet stopper");
    case Opcode::Hent:
      return head + Fill(Tr("A = celle %1 = %2"), {cell, std::to_string(after.A)});
    case Opcode::Gem:
      return head + Fill(Tr("celle %1 = A = %2"), {cell, std::to_string(after.memory[address])});
    case Opcode::Add:
      // Here and in the cases below, a is widened to 64 bits before the operation, so that Result
      // compares the exact value with what A kept.
      return Arithmetic(head, '+', address, a, m, int64_t{a} + m, after.A);
    case Opcode::Sub:
      return Arithmetic(head, '-', address, a, m, int64_t{a} - m, after.A);
    case Opcode::Mult:
      return Arithmetic(head, '*', address, a, m, int64_t{a} * m, after.A);
    case Opcode::Div:
      // Testing m as well as the outcome keeps the division below from dividing by 0. The quotient
      // is cut toward zero: -7 / 2 gives -3.
      if (m == 0 || outcome == StepOutcome::DivisionByZero) {
        return head + Fill(Tr("celle %1 = 0: division med 0, programmet stopper"), {cell});
      }
      return Arithmetic(head, '/', address, a, m, int64_t{a} / m, after.A);
    case Opcode::Ind:
      if (outcome == StepOutcome::Aborted) return head + Tr("intet tal læst, programmet stopper");
      return head + Fill(Tr("celle %1 = %2 (læst)"), {cell, std::to_string(after.memory[address])});
    case Opcode::Ud:
      return head + Fill(Tr("celle %1 = %2 (skrevet)"), {cell, std::to_string(m)});
    case Opcode::Hop:
      return head + "P = " + next;
    case Opcode::Hnul:
      // The condition is read from A before the step and P from the state after it, so the line
      // names the next cell whether or not the jump was taken.
      return head + Fill(a == 0 ? Tr("A er %1, P = %2") : Tr("A er %1, ikke 0, P = %2"),
                         {std::to_string(a), next});
    case Opcode::Hneg:
      return head +
             Fill(a < 0 ? Tr("A er %1, negativ, P = %2") : Tr("A er %1, ikke negativ, P = %2"),
                  {std::to_string(a), next});
  }
  return head;
}

}  // namespace kviro
