#pragma once
// The bytecode the interpreter runs and the listing and the debugger read:
// instruction words, the operand and call-site records instructions index,
// register masks, compare flags and value-stack block markers. The layout is
// shared with the code generator, so it is fixed here bit for bit.

#include <cstdint>
#include <cstring>
#include <vector>

namespace zrn {

class Class;
class VarType;
class ScriptModule;
struct Variable;
struct FunctionRecord;

enum Opcode : uint8_t {
  kOpNop = 0,
  kOpError1 = 1,
  kOpWait = 2,
  kOpTcall = 3,
  kOpNcall = 4,
  kOpNcalli = 5,
  kOpCall = 6,
  kOpIcall = 7,
  kOpRts = 8,
  kOpNew = 9,
  kOpDebug = 10,
  kOpImove = 11,
  kOpError12 = 12,
  kOpJump = 13,
  kOpBge = 14,
  kOpBgt = 15,
  kOpBle = 16,
  kOpBlt = 17,
  kOpBeq = 18,
  kOpBne = 19,
  kOpSkip8 = 20,
  kOpDelete = 21,
  kOpRelease = 22,
  kOpInc = 23,
  kOpDec = 24,
  kOpPush = 25,
  kOpPushc = 26,
  kOpPushp = 27,
  kOpPushs = 28,
  kOpPushv = 29,
  kOpPushr = 30,
  kOpPop = 31,
  kOpPopc = 32,
  kOpPopp = 33,
  kOpPops = 34,
  kOpPopv = 35,
  kOpPopr = 36,
  kOpPairNone = 37,
  kOpMove = 38,
  kOpMovec = 39,
  kOpMoves = 40,
  kOpMovev = 41,
  kOpMovea = 42,
  kOpMovem = 43,
  kOpMovefm = 44,
  kOpMovetm = 45,
  kOpCitf = 46,
  kOpCfti = 47,
  kOpIfv = 48,
  kOpItv = 49,
  kOpNoti = 50,
  kOpCmpi = 51,
  kOpCmpc = 52,
  kOpCmpm = 53,
  kOpCmpcm = 54,
  kOpCmpmc = 55,
  kOpCmpf = 56,
  kOpCmpv = 57,
  kOpCmps = 58,
  kOpSizeof = 59,
  kOpPairNone60 = 60,
  kOpClampf = 61,
  kOpClampi = 62,
  kOpFfv = 63,
  kOpFtv = 64,
  kOpCfv = 65,
  kOpCtv = 66,
  kOpModi = 67,
  kOpAddi = 68,
  kOpAddf = 69,
  kOpAddv = 70,
  kOpAdds = 71,
  kOpAndi = 72,
  kOpOri = 73,
  kOpEori = 74,
  kOpLsli = 75,
  kOpAsri = 76,
  kOpSubi = 77,
  kOpSubf = 78,
  kOpSubv = 79,
  kOpMuli = 80,
  kOpMulf = 81,
  kOpCrossv = 82,
  kOpScalev = 83,
  kOpDotv = 84,
  kOpDivi = 85,
  kOpDivf = 86,
  kOpLast = 127,
};

// First word: opcode in bits 0..6, length in bytes in bits 7..15, signed
// immediate in bits 16..31. Operand indexes follow at bytes 4, 8 and 12.
constexpr uint32_t EncodeInstruction(uint8_t opcode, uint32_t length, int16_t imm) {
  return (opcode & 0x7Fu) | ((length & 0x1FFu) << 7) |
         (static_cast<uint32_t>(static_cast<uint16_t>(imm)) << 16);
}
constexpr uint8_t InstructionOpcode(uint32_t word) {
  return static_cast<uint8_t>(word & 0x7F);
}
constexpr uint32_t InstructionLength(uint32_t word) {
  return (word >> 7) & 0x1FF;
}
constexpr int16_t InstructionImm(uint32_t word) {
  return static_cast<int16_t>(static_cast<uint16_t>(word >> 16));
}

constexpr uint32_t kPairSize = 16;  // opcodes 37..127
constexpr uint32_t kShortSize = 8;  // opcodes 20..36
constexpr uint32_t kCallSiteMask = 0x1FFF;
constexpr uint32_t kMaxCallSites = 8192;
constexpr uint16_t kImmManaged = 0x2000;    // the instance operand holds a managed reference
constexpr uint16_t kImmFrameless = 0x4000;  // icall without a frame

// Compare flags, kept between instructions of one run.
constexpr uint8_t kFlagLess = 0x01;
constexpr uint8_t kFlagEqual = 0x40;

// Register masks: one 4-bit count per bank, lowest nibble first.
enum RegisterBank : int {
  kBankInt = 0,
  kBankFloat = 1,
  kBankClass = 2,
  kBankString = 3,
  kBankVector = 4
};
constexpr int kRegisterBanks = 5;
constexpr uint32_t RegisterCount(uint32_t mask, int bank) {
  return (mask >> (bank * 4)) & 0xF;
}
// Bytes of value stack the registers of mask take when a call saves them:
// each bank with saved registers a marker word and its values.
constexpr uint32_t SavedBankBytes(uint32_t mask, int bank, uint32_t valueBytes) {
  const uint32_t count = RegisterCount(mask, bank);
  return count == 0 ? 0u : 4u + count * valueBytes;
}
constexpr uint32_t SavedRegisterBytes(uint32_t mask) {
  if (mask <= 0xF) return mask == 0 ? 0u : 4u + mask * 8u;
  return SavedBankBytes(mask, kBankInt, 8) + SavedBankBytes(mask, kBankFloat, 4) +
         SavedBankBytes(mask, kBankClass, 8) + SavedBankBytes(mask, kBankString, 8) +
         SavedBankBytes(mask, kBankVector, 12);
}
constexpr uint32_t MakeRegisterMask(uint32_t ints, uint32_t floats, uint32_t classes,
                                    uint32_t strings, uint32_t vectors) {
  return (ints & 0xF) | (floats & 0xF) << 4 | (classes & 0xF) << 8 | (strings & 0xF) << 12 |
         (vectors & 0xF) << 16;
}

// Value-stack blocks: a marker (count | kind << 16) then the values. Saved int
// registers carry their whole 8-byte value word under a kind of their own, so
// func and typename values kept in them survive a call.
constexpr uint16_t kBlockSavedInts = 8;
// A pushed managed reference holds a tracker reference of its own; its kind
// tells the end of a thread stopped between push and pop to give it back.
constexpr uint16_t kBlockCountedRefs = 12;
constexpr uint32_t MakeBlockMarker(uint32_t count, uint32_t kind) {
  return (count & 0xFFFF) | kind << 16;
}
constexpr uint32_t BlockCount(uint32_t marker) {
  return marker & 0xFFFF;
}
constexpr uint32_t BlockKind(uint32_t marker) {
  return marker >> 16;
}
// Bytes per value of a block kind; strings are pointers to their texts.
constexpr uint32_t BlockValueSize(uint32_t kind) {
  return kind == 4 ? 12u : (kind == 2 || kind == 3) ? 4u : 8u;
}

// Operand record: resolving it gives the address of a value word.
struct OperandRecord {
  // The variable record of a direct operand (global, register, constant).
  void* base = nullptr;
  // Where the base is read at run time: &base, the context's current-locals
  // pointer, or the location of the operand whose instance holds the member.
  void* const* location = nullptr;
  // Gives the operand's type word, flags and dimensions.
  Variable* declared = nullptr;
  void* reserved = nullptr;
  uint16_t memberOffset = 0;  // 4-byte units
  uint16_t slot = 0;          // 32-byte cells
  // 0 for a direct or local operand, else a kMember... form.
  uint8_t member = 0;
};

// A member operand reads its instance from the holder's cell: the instance
// itself, or the tracker a strong reference to a managed class holds.
constexpr uint8_t kMemberOfInstance = 1;
constexpr uint8_t kMemberThroughTracker = 2;

// Module operand table. Direct operands point their location at their own
// base field, so growing the table moves those pointers with the records.
// Entry 0 is reserved and resolves to no address ("no operand").
class OperandTable {
 public:
  static constexpr uint32_t kInitialRoom = 16384;
  OperandTable();
  uint16_t Add(const OperandRecord& record);
  // A direct operand whose base is the variable record itself.
  uint16_t AddDirect(Variable& variable);
  // A local or parameter: cell slot of the frame's locals area.
  uint16_t AddLocal(void* const* localsLocation, uint16_t slot, Variable& declared);
  // A member of the instance that operand holder holds.
  uint16_t AddMember(uint16_t holder, uint16_t offset, Variable& declared);
  // The newest entry that reads what key describes (a key without a
  // location stands for the direct operand of its base); 0 when none does.
  uint16_t Find(const OperandRecord& key) const;
  const OperandRecord* Data() const { return records_.data(); }
  const OperandRecord& operator[](uint32_t index) const { return records_[index]; }
  uint32_t Size() const { return static_cast<uint32_t>(records_.size()); }
  // Back to the reserved entry alone.
  void Clear();
  // Changes with every Clear, so what was made from the entries (the
  // interpreter's decoded code) knows when they stand for other operands.
  uint32_t Generation() const { return generation_; }

