#pragma once
// The interpreter's own form of a script function's code, made the first
// time the function runs: for each 4-byte word of the bytecode, the form of
// the instruction that starts there, and for the forms that read operands
// their addresses without the walk through the operand table. The bytecode
// is never changed and positions keep their meaning, so listings, error
// reports, stack traces and the debugger see the same code.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zrn {

class DecodedCode;
class OperandTable;
struct FunctionRecord;

// One entry per 4-byte word of code; the entry of an instruction's first
// word holds its form. Operand k (A, B, C at bytes 4, 8, 12) of a form that
// reads operands is entry w + k, its address (frame locals & frameMask) +
// offset: a local or parameter has an all-ones mask and its cell's offset in
// the locals area, a global, register or constant a zero mask and its
// absolute address. Entries no operand takes hold what the form would read
// from the instruction word: a jump's or branch's first entry the byte
// distance to its target in offset and its length (where it goes when not
// taken) in frameMask, as entry 2 of a compare fused with the branch after
// it does for that branch; imove's first entry its immediate and length.
struct DecodedEntry {
  uintptr_t offset = 0;
  int32_t frameMask = 0;
  uint8_t form = 0;
};

// What a method call's form reads: the address of the cell holding the
// instance and of its leading arguments, each as an operand entry is, and
// what the run checks the call site still says. The call resolves its
// function at run time as any icall does.
struct DecodedCall {
  static constexpr uint32_t kMaxArguments = 2;
  DecodedEntry instance;
  DecodedEntry arguments[kMaxArguments];
  uint16_t site = 0;             // index in the module's call sites
  uint16_t instanceOperand = 0;  // the site's, operand index + 1
  uint8_t argumentCount = 0;     // leading operands resolved
  bool managed = false;          // the instance cell holds a managed reference
  uint16_t length = 0;           // bytes to the next instruction
};

// What a call of a script function without an instance reads: the address
// of each leading argument, as an operand entry is, and what the run found
// the site names. The call resolves its function at run time as any call
// does, and keeps what it found while nothing it was made from changed.
struct DecodedPlainCall {
  static constexpr uint32_t kMaxArguments = 4;
  DecodedEntry arguments[kMaxArguments];
  uint16_t site = 0;          // index in the module's call sites
  uint8_t argumentCount = 0;  // leading operands resolved
  uint16_t length = 0;        // bytes to the next instruction
  uint32_t mask = 0;          // the registers the call saves
  uint32_t savedBytes = 0;    // the value stack they take
  // Valid while `epoch` is DecodedCode::Epoch(), which every change of a
  // function table or of profiling renews: the function called with the
  // decoded form of its code, or null when the call takes the general form.
  mutable FunctionRecord* target = nullptr;
  mutable const DecodedCode* targetCode = nullptr;
  mutable uint32_t epoch = 0;
};

// kFormRaw reads the instruction word and dispatches on its opcode, with
// operands resolved through the table; every other form has its operands
// here, none of them an instance member, so each resolves to an address.
enum DecodedForm : uint8_t {
  kFormRaw = 0,
  // No operands: the body reads what it needs from the instruction word.
  kFormJump,
  kFormBge,
  kFormBgt,
  kFormBle,
  kFormBlt,
  kFormBeq,
  kFormBne,
  kFormCall,
  kFormIcall,
  // An icall on an instance a local or global holds, its instance and
  // arguments resolved in the DecodedCall its first entry's offset points at.
  kFormMethodCall,
  // A call of a script function without an instance, its arguments
  // resolved in the DecodedPlainCall its first entry's offset points at.
  kFormPlainCall,
  kFormNcall,
  kFormRts,
  // One operand.
  kFormInc,
  kFormDec,
  // The push and pop of a single value (a count of 1).
  kFormPushOne,
  kFormPopOne,
  kFormImove,  // its destination B
  // Operand pairs.
  kFormMove,
  kFormMovec,
  kFormMovev,
  kFormCitf,
  kFormCfti,
  kFormNoti,
  kFormCmpi,
  kFormCmpf,
  // A compare with the conditional branch that follows it, run as the two
  // instructions they are.
  kFormCmpiBge,
  kFormCmpiBgt,
  kFormCmpiBle,
  kFormCmpiBlt,
  kFormCmpiBeq,
  kFormCmpiBne,
  kFormCmpfBge,
  kFormCmpfBgt,
  kFormCmpfBle,
  kFormCmpfBlt,
  kFormCmpfBeq,
  kFormCmpfBne,
  // Operand triples.
  kFormAddi,
  kFormSubi,
  kFormMuli,
  kFormDivi,
  kFormModi,
  kFormAndi,
  kFormOri,
  kFormEori,
  kFormLsli,
  kFormAsri,
  kFormAddf,
  kFormSubf,
  kFormMulf,
  kFormDivf,
  kFormAddv,
  kFormSubv,
  kFormCrossv,
  kFormScalev,
  kFormDotv,
  kFormCount
};

