/*
 * Turns compiled bytecode into readable text without running it. ListFunction steps through a
 * function by instruction length and hands each address to ListInstruction, which prints the
 * position and mnemonic and then picks an operand layout by opcode. Operand indexes go through
 * OperandText and the module's operand table, while calls find their callee through the module's
 * call sites. The last file and line stay in the object between calls, so code has to be listed in
 * the order it should read.
 */
#include "src/script/vm/bytecode_listing.h"

#include <cstdio>
#include <cstring>

#include "src/script/vm/bytecode.h"
#include "src/script/vm/script_context.h"

namespace zrn {

namespace {

// Indexed directly by opcode, so the order has to follow the opcode numbering: jump is entry 13
// and move is entry 38. The empty strings keep later names at their numbers.
const char* const kMnemonics[128] = {
    "nop",   "error",  "wait",    "tcall",  "ncall",  "ncalli", "call",  "icall", "rts",   "new",
    "debug", "imove",  "error",   "jump",   "bge",    "bgt",    "ble",   "blt",   "beq",   "bne",
    "",      "delete", "release", "inc",    "dec",    "push",   "pushc", "pushp", "pushs", "pushv",
    "pushr", "pop",    "popc",    "popp",   "pops",   "popv",   "popr",  "",      "move",  "movec",
    "moves", "movev",  "movea",   "movem",  "movefm", "movetm", "citf",  "cfti",  "ifv",   "itv",
    "noti",  "cmpi",   "cmpc",    "cmpm",   "cmpcm",  "cmpmc",  "cmpf",  "cmpv",  "cmps",  "sizeof",
    "",      "clampf", "clampi",  "ffv",    "ftv",    "cfv",    "ctv",   "modi",  "addi",  "addf",
    "addv",  "adds",   "andi",    "ori",    "eori",   "lsli",   "asri",  "subi",  "subf",  "subv",
    "muli",  "mulf",   "crossv",  "scalev", "dotv",   "divi",   "divf",
};

uint16_t Word16(const uint8_t* instruction, uint32_t offset) {
  return LoadValue<uint16_t>(instruction + offset);
}

// Six digits is a minimum width, not a limit: 20 gives 0x000014, while -4 wraps in the 32-bit cast
// and gives 0xfffffffc.
std::string Hex6(int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%06x", static_cast<uint32_t>(value));
  return text;
}

}  // namespace

std::string BytecodeListing::ListingName(const std::string& sourcePath) {
  if (sourcePath.empty() || sourcePath[0] == '/' || sourcePath[0] == '\\' ||
      sourcePath.find(':') != std::string::npos || sourcePath.find("..") != std::string::npos) {
    return "";
  }
  const size_t slash = sourcePath.find_last_of("/\\");
  const size_t dot = sourcePath.rfind('.');
  // A dot before the last slash belongs to a directory, so the suffix is appended instead:
  // lib.d/main gives lib.d/main.lst, and so does lib.d/main.x by replacement.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return sourcePath + ".lst";
  }
  return sourcePath.substr(0, dot) + ".lst";
}

// Tries the declared name first, then a constant's value, then an address. An index past the table
// gives ? and an operand with no declared variable gives [0x0].
std::string BytecodeListing::OperandText(uint16_t index) const {
  OperandTable& table = module_.Operands();
  if (index >= table.Size()) return "?";
  const Variable* const variable = table[index].declared;
  if (variable == nullptr) return "[0x0]";
  ScriptContext* const context = module_.Context();
  // A name counts only when the context's string pool knows it; otherwise the variable falls
  // through to its value or address.
  if (variable->name != nullptr && variable->name[0] != '\0' && context != nullptr &&
      context->FindPooledString(variable->name) != nullptr) {
    return variable->name;
  }
  char text[256];
  if ((variable->flags & kVarConst) != 0) {
    switch (variable->Kind()) {
      case kKindInt:
        std::snprintf(text, sizeof text, "_i%d", variable->value.i);
        return text;
      case kKindFloat:
        std::snprintf(text, sizeof text, "_f%lf", static_cast<double>(variable->value.f));
        return text;
      case kKindVector: {
        float xyz[3] = {};
        if (variable->value.p != nullptr) std::memcpy(xyz, variable->value.p, sizeof xyz);
        std::snprintf(text, sizeof text, "_v<%lf,%lf,%lf>", static_cast<double>(xyz[0]),
                      static_cast<double>(xyz[1]), static_cast<double>(xyz[2]));
        return text;
      }
      case kKindString:
        return std::string("_s'") + (variable->value.text != nullptr ? variable->value.text : "") +
               "'";
      case kKindTypename: {
        const auto* const type = static_cast<const VarType*>(variable->value.p);
        return std::string("_T(") + (type != nullptr ? type->Name() : "") + ")";
      }
      default:
        std::snprintf(text, sizeof text, "_c%x", static_cast<uint32_t>(variable->value.raw));
        return text;
    }
  }
  std::snprintf(text, sizeof text, "[0x%x]",
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(variable)));
  return text;
}