 private:
  // Open-addressing index of the entries by what they read, so a compile
  // finds an existing operand without walking the table: slot values are
  // entry indexes, 0 marks an empty slot.
  void IndexEntry(uint32_t entry);
  void RebuildIndex(size_t slots);
  std::vector<OperandRecord> records_;
  std::vector<uint32_t> index_;
  uint32_t indexed_ = 0;
  uint32_t generation_ = 0;
};

// The value of a `func` constant: a named function, with the variable of
// the instance it is bound to when it is a method called on one.
struct CallbackValue {
  ScriptModule* module = nullptr;
  uint16_t instanceOperand = 0;  // operand index + 1; 0 for none
  uint16_t function = 0;         // position in its table, counts from 1
  uint16_t classIndex = 0;       // a static method's class type index + 1; 0 otherwise
};

struct CallSiteRecord {
  ScriptModule* module = nullptr;
  uint16_t function = 0;  // counts from 1
  uint16_t classIndex = 0;
  Class* cls = nullptr;
  uint16_t instanceOperand = 0;  // operand index + 1; 0 for none
  // The built-in value type whose method a call without instance names.
  const VarType* valueType = nullptr;
  // What the last call through this site resolved to, kept in memory only:
  // valid while `cachedGeneration` equals the context's function-table
  // generation and the call's owner type is `cachedOwner`.
  mutable const void* cachedOwner = nullptr;
  mutable FunctionRecord* cachedFunction = nullptr;
  mutable uint32_t cachedGeneration = 0;
};

template <typename T>
inline T LoadValue(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof(T));
  return value;
}
template <typename T>
inline void StoreValue(void* address, T value) {
  std::memcpy(address, &value, sizeof(T));
}

}  // namespace zrn
