/*
 * Resolves a function's bytecode ahead of running it, so that operand addresses and jump distances
 * are ready. For returns the form cached on the function or builds a new one, whose constructor
 * calls Decode. Decode marks instruction starts, checks jump targets against them, and only then
 * fills entries. Code that fails the first two steps loses all its entries, while a single
 * instruction that can't be resolved just stays kFormRaw. Stored addresses come from the operand
 * table, so a form holds only for the table generation it was built from.
 */
#include "src/script/vm/decoded_code.h"

#include <algorithm>
#include <vector>

#include "src/script/vm/bytecode.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"

namespace zrn {
namespace {

// Operand slots count cells of this size: slot 3 starts at byte 96 of its area.
constexpr uint32_t kCellSize = 32;
constexpr uint32_t kWordSize = 4;

// Bytes the interpreter moves past an instruction it does not jump from.
uint32_t AdvanceOf(uint32_t word) {
  // The highest range goes first, because its opcodes would also pass the kOpSkip8 test.
  const uint8_t opcode = InstructionOpcode(word);
  if (opcode >= kOpPairNone) return kPairSize;
  if (opcode >= kOpSkip8) return kShortSize;
  // Lower opcodes give their own length; the minimum of one word keeps a walk moving when that
  // length is 0.
  return std::max(InstructionLength(word), kWordSize);
}

// The form of an instruction by its opcode alone; kFormRaw for the opcodes
// the interpreter runs only from the instruction word.
DecodedForm PlainForm(uint8_t opcode) {
  switch (opcode) {
    case kOpJump: return kFormJump;
    case kOpBge: return kFormBge;
    case kOpBgt: return kFormBgt;
    case kOpBle: return kFormBle;
    case kOpBlt: return kFormBlt;
    case kOpBeq: return kFormBeq;
    case kOpBne: return kFormBne;
    case kOpCall: return kFormCall;
    case kOpIcall: return kFormIcall;
    case kOpNcall:
    case kOpNcalli: return kFormNcall;
    case kOpRts: return kFormRts;
    case kOpInc: return kFormInc;
    case kOpDec: return kFormDec;
    case kOpPush: return kFormPushOne;
    case kOpPop: return kFormPopOne;
    case kOpImove: return kFormImove;
    case kOpMove: return kFormMove;
    case kOpMovec: return kFormMovec;
    case kOpMovev: return kFormMovev;
    case kOpCitf: return kFormCitf;
    case kOpCfti: return kFormCfti;
    case kOpNoti: return kFormNoti;
    case kOpCmpi: return kFormCmpi;
    case kOpCmpf: return kFormCmpf;
    case kOpAddi: return kFormAddi;
    case kOpSubi: return kFormSubi;
    case kOpMuli: return kFormMuli;
    case kOpDivi: return kFormDivi;
    case kOpModi: return kFormModi;
    case kOpAndi: return kFormAndi;
    case kOpOri: return kFormOri;
    case kOpEori: return kFormEori;
    case kOpLsli: return kFormLsli;
    case kOpAsri: return kFormAsri;
    case kOpAddf: return kFormAddf;
    case kOpSubf: return kFormSubf;
    case kOpMulf: return kFormMulf;
    case kOpDivf: return kFormDivf;
    case kOpAddv: return kFormAddv;
    case kOpSubv: return kFormSubv;
    case kOpCrossv: return kFormCrossv;
    case kOpScalev: return kFormScalev;
    case kOpDotv: return kFormDotv;
    default: return kFormRaw;
  }
}

// A compare and the conditional branch after it as one form.
DecodedForm FusedForm(DecodedForm compare, uint8_t branch) {
  // Works only while the fused forms and the branch opcodes run in the same order, bge to bne: blt
  // is three after bge, so cmpi with blt gives kFormCmpiBlt.
  const auto first = compare == kFormCmpi ? kFormCmpiBge : kFormCmpfBge;
  return static_cast<DecodedForm>(first + (branch - kOpBge));
}

// Which operands a form reads: entries [first, first + count) of A, B, C.
struct OperandSpan {
  uint32_t first = 0;
  uint32_t count = 0;
};

OperandSpan SpanOf(DecodedForm form) {
  // The comparisons depend on how DecodedForm is grouped by operand count, so a new form has to go
  // into the group that matches what it reads.
  if (form < kFormInc) return {};
  if (form < kFormImove) return {0, 1};
  if (form == kFormImove) return {1, 1};
  if (form < kFormAddi) return {0, 2};
  return {0, 3};
}

// Bytes of the instruction a form reads, its operand indexes included.
uint32_t BytesRead(DecodedForm form) {
  const OperandSpan span = SpanOf(form);
  // The last operand index takes two bytes at the start of its word: a triple needs 4 * 3 + 2 = 14
  // bytes, imove 4 * 2 + 2 = 10.
  return span.count == 0 ? kWordSize : kWordSize * (span.first + span.count) + 2;
}

// Where a jump or branch goes, as the interpreter reads it from the word.
void DescribeJump(uint32_t word, DecodedEntry& entry) {
  // A backward distance wraps to a large unsigned value that still lands right when added to an
  // address: imm -3 stands for -12.
  entry.offset = static_cast<uintptr_t>(intptr_t{InstructionImm(word)} * kWordSize);
  entry.frameMask = static_cast<int32_t>(AdvanceOf(word));
}

bool OwnsLocals(const FunctionRecord& function) {
  return (function.flags & kFuncScript) != 0 && !function.locals.empty();
}

}  // namespace

const DecodedCode* DecodedCode::For(FunctionRecord& function, const OperandTable& operands,
                                    const void* const* localsLocation) {
  if (function.code == nullptr || function.codeBytes == 0) return nullptr;
  const DecodedCode* held = function.decoded.get();
  if (held == nullptr ||
      !held->Describes(function.code, function.codeBytes, operands.Generation())) {
    // Replacing the held form drops the function's share of the old one, so Renew follows to make
    // kept views of it stale.
    function.decoded = std::make_shared<const DecodedCode>(function, operands, localsLocation);
    Renew();
  }
  return function.decoded.get();
}

DecodedCode::DecodedCode(const FunctionRecord& function, const OperandTable& operands,
                         const void* const* localsLocation)
    : codeStart_(reinterpret_cast<uintptr_t>(function.code)),
      bytes_(function.codeBytes),
      generation_(operands.Generation()),
      entries_(std::make_unique<DecodedEntry[]>(bytes_ / kWordSize + 1)) {
  closed_ = Decode(function, operands, localsLocation);
  // Without entries the object still answers Describes, so For doesn't decode the same unclosed
  // code again on its next call.
  if (!closed_) entries_.reset();
  plainFrame_ = (function.flags & (kFuncScript | kFuncPlainParams)) ==
                (kFuncScript | kFuncPlainParams);
  // Parameters are skipped. Among the other locals, one non-constant static array with elements is
  // enough to need storage, unless the function is flagged kFuncNoLocalStorage.
  for (size_t n = function.paramCount; plainFrame_ && n < function.locals.size(); ++n) {
    const Variable& local = *function.locals[n];
    plainFrame_ = (function.flags & kFuncNoLocalStorage) != 0 || !local.IsStaticArray() ||
                  local.ElementCount() == 0 || (local.flags & kVarConst) != 0;
  }
  plainFrame_ = plainFrame_ && function.paramCount <= function.locals.size();
}

bool DecodedCode::Decode(const FunctionRecord& function, const OperandTable& operands,
                         const void* const* localsLocation) {
  const auto* code = static_cast<const uint8_t*>(function.code);
  // The instruction starts met walking from the first word.
  std::vector<bool> starts(bytes_ / kWordSize + 1, false);
  uint8_t lastOpcode = kOpNop;
  uint32_t offset = 0;
  while (offset + kWordSize <= bytes_) {
    // Entries exist per word, so an instruction starting off a word boundary would have none of
    // its own.
    if (offset % kWordSize != 0) return false;
    const auto word = LoadValue<uint32_t>(code + offset);
    starts[offset / kWordSize] = true;
    lastOpcode = InstructionOpcode(word);
    offset += AdvanceOf(word);
  }
  // Anything but rts or jump at the end could run on past the code. Code shorter than one word
  // fails here too.
  if (offset == 0 || (lastOpcode != kOpRts && lastOpcode != kOpJump)) return false;
  for (offset = 0; offset + kWordSize <= bytes_; offset += kWordSize) {
    if (!starts[offset / kWordSize]) continue;
    const auto word = LoadValue<uint32_t>(code + offset);
    const uint8_t opcode = InstructionOpcode(word);
    if (opcode < kOpJump || opcode > kOpBne) continue;
    // Targets count from the branch itself, in 64 bits so that a negative one stays negative: at
    // byte 8, imm -2 reaches 0, while imm -3 gives -4 and is refused before starts is indexed.
    const int64_t target = int64_t{offset} + int64_t{InstructionImm(word)} * kWordSize;
    if (target < 0 || target + kWordSize > bytes_ || !starts[static_cast<size_t>(target) / kWordSize]) {
      return false;
    }
  }

  // Locals are read from the frame only where the frame surely has an area
  // of its own; elsewhere such operands go through the table as before.
  const bool framed = OwnsLocals(function);
  // Turns an operand index into an address that needs no table at run time, and leaves out
  // untouched on failure. Index 0 is never resolved.
  const auto decodeOperand = [&](uint16_t index, DecodedEntry& out) {
    if (index == 0 || index >= operands.Size()) return false;
    const OperandRecord& record = operands[index];
    if (record.member != 0) return false;
    const uintptr_t cell = uintptr_t{record.slot} * kCellSize;
    // The record points at its own base, so the address is fixed: slot 3 gives base + 96. For a
    // local the same slot gives just 96, to be added to whichever frame is running.
    if (record.location == &record.base) {
      if (record.base == nullptr) return false;
      out.offset = reinterpret_cast<uintptr_t>(record.base) + cell;
      out.frameMask = 0;
      return true;
    }
    if (framed && record.location == localsLocation) {
      out.offset = cell;
      out.frameMask = -1;
      return true;
    }
    return false;
  };
  // A method call is decoded when its site names an instance operand with
  // an address; its arguments as far as the leading ones have addresses.
  const std::vector<CallSiteRecord>* sites =
      function.module != nullptr ? &function.module->CallSites() : nullptr;
  // The leading operands of a call's argument list from byte from up to
  // end that have addresses, at most max of them: their count.
  const auto decodeArguments = [&](uint32_t from, uint32_t end, DecodedEntry* out, uint32_t max) {
    const uint32_t listEnd = std::min(end, bytes_);
    uint8_t count = 0;
    for (uint32_t slot = from; slot + 2 <= listEnd && count < max; slot += 2) {
      // Stopping at the first failure keeps the count an unbroken prefix: a local, a member and
      // another local give 1.
      if (!decodeOperand(LoadValue<uint16_t>(code + slot), out[count])) break;
      ++count;
    }
    return count;
  };
  const auto decodeCall = [&](uint32_t at, uint32_t word, DecodedCall& call) {
    const auto imm = static_cast<uint16_t>(InstructionImm(word));
    if (sites == nullptr || (imm & kImmFrameless) != 0) return false;
    call.site = static_cast<uint16_t>(imm & kCallSiteMask);
    if (call.site >= sites->size()) return false;
    call.instanceOperand = (*sites)[call.site].instanceOperand;
    if (call.instanceOperand == 0 ||
        !decodeOperand(static_cast<uint16_t>(call.instanceOperand - 1u), call.instance)) {
      return false;
    }
    call.managed = (imm & kImmManaged) != 0;
    call.length = static_cast<uint16_t>(AdvanceOf(word));
    call.argumentCount =
        decodeArguments(at + kWordSize, at + call.length, call.arguments, DecodedCall::kMaxArguments);
    return true;
  };
  // A call without an instance of a function of a module's own table.
  const auto decodePlainCall = [&](uint32_t at, uint32_t word, DecodedPlainCall& call) {
    const auto imm = static_cast<uint16_t>(InstructionImm(word));
    if (sites == nullptr) return false;
    call.site = static_cast<uint16_t>(imm & kCallSiteMask);
    if (call.site >= sites->size()) return false;
    const CallSiteRecord& site = (*sites)[call.site];
    if (site.instanceOperand != 0 || site.cls != nullptr || site.valueType != nullptr ||
        site.module == nullptr) {
      return false;
    }
    call.length = static_cast<uint16_t>(AdvanceOf(word));
    // The register mask word comes before the argument list.
    if (call.length < 2 * kWordSize || at + 2 * kWordSize > bytes_) return false;
    call.mask = LoadValue<uint32_t>(code + at + kWordSize);
    call.savedBytes = SavedRegisterBytes(call.mask);
    call.argumentCount = decodeArguments(at + 2 * kWordSize, at + call.length, call.arguments,
                                         DecodedPlainCall::kMaxArguments);
    return true;
  };
  // Where each decoded call's form is, to point it at its record once the
  // records no longer move.
  std::vector<uint32_t> callEntries;
  std::vector<uint32_t> plainCallEntries;
  for (offset = 0; offset + kWordSize <= bytes_; offset += kWordSize) {
    if (!starts[offset / kWordSize]) continue;
    const auto word = LoadValue<uint32_t>(code + offset);
    DecodedForm form = PlainForm(InstructionOpcode(word));
    if (form == kFormRaw) continue;
    if (form == kFormIcall) {
      DecodedCall call;
      if (decodeCall(offset, word, call)) {
        form = kFormMethodCall;
        calls_.push_back(call);
        callEntries.push_back(offset / kWordSize);
      }
      entries_[offset / kWordSize].form = form;
      continue;
    }
    if (form == kFormCall) {
      DecodedPlainCall call;
      if (decodePlainCall(offset, word, call)) {
        form = kFormPlainCall;
        plainCalls_.push_back(call);
        plainCallEntries.push_back(offset / kWordSize);
      }
      entries_[offset / kWordSize].form = form;
      continue;
    }
    // Other counts than one run from the instruction word.
    if ((form == kFormPushOne || form == kFormPopOne) && InstructionImm(word) != 1) continue;
    const uint32_t read = BytesRead(form);
    // An operand index past the instruction's length or the code's end would be read from
    // unrelated bytes, so such an instruction stays raw.
    if (read > AdvanceOf(word) || offset + read > bytes_) continue;
    const OperandSpan span = SpanOf(form);
    // Operands are gathered here first, so an instruction that resolves only in part writes
    // nothing into the entries.
    DecodedEntry decoded[3];
    bool resolved = true;
    for (uint32_t k = 0; k < span.count && resolved; ++k) {
      const uint32_t entry = span.first + k;
      // An operand's index sits one word after the word whose entry will hold its address: B is
      // read at byte 8 and goes to entry at + 1.
      resolved = decodeOperand(LoadValue<uint16_t>(code + offset + kWordSize * (entry + 1)),
                               decoded[k]);
    }
    if (!resolved) continue;
    const uint32_t at = offset / kWordSize;
    for (uint32_t k = 0; k < span.count; ++k) {
      entries_[at + span.first + k].offset = decoded[k].offset;
      entries_[at + span.first + k].frameMask = decoded[k].frameMask;
    }
    if (form <= kFormBne) {
      DescribeJump(word, entries_[at]);
    } else if (form == kFormImove) {
      entries_[at].offset = LoadValue<uint32_t>(code + offset + kWordSize);
      entries_[at].frameMask = static_cast<int32_t>(AdvanceOf(word));
    } else if ((form == kFormCmpi || form == kFormCmpf) && offset + kPairSize + kWordSize <= bytes_) {
      const auto next = LoadValue<uint32_t>(code + offset + kPairSize);
      const uint8_t branch = InstructionOpcode(next);
      if (branch >= kOpBge && branch <= kOpBne) {
        // The compare's operands fill two entries, which leaves the third for the branch. The loop
        // still gives the branch its own form later, for jumps that land on it directly.
        form = FusedForm(form, branch);
        DescribeJump(next, entries_[at + 2]);
      }
    }
    entries_[at].form = form;
  }
  // Both vectors have stopped growing, so addresses into them now hold, and since the class can't
  // be copied they hold for the object's life.
  for (size_t n = 0; n < calls_.size(); ++n) {
    entries_[callEntries[n]].offset = reinterpret_cast<uintptr_t>(&calls_[n]);
  }
  for (size_t n = 0; n < plainCalls_.size(); ++n) {
    entries_[plainCallEntries[n]].offset = reinterpret_cast<uintptr_t>(&plainCalls_[n]);
  }
  return true;
}

}  // namespace zrn