void BytecodeListing::ListFunctionHeader(const Class* cls, const FunctionRecord& function) {
  if (cls != nullptr) {
    out_ << cls->Name() << "::" << function.name << "()\n";
  } else {
    out_ << function.name << "()\n";
  }
}

void BytecodeListing::ListInstruction(const uint8_t* instruction, const uint8_t* codeStart) {
  const auto word = LoadValue<uint32_t>(instruction);
  const uint8_t opcode = InstructionOpcode(word);
  const int16_t imm = InstructionImm(word);
  const ScriptDebugInfo* const info = module_.DebugInfo();
  const char* file = nullptr;
  int32_t line = 0;
  // An instruction with no recorded position keeps the line of the one before it. The file heading
  // appears only when the file changes, even across functions.
  if (info != nullptr && info->Position(instruction, file, line)) {
    if (file != nullptr && lastFile_ != file) {
      out_ << "//" << file << "\n";
      lastFile_ = file;
    }
    lastLine_ = line;
  }
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%06d:0x%08x:\t", lastLine_,
                static_cast<uint32_t>(instruction - codeStart));
  out_ << prefix;
  if (opcode == kOpNop || opcode == kOpError1 || opcode == kOpError12) {
    out_ << (opcode == kOpNop ? "nop\n" : "error\n") << "\n";
    return;
  }
  if (opcode == kOpRts) {
    out_ << "rts\n";
    return;
  }
  out_ << kMnemonics[opcode] << "\t";
  // Lambdas, so that an operand is read only when its layout calls for it: a short instruction may
  // end before byte 8 or 12.
  const auto A = [&] { return OperandText(Word16(instruction, 4)); };
  const auto B = [&] { return OperandText(Word16(instruction, 8)); };
  const auto C = [&] { return OperandText(Word16(instruction, 12)); };
  const int64_t offset = instruction - codeStart;
  switch (opcode) {
    case kOpWait:
      if (Word16(instruction, 4) != 0) out_ << A();
      break;
    case kOpTcall:
    case kOpNcall:
    case kOpNcalli:
    case kOpCall:
    case kOpIcall: {
      // The immediate also carries flags, so only the masked part may index the table. An index
      // out of range leaves just the mnemonic.
      const uint32_t siteIndex = static_cast<uint16_t>(imm) & kCallSiteMask;
      const std::vector<CallSiteRecord>& sites = module_.CallSites();
      if (siteIndex >= sites.size()) break;
      const CallSiteRecord& site = sites[siteIndex];
      const VarType* owner = site.cls != nullptr ? site.cls : site.valueType;
      if (site.valueType != nullptr) out_ << site.valueType->Name() << ".";
      if ((site.instanceOperand != 0 || opcode == kOpNcalli) && site.module != nullptr &&
          site.classIndex < site.module->Types().size()) {
        owner = site.module->Types()[site.classIndex];
      }
      if (site.instanceOperand != 0 || opcode == kOpNcalli) {
        // instanceOperand is the operand index plus one, with 0 for no instance, so 5 means
        // operand 4. The declared type of that operand is the last resort for finding an owner.
        if (owner == nullptr && site.instanceOperand != 0 &&
            site.instanceOperand - 1u < module_.Operands().Size()) {
          const Variable* const holder = module_.Operands()[site.instanceOperand - 1u].declared;
          if (holder != nullptr) owner = VarType::GetTypeInfo(*holder);
        }
        if (owner != nullptr) out_ << owner->Name() << ".";
      }
      // Function numbers count from 1 in the owner's table, or in the module's when there is no
      // owner: 3 picks element 2, and 0 or a number past the end prints as ?.
      const std::vector<FunctionRecord*>* table =
          owner != nullptr ? &owner->Functions()
                           : (site.module != nullptr ? &site.module->Functions() : nullptr);
      const FunctionRecord* callee =
          table != nullptr && site.function >= 1 && site.function <= table->size()
              ? (*table)[site.function - 1u]
              : nullptr;
      out_ << (callee != nullptr ? callee->name : "?") << "(";
      // A call has a register mask word before its arguments, so its list starts at byte 8 and its
      // third two-byte index is at 12. An unknown callee lists none, since the count comes from
      // it.
      const uint32_t first = opcode == kOpCall ? 8 : 4;
      for (uint32_t n = 0; callee != nullptr && n < callee->paramCount; ++n) {
        if (n != 0) out_ << ", ";
        out_ << OperandText(Word16(instruction, first + 2 * n));
      }
      out_ << ")";
      break;
    }
    case kOpNew: {
      // The instruction embeds a module pointer that is dereferenced here, so that module has to
      // be alive while the code is listed.
      auto* const owner = LoadValue<ScriptModule*>(instruction + 8);
      out_ << OperandText(Word16(instruction, 16)) << ", ";
      const auto index = static_cast<uint16_t>(imm);
      if (owner != nullptr && index < owner->Types().size()) out_ << owner->Types()[index]->Name();
      break;
    }
    case kOpDebug:
      break;
    case kOpImove: {
      const uint16_t destination = Word16(instruction, 8);
      const Variable* const declared = destination < module_.Operands().Size()
                                           ? module_.Operands()[destination].declared
                                           : nullptr;
      out_ << B() << ", ";
      char text[64];
      // The immediate is raw bits, and the destination's kind tells how to read them: 0x3f800000
      // prints as 1.00000 for a float and as hex otherwise.
      if (declared != nullptr && declared->Kind() == kKindFloat) {
        std::snprintf(text, sizeof text, "%.5lf",
                      static_cast<double>(LoadValue<float>(instruction + 4)));
      } else {
        std::snprintf(text, sizeof text, "0x%06x", LoadValue<uint32_t>(instruction + 4));
      }
      out_ << text;
      break;
    }
    default:
      // The order of these tests matters: ifv and itv fall inside the move range and must be
      // caught first. A jump counts words from its own start, so imm -3 at byte 32 gives 0x000014.
      if (opcode >= kOpJump && opcode <= kOpSkip8) {
        out_ << Hex6(offset + imm * 4);
      } else if (opcode >= kOpDelete && opcode <= kOpPairNone) {
        out_ << A();
      } else if (opcode == kOpIfv) {
        out_ << B() << ", " << A() << "[" << Hex6(imm) << "]";
      } else if (opcode == kOpItv) {
        out_ << B() << "[" << Hex6(imm) << "], " << A();
      } else if (opcode >= kOpMove && opcode <= kOpPairNone60) {
        out_ << B() << ", " << A();
      } else if (opcode == kOpClampf || opcode == kOpClampi) {
        out_ << C() << ", " << A() << ", " << B();
      } else if (opcode == kOpFfv || opcode == kOpCfv) {
        out_ << B() << ", " << A() << "[" << C() << "]";
      } else if (opcode == kOpFtv || opcode == kOpCtv) {
        out_ << B() << "[" << C() << "], " << A();
      } else {
        out_ << C() << ", " << A() << ", " << B();
      }
      break;
  }
  out_ << "\n";
}

void BytecodeListing::ListFunction(const Class* cls, const FunctionRecord& function,
                                   const uint8_t* code, uint32_t size) {
  ListFunctionHeader(cls, function);
  for (uint32_t at = 0; at < size;) {
    const auto word = LoadValue<uint32_t>(code + at);
    const uint32_t length = InstructionLength(word);
    ListInstruction(code + at, code);
    // A zero length would never advance, so the listing ends after printing that instruction.
    if (length == 0) break;
    at += length;
  }
}

}  // namespace zrn