class DecodedCode {
 public:
  // The form of function's code for operands as the table now stands, kept
  // with the function; null when the code's size is not known. A form made
  // for other code or an operand table since cleared is made anew.
  static const DecodedCode* For(FunctionRecord& function, const OperandTable& operands,
                                const void* const* localsLocation);
  // Whether this is the form of code at start, size bytes long, for a table
  // of that generation: the check every entry into a function makes.
  bool Describes(const void* start, uint32_t size, uint32_t generation) const {
    return codeStart_ == reinterpret_cast<uintptr_t>(start) && bytes_ == size &&
           generation_ == generation;
  }

  // Changes whenever decoded code is made anew, an operand table is cleared
  // or a function table changes, in any context: a view of decoded code (its start and entries)
  // kept with the value it had then still describes the code while it is
  // unchanged. Never 0, which stands for no view.
  static uint32_t Epoch() { return epoch_.load(std::memory_order_relaxed); }
  static void Renew() {
    if (epoch_.fetch_add(1, std::memory_order_relaxed) + 1 == 0) {
      epoch_.fetch_add(1, std::memory_order_relaxed);
    }
  }

  DecodedCode(const FunctionRecord& function, const OperandTable& operands,
              const void* const* localsLocation);
  DecodedCode(const DecodedCode&) = delete;
  DecodedCode& operator=(const DecodedCode&) = delete;

  // Whether running the code can only reach the starts of the instructions
  // met walking it from its first word: every jump lands on one, and the
  // last one never falls through past the end. Only such code runs from its
  // entries, which need no check of the position then.
  bool Closed() const { return closed_; }
  uintptr_t CodeStart() const { return codeStart_; }
  // Entry w describes the word at CodeStart() + 4 w.
  const DecodedEntry* Entries() const { return entries_.get(); }
  // The method calls of kFormMethodCall entries, in code order.
  const std::vector<DecodedCall>& Calls() const { return calls_; }
  // The plain calls of kFormPlainCall entries, in code order.
  const std::vector<DecodedPlainCall>& PlainCalls() const { return plainCalls_; }
  // Whether a call of the function sets up its frame by copying the locals'
  // records and the arguments' value words alone: its parameters are plain
  // values and no local needs storage of its own beside its cell.
  bool PlainFrame() const { return plainFrame_; }

 private:
  // Fills the entries; false when the code is not closed.
  bool Decode(const FunctionRecord& function, const OperandTable& operands,
              const void* const* localsLocation);

  uintptr_t codeStart_ = 0;
  uint32_t bytes_ = 0;
  uint32_t generation_ = 0;
  std::unique_ptr<DecodedEntry[]> entries_;
  std::vector<DecodedCall> calls_;
  std::vector<DecodedPlainCall> plainCalls_;
  bool closed_ = false;
  bool plainFrame_ = false;
  inline static std::atomic<uint32_t> epoch_{1};
};

}  // namespace zrn
