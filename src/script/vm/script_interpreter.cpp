// The interpreter: frames, register saving around calls, the call forms and
// the dispatch loop over the bytecode.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "src/script/vm/decoded_code.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"

namespace zrn {
namespace {

constexpr uint32_t kCellSize = 32;
// Backward jumps and calls between two reads of the clock.
constexpr uint32_t kClockInterval = 65536;
// What a native call counts as of those: a native may take far longer than
// a jump (a file, a world query), and a loop of natives must meet the time
// limit about when it is spent, while a clock read every 256 calls of the
// cheapest natives costs next to nothing.
constexpr uint32_t kNativeCallUnits = 256;
// Bytes of text a concatenation makes per jump it counts as.
constexpr size_t kBudgetedTextBytes = 4096;
// Interpreter runs nested on the native stack (thread calls, constructors,
// natives calling back); deeper nesting reports "Stack overflow".
constexpr uint32_t kMaxNestedRuns = 100;
constexpr uint32_t kMinDeleteSize = 16;
constexpr uint32_t kMaxDeleteSize = 131072;
constexpr size_t kArgumentRoom = 16;
// Arguments of an internal handler called under a light frame.
constexpr uint32_t kLightArguments = 4;

constexpr const char kStackOverflow[] = "Stack overflow";
constexpr const char kStackUnderflow[] = "Stack underflow";
constexpr const char kNullInstance[] = "NULL pointer to instance";
constexpr const char kNotLinked[] = "Function not linked";
constexpr const char kDivisionByZero[] = "Division by zero";
constexpr const char kIndexRange[] = "Array index out of range";

// An internal handler takes the instance when it has one or is a method of
// a value type; a plain internal function takes only its arguments.
inline void InvokeInternal(const FunctionRecord& function, Instance* instance, void** arguments) {
  if (instance != nullptr || (function.flags & kFuncValueMethod) != 0) {
    reinterpret_cast<ScriptContext::InternalMethod>(function.code)(instance, arguments,
                                                                   function.result);
  } else {
    reinterpret_cast<ScriptContext::InternalFunction>(function.code)(arguments, function.result);
  }
}

uint32_t Align8(uint32_t value) {
  return (value + 7u) & ~7u;
}

Instance* TargetOf(const void* tracker) {
  return tracker == nullptr ? nullptr
                            : static_cast<const WeakPtrTracker*>(tracker)->TargetInstance();
}

inline char* Resolve(const OperandRecord& operand) {
  char* base = static_cast<char*>(*operand.location);
  if (base == nullptr) return nullptr;
  char* cell = base + operand.slot * kCellSize;
  if (operand.member == 0) return cell;
  // A strong reference to a managed class holds the instance's tracker.
  Instance* instance = operand.member == kMemberThroughTracker
                           ? TargetOf(LoadValue<const void*>(cell))
                           : LoadValue<Instance*>(cell);
  if (instance == nullptr) return nullptr;
  return reinterpret_cast<char*>(instance) + instance->GetClass()->NativeSize() +
         operand.memberOffset * 4u;
}

// The record that describes an operand's value: the cell itself for
// globals, registers, constants and locals, the declared record for members.
inline Variable& CellOf(const OperandRecord& operand, char* address) {
  return operand.member != 0 ? *operand.declared : *reinterpret_cast<Variable*>(address);
}

// The floats a vector operand holds: three per vector of a static array of
// vectors, which the compiler indexes as one run of components. A vector
// record holds its three floats in dim1 and its number of vectors in dim2.
inline int32_t VectorComponents(const OperandRecord& operand, char* address) {
  const Variable& cell = CellOf(operand, address);
  return 3 * std::max<int32_t>(cell.dim2, 1);
}

// The address a decoded operand entry stands for in a frame whose locals
// area is at localsWord.
inline char* EntryAddress(const DecodedEntry& entry, uintptr_t localsWord) {
  return reinterpret_cast<char*>(
      (localsWord & static_cast<uintptr_t>(static_cast<intptr_t>(entry.frameMask))) + entry.offset);
}

inline uint16_t OperandAt(const uint8_t* pc, uint32_t byte) {
  return LoadValue<uint16_t>(pc + byte);
}

uint8_t CompareAddresses(const void* a, const void* b) {
  if (a == b) return kFlagEqual;
  return std::less<const void*>()(a, b) ? kFlagLess : 0;
}

uint32_t ValueSizeOf(const Variable& variable) {
  const VarType* type = VarType::GetTypeInfo(variable);
  if (type != nullptr) return type->ValueSize();
  return variable.Kind() == kKindString || variable.Kind() >= kKindClass ? 8u : 4u;
}

bool IsManagedType(const Variable& variable) {
  if (variable.Kind() != kKindClass) return false;
  const VarType* type = VarType::GetTypeInfo(variable);
  return type != nullptr && type->IsManaged();
}

// Bytes of storage a static array's value word points to.
uint32_t StorageBytes(const Variable& variable) {
  return variable.ElementCount() * ValueSizeOf(variable);
}

bool OwnsLocals(const FunctionRecord& function) {
  return (function.flags & kFuncScript) != 0 && !function.locals.empty();
}

int32_t TruncateToInt(float value) {
  // Out of range and NaN give the value the processor's conversion gives.
  if (!(value > -2147483904.0f && value < 2147483648.0f))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The bodies the opcodes share between the decoded forms and the run from
// the instruction word; a and b are the A and B operands' addresses.

inline uint8_t CompareInts(const char* a, const char* b) {
  const auto x = LoadValue<int32_t>(a);
  const auto y = LoadValue<int32_t>(b);
  return y == x ? kFlagEqual : y < x ? kFlagLess : 0;
}

inline uint8_t CompareFloats(const char* a, const char* b) {
  const float d = LoadValue<float>(b) - LoadValue<float>(a);
  return (d == 0 || std::isnan(d)) ? kFlagEqual : d < 0 ? kFlagLess : 0;
}

// Flags of andi and ori from their result.
inline uint8_t LogicFlags(uint32_t result) {
  return result == 0 ? kFlagEqual : static_cast<int32_t>(result) < 0 ? kFlagLess : 0;
}

// divi or modi into c; false, storing nothing, on a zero divisor.
inline bool DivideInts(bool remainder, const char* a, const char* b, char* c) {
  const auto x = LoadValue<int32_t>(a);
  const auto y = LoadValue<int32_t>(b);
  if (y == 0) return false;
  int32_t result = 0;
  if (y == -1) {
    // INT_MIN / -1 wraps instead of trapping.
    result = remainder ? 0 : static_cast<int32_t>(0u - static_cast<uint32_t>(x));
  } else {
    result = remainder ? x % y : x / y;
  }
  StoreValue(c, result);
  return true;
}

// divf into c; false, storing nothing, for a divisor of 0 or NaN.
inline bool DivideFloats(const char* a, const char* b, char* c) {
  const auto y = LoadValue<float>(b);
  if (y == 0 || std::isnan(y)) return false;
  StoreValue(c, LoadValue<float>(a) / y);
  return true;
}

// addv, subv or crossv of the vectors the value words a and b point to.
inline void CombineVectors(uint8_t opcode, const char* a, const char* b, char* c) {
  float x[3];
  float y[3];
  std::memcpy(x, LoadValue<char*>(a), 12);
  std::memcpy(y, LoadValue<char*>(b), 12);
  float r[3];
  if (opcode == kOpCrossv) {
    r[0] = x[1] * y[2] - x[2] * y[1];
    r[1] = x[2] * y[0] - x[0] * y[2];
    r[2] = x[0] * y[1] - x[1] * y[0];
  } else {
    for (int n = 0; n < 3; ++n) r[n] = opcode == kOpAddv ? x[n] + y[n] : x[n] - y[n];
  }
  std::memcpy(LoadValue<char*>(c), r, 12);
}

inline void ScaleVector(const char* a, const char* b, char* c) {
  float x[3];
  std::memcpy(x, LoadValue<char*>(a), 12);
  const auto scale = LoadValue<float>(b);
  for (float& component : x) component *= scale;
  std::memcpy(LoadValue<char*>(c), x, 12);
}

inline void DotVectors(const char* a, const char* b, char* c) {
  float x[3];
  float y[3];
  std::memcpy(x, LoadValue<char*>(a), 12);
  std::memcpy(y, LoadValue<char*>(b), 12);
  StoreValue(c, x[0] * y[0] + x[1] * y[1] + x[2] * y[2]);
}

// Argument addresses and records of one call: room for 16 inside, heap
// arrays only for the rare longer list.
class ArgumentList {
 public:
  explicit ArgumentList(size_t count) : count_(count) {
    if (count > kArgumentRoom) {
      heapAddresses_ = std::make_unique<void*[]>(count);
      heapRecords_ = std::make_unique<const Variable*[]>(count);
      addresses_ = heapAddresses_.get();
      records_ = heapRecords_.get();
    }
  }
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  void** Addresses() { return addresses_; }
  const Variable** Records() { return records_; }
  size_t Count() const { return count_; }

 private:
  size_t count_;
  // Filled up to count_ before they are read.
  void* inlineAddresses_[kArgumentRoom];
  const Variable* inlineRecords_[kArgumentRoom];
  void** addresses_ = inlineAddresses_;
  const Variable** records_ = inlineRecords_;
  std::unique_ptr<void*[]> heapAddresses_;
  std::unique_ptr<const Variable*[]> heapRecords_;
};

enum class Collected { kOk, kSkip, kNullViolation };

// Resolves one operand per parameter. A missing address abandons the call; a
// null value for a notnull parameter is an error.
Collected CollectArguments(const OperandRecord* operands, const uint8_t* list,
                           const FunctionRecord& function, ArgumentList& arguments) {
  void** addresses = arguments.Addresses();
  const Variable** records = arguments.Records();
  for (size_t n = 0; n < arguments.Count(); ++n) {
    const OperandRecord& operand = operands[LoadValue<uint16_t>(list + n * 2)];
    char* address = Resolve(operand);
    if (address == nullptr) return Collected::kSkip;
    addresses[n] = address;
    records[n] = &CellOf(operand, address);
  }
  for (size_t n = 0; n < arguments.Count() && n < function.locals.size(); ++n) {
    if ((function.locals[n]->flags & kVarNotnull) != 0 &&
        LoadValue<void*>(addresses[n]) == nullptr) {
      return Collected::kNullViolation;
    }
  }
  return Collected::kOk;
}

}  // namespace

// Access to the context's machine state for the interpreter's helpers.
struct Interpreter {
  static void DiscardFrame(ScriptThread& thread) {
    CallFrame& frame = thread.frames[thread.depth];
    thread.stackOffset = frame.entryOffset;
    frame.function = nullptr;
    frame.instance = nullptr;
    --thread.depth;
  }

  static bool TimeExceeded(ScriptContext& context) {
    const uint64_t now =
        context.clock_ != nullptr ? context.clock_(context.clockUser_) : platform::TickCount64();
    return now - context.entryStartMs_ > context.timeLimitMs_;
  }

  static Instance* SiteInstance(const OperandRecord* operands, const CallSiteRecord& site,
                                bool managed) {
    char* address = Resolve(operands[site.instanceOperand - 1u]);
    if (address == nullptr) return nullptr;
    void* value = LoadValue<void*>(address);
    return managed ? TargetOf(value) : static_cast<Instance*>(value);
  }

  static void SaveRegisters(ScriptContext& context, ScriptThread& thread, uint32_t mask) {
    char* out = thread.stack + thread.stackOffset;
    if (mask <= 0xF) {
      // Ints alone, the usual case, without the walk over the banks.
      if (mask == 0) return;
      StoreValue(out, MakeBlockMarker(mask, kBlockSavedInts));
      out += 4;
      Variable* const* const registers = context.registers_[kBankInt];
      for (uint32_t n = 0; n < mask; ++n, out += 8) StoreValue(out, registers[n]->value.raw);
      thread.stackOffset = static_cast<uint32_t>(out - thread.stack);
      return;
    }
    for (int bank = 0; bank < kRegisterBanks && (mask >> (bank * 4)) != 0; ++bank) {
      const uint32_t count = RegisterCount(mask, bank);
      if (count == 0) continue;
      static constexpr uint16_t kKinds[kRegisterBanks] = {kBlockSavedInts, kKindFloat, kKindClass,
                                                          kKindString, kKindVector};
      StoreValue(out, MakeBlockMarker(count, kKinds[bank]));
      out += 4;
      Variable* const* const registers = context.registers_[bank];
      switch (bank) {
        case kBankFloat:
          for (uint32_t n = 0; n < count; ++n, out += 4) StoreValue(out, registers[n]->value.f);
          break;
        case kBankString:
          for (uint32_t n = 0; n < count; ++n, out += 8) {
            const char* text = registers[n]->value.text;
            if (context.IsHeapText(text)) {
              text = context.AllocString(static_cast<uint32_t>(std::strlen(text) + 1), text);
            }
            StoreValue(out, text);
          }
          break;
        case kBankVector:
          for (uint32_t n = 0; n < count; ++n, out += 12) std::memcpy(out, registers[n]->value.p, 12);
          break;
        default:  // ints keep their whole value word, class registers are not counted
          for (uint32_t n = 0; n < count; ++n, out += 8) StoreValue(out, registers[n]->value.raw);
          break;
      }
    }
    thread.stackOffset = static_cast<uint32_t>(out - thread.stack);
  }

  // Reads back what SaveRegisters wrote at offset.
  static void RestoreRegisters(ScriptContext& context, ScriptThread& thread, uint32_t mask,
                               uint32_t offset) {
    const char* in = thread.stack + offset;
    if (mask <= 0xF) {
      in += 4;
      Variable* const* const registers = context.registers_[kBankInt];
      for (uint32_t n = 0; n < mask; ++n, in += 8) registers[n]->value.raw = LoadValue<uint64_t>(in);
      return;
    }
    for (int bank = 0; bank < kRegisterBanks && (mask >> (bank * 4)) != 0; ++bank) {
      const uint32_t count = RegisterCount(mask, bank);
      if (count == 0) continue;
      in += 4;
      Variable* const* const registers = context.registers_[bank];
      switch (bank) {
        case kBankFloat:
          for (uint32_t n = 0; n < count; ++n, in += 4) registers[n]->value.f = LoadValue<float>(in);
          break;
        case kBankString:
          for (uint32_t n = 0; n < count; ++n, in += 8) {
            Variable& reg = *registers[n];
            const auto* saved = LoadValue<const char*>(in);
            context.SetString(saved, &reg, &reg.value.text, false);
            context.FreeString(saved);
          }
          break;
        case kBankVector:
          for (uint32_t n = 0; n < count; ++n, in += 12) std::memcpy(registers[n]->value.p, in, 12);
          break;
        default:
          for (uint32_t n = 0; n < count; ++n, in += 8) {
            registers[n]->value.raw = LoadValue<uint64_t>(in);
          }
          break;
      }
    }
  }

  // Frees what the value-stack blocks between from and to own.
  static void WalkBlocks(ScriptContext& context, ScriptThread& thread, uint32_t from, uint32_t to) {
    to = std::min(to, ScriptThread::kStackSize);
    while (from + 4 <= to) {
      const auto marker = LoadValue<uint32_t>(thread.stack + from);
      const uint32_t count = BlockCount(marker);
      const uint32_t size = BlockValueSize(BlockKind(marker));
      if (from + 4 + count * size > to) return;
      if (BlockKind(marker) == kKindString) {
        for (uint32_t n = 0; n < count; ++n) {
          context.FreeString(LoadValue<const char*>(thread.stack + from + 4 + n * 8));
        }
      } else if (BlockKind(marker) == kBlockCountedRefs) {
        for (uint32_t n = 0; n < count; ++n) {
          auto* tracker = LoadValue<WeakPtrTracker*>(thread.stack + from + 4 + n * 8);
          if (tracker != nullptr) tracker->Release();
        }
      }
      from += 4 + count * size;
    }
  }

  static void ReleaseLocals(CallFrame& frame) {
    const FunctionRecord& function = *frame.function;
    if (frame.locals == nullptr || !OwnsLocals(function) ||
        (function.flags & kFuncReleaseLocals) == 0) {
      return;
    }
    for (size_t n = 0; n < function.locals.size(); ++n) {
      auto& cell = *reinterpret_cast<Variable*>(frame.locals + n * kCellSize);
      if (n < function.paramCount) {
        cell.dim1 = 0;
        cell.dim2 = 1;
      }
      VarType::ReleaseValue(cell, &cell.value);
    }
  }

  // Bytes of value stack below the first block a frame's own code pushed.
  static uint32_t BlocksBase(const CallFrame& frame) {
    return frame.entryOffset + frame.localsSize + SavedRegisterBytes(frame.registerMask);
  }

  // Room a frame's locals area takes after offset (alignment included).
  static uint32_t LocalsBytes(const FunctionRecord& function, uint32_t offset) {
    uint32_t end = Align8(offset);
    if (!OwnsLocals(function)) return 0;
    end += static_cast<uint32_t>(function.locals.size()) * kCellSize;
    const bool plain = (function.flags & kFuncPlainParams) != 0;
    for (size_t n = 0; n < function.locals.size(); ++n) {
      const Variable& local = *function.locals[n];
      if (n < function.paramCount) {
        if (!plain && local.Kind() == kKindVector) {
          end += Align8(static_cast<uint32_t>(local.dim1) * std::max<uint32_t>(local.dim2, 1) * 4);
        }
      } else if ((function.flags & kFuncNoLocalStorage) == 0 && local.IsStaticArray() &&
                 local.ElementCount() != 0 && (local.flags & kVarConst) == 0) {
        end += Align8(StorageBytes(local));
      }
    }
    return end - offset;
  }

  static bool Setup(ScriptContext& context, CallFrame& frame, ScriptThread& thread,
                    void* const* addresses, const Variable* const* records, uint32_t reserve) {
    FunctionRecord& function = *frame.function;
    const uint32_t start = thread.stackOffset;
    const uint32_t bytes = LocalsBytes(function, start);
    if (start + bytes + reserve > ScriptThread::kStackSize) {
      context.VMError(kStackOverflow);
      return false;
    }
    if (!OwnsLocals(function)) {
      frame.locals = context.currentLocals_;
      frame.localsSize = 0;
      return true;
    }
    char* area = thread.stack + Align8(start);
    uint32_t cursor = Align8(start) + static_cast<uint32_t>(function.locals.size()) * kCellSize;
    auto take = [&](uint32_t size) {
      char* storage = thread.stack + cursor;
      std::memset(storage, 0, size);
      cursor += Align8(size);
      return storage;
    };
    for (size_t n = 0; n < function.locals.size(); ++n) {
      std::memcpy(area + n * kCellSize, function.locals[n], kCellSize);
    }
    const bool plain = (function.flags & kFuncPlainParams) != 0;
    for (size_t n = 0; n < function.paramCount && n < function.locals.size(); ++n) {
      auto& cell = *reinterpret_cast<Variable*>(area + n * kCellSize);
      const void* argument = addresses != nullptr ? addresses[n] : &function.locals[n]->value;
      const Variable& source = records != nullptr ? *records[n] : *function.locals[n];
      if (plain) {
        std::memcpy(&cell.value, argument, 8);
        continue;
      }
      cell.value.raw = 0;
      if (cell.Kind() == kKindVector) {
        cell.value.p =
            take(static_cast<uint32_t>(cell.dim1) * std::max<uint32_t>(cell.dim2, 1) * 4);
        context.CopyValue(argument, source, &cell.value, cell);
      } else {
        cell.dim1 = 0;
        cell.dim2 = 1;
        // Plain numbers are complete with the cleared value word.
        if (cell.IsStaticArray() || cell.Kind() > kKindFloat)
          VarType::ClearValue(cell, &cell.value);
        context.CopyValue(argument, source, &cell.value, cell);
        cell.dim1 = source.dim1;
        cell.dim2 = source.dim2;
      }
    }
    if ((function.flags & kFuncNoLocalStorage) == 0) {
      for (size_t n = function.paramCount; n < function.locals.size(); ++n) {
        auto& cell = *reinterpret_cast<Variable*>(area + n * kCellSize);
        if (!cell.IsStaticArray() || cell.ElementCount() == 0 || (cell.flags & kVarConst) != 0) {
          continue;
        }
        cell.value.p = take(StorageBytes(cell));
        VarType::ClearValue(cell, &cell.value);
      }
    }
    thread.stackOffset = cursor;
    frame.locals = area;
    frame.localsSize = cursor - frame.entryOffset;
    context.currentLocals_ = area;
    return true;
  }

  // The common call of a script function whose frame is plain: the frame is
  // set up without the general code's walk over the locals. Null, having
  // changed nothing, for any call the general form must make, which is
  // every call that reports an error or is abandoned.
  [[gnu::always_inline]] static CallFrame* EnterPlainFrame(ScriptContext& context, ScriptThread& thread,
                                    FunctionRecord& function, Instance* instance,
                                    const OperandRecord* ops, const uint8_t* list, uint32_t mask) {
    const DecodedCode* const decoded = function.decoded.get();
    if (decoded == nullptr || !decoded->PlainFrame() || function.code == nullptr ||
        decoded->CodeStart() != reinterpret_cast<uintptr_t>(function.code) ||
        context.profiling_ != 0 || thread.depth >= ScriptThread::kFrameCount - 1 ||
        function.paramCount > kArgumentRoom) {
      return nullptr;
    }
    const uint32_t count = function.paramCount;
    const Variable* const* declared = function.locals.data();
    void* addresses[kArgumentRoom];
    for (uint32_t n = 0; n < count; ++n) {
      char* address = Resolve(ops[LoadValue<uint16_t>(list + n * 2)]);
      if (address == nullptr ||
          ((declared[n]->flags & kVarNotnull) != 0 && LoadValue<void*>(address) == nullptr)) {
        return nullptr;
      }
      addresses[n] = address;
    }
    const uint32_t start = thread.stackOffset;
    const auto cells = static_cast<uint32_t>(function.locals.size());
    const uint32_t area = cells == 0 ? start : Align8(start);
    const uint32_t end = area + cells * kCellSize;
    if (end + SavedRegisterBytes(mask) > ScriptThread::kStackSize) return nullptr;
    ++context.calls_;
    CallFrame& frame = thread.frames[++thread.depth];
    frame.position = static_cast<const uint8_t*>(function.code);
    frame.function = &function;
    frame.instance = instance;
    frame.registerMask = 0;
    frame.entryOffset = start;
    frame.startStamp = 0;
    frame.viewEpoch = 0;
    if (cells == 0) {
      frame.locals = context.currentLocals_;
      frame.localsSize = 0;
      return &frame;
    }
    char* const locals = thread.stack + area;
    for (uint32_t n = 0; n < cells; ++n) std::memcpy(locals + n * kCellSize, declared[n], kCellSize);
    for (uint32_t n = 0; n < count; ++n) {
      std::memcpy(&reinterpret_cast<Variable*>(locals + n * kCellSize)->value, addresses[n], 8);
    }
    thread.stackOffset = end;
    frame.locals = locals;
    frame.localsSize = end - start;
    context.currentLocals_ = locals;
    return &frame;
  }

  // The return from a frame that left nothing on the value stack above its
  // saved registers and whose locals own nothing, into a caller this run
  // goes on with; null, having changed nothing, for any other return.
  [[gnu::always_inline]] static CallFrame* LeavePlainFrame(ScriptContext& context,
                                                           ScriptThread& thread,
                                                           int32_t baseDepth) {
    if (thread.depth - 1 <= std::max(baseDepth, 0) || context.profiling_ != 0) return nullptr;
    CallFrame& frame = thread.frames[thread.depth];
    const FunctionRecord& function = *frame.function;
    if ((function.flags & kFuncReleaseLocals) != 0 && frame.locals != nullptr &&
        OwnsLocals(function)) {
      return nullptr;
    }
    const uint32_t saved = frame.entryOffset + frame.localsSize;
    if (thread.stackOffset != saved + SavedRegisterBytes(frame.registerMask)) return nullptr;
    if (frame.registerMask != 0) RestoreRegisters(context, thread, frame.registerMask, saved);
    thread.stackOffset = frame.entryOffset;
    frame.function = nullptr;
    frame.instance = nullptr;
    frame.registerMask = 0;
    CallFrame& top = thread.frames[--thread.depth];
    context.this_->value.p = top.instance;
    context.currentLocals_ = top.locals;
    return &top;
  }

  // The function a script call site names for instance (null for none),
  // as PushCallFrame finds it; null where that would report an error.
  static FunctionRecord* PlainCallTarget(const CallSiteRecord& site, Instance* instance) {
    if (site.instanceOperand != 0 && instance == nullptr) return nullptr;
    const VarType* owner = site.cls != nullptr        ? site.cls
                           : instance != nullptr      ? instance->GetClass()
                           : site.valueType != nullptr ? site.valueType
                                                       : nullptr;
    if (owner == nullptr && (instance != nullptr || site.module == nullptr)) return nullptr;
    const std::vector<FunctionRecord*>& functions =
        owner != nullptr ? owner->Functions() : site.module->Functions();
    return site.function != 0 && site.function <= functions.size() ? functions[site.function - 1u]
                                                                   : nullptr;
  }

  // What a decoded plain call calls for the function tables and decoded
  // code as they now stand: a script function whose frame is plain, whose
  // code has a closed decoded form and whose every parameter takes a
  // decoded argument that no notnull check applies to; null for any call
  // the general form must make, and for every call of a profiled run.
  static void ResolvePlainCall(ScriptContext& context, const CallSiteRecord* sites,
                               const DecodedPlainCall& call) {
    call.target = nullptr;
    call.targetCode = nullptr;
    FunctionRecord* const target =
        context.profiling_ == 0 ? PlainCallTarget(sites[call.site], nullptr) : nullptr;
    if (target != nullptr && target->module != nullptr && target->code != nullptr &&
        target->paramCount <= call.argumentCount) {
      const DecodedCode* const code =
          DecodedCode::For(*target, target->module->Operands(), context.CurrentLocalsLocation());
      bool plain = code != nullptr && code->Closed() && code->PlainFrame();
      for (uint32_t n = 0; plain && n < target->paramCount; ++n) {
        plain = (target->locals[n]->flags & kVarNotnull) == 0;
      }
      if (plain) {
        call.target = target;
        call.targetCode = code;
      }
    }
    call.epoch = DecodedCode::Epoch();
  }

  // Runs the constructors of the chain, most basic first, with the argument
  // list of the nearest one; false once one of them raised an error.
  static bool RunConstructorChain(ScriptContext& context, ScriptThread& thread, Class* link,
                                  Instance& instance, ArgumentList& arguments) {
    if (link == nullptr) return true;
    if (!RunConstructorChain(context, thread, link->BaseClass(), instance, arguments)) return false;
    FunctionRecord* constructor = link->Constructor();
    if (constructor == nullptr) return true;
    // A constructor that declares more parameters than were given takes its
    // own defaults rather than reading past the list.
    const bool fits = constructor->paramCount <= arguments.Count();
    context.RunFunctionRecord(thread, *constructor, &instance,
                              fits ? arguments.Addresses() : nullptr,
                              fits ? arguments.Records() : nullptr);
    return !context.ErrorFlag();
  }

  // An internal handler runs under a frame of its own, so that an error it
  // reports names it and GetNativeArgType finds the caller. A handler owns
  // no locals and takes no saved registers, so for a short argument list
  // its frame holds only what those readers need and is set up and left
  // without the general frame code; the general form stays for the rest.
  static bool FitsLightFrame(const FunctionRecord& function, const ScriptThread& thread) {
    return function.paramCount <= kLightArguments && !OwnsLocals(function) &&
           thread.depth < ScriptThread::kFrameCount - 1;
  }

  // Resolves a short argument list into addresses. As for the general form,
  // a missing address abandons the call before a null notnull argument is
  // reported.
  [[gnu::always_inline]] static Collected CollectAddresses(const OperandRecord* ops,
                                                           const uint8_t* list,
                                                           const FunctionRecord& function,
                                                           void** addresses) {
    const uint32_t count = function.paramCount;
    const Variable* const* declared = function.locals.data();
    const size_t checked = std::min<size_t>(count, function.locals.size());
    bool nullViolation = false;
    for (uint32_t n = 0; n < count; ++n) {
      char* address = Resolve(ops[LoadValue<uint16_t>(list + n * 2)]);
      if (address == nullptr) return Collected::kSkip;
      addresses[n] = address;
      if (n < checked && (declared[n]->flags & kVarNotnull) != 0 &&
          LoadValue<void*>(address) == nullptr) {
        nullViolation = true;
      }
    }
    return nullViolation ? Collected::kNullViolation : Collected::kOk;
  }

  // The argument addresses of a frameless call, unrolled for the short lists
  // container methods take; false when one is missing or a notnull parameter
  // is given null, which the framed call then handles.
  [[gnu::always_inline]] static bool LeafAddresses(const OperandRecord* ops, const uint8_t* list,
                                                   const FunctionRecord& function,
                                                   void** addresses) {
    const uint32_t count = function.paramCount;
    if (count > 2) return CollectAddresses(ops, list, function, addresses) == Collected::kOk;
    const Variable* const* declared = function.locals.data();
    const size_t checked = function.locals.size();
    const auto take = [&](uint32_t n) {
      char* address = Resolve(ops[LoadValue<uint16_t>(list + n * 2)]);
      if (address == nullptr) return false;
      if (n < checked && (declared[n]->flags & kVarNotnull) != 0 &&
          LoadValue<void*>(address) == nullptr) {
        return false;
      }
      addresses[n] = address;
      return true;
    };
    return (count < 1 || take(0)) && (count < 2 || take(1));
  }

  // The call itself, with the argument list resolved and the frame pushed.
  // False when a notnull parameter was given null (nothing was called then).
  [[gnu::always_inline]] static bool CallUnderLightFrame(
      ScriptContext& context, ScriptThread& thread, FunctionRecord& function, Instance* instance,
      const OperandRecord* ops, const uint8_t* list) {
    void* addresses[kLightArguments];
    const Collected collected = CollectAddresses(ops, list, function, addresses);
    if (collected != Collected::kOk) return collected == Collected::kSkip;
    const int32_t depth = ++thread.depth;
    CallFrame& native = thread.frames[depth];
    native.position = static_cast<const uint8_t*>(function.code);
    native.function = &function;
    native.instance = instance;
    native.registerMask = 0;
    native.entryOffset = thread.stackOffset;
    native.locals = context.currentLocals_;
    native.localsSize = 0;
    native.viewEpoch = 0;
    native.startStamp =
        context.profiling_ != 0 ? static_cast<uint64_t>(platform::PerformanceCounter()) : 0;
    InvokeInternal(function, instance, addresses);
    if (thread.depth != depth) return true;
    // A handler that pushed nothing leaves nothing to give back.
    if (thread.stackOffset == native.entryOffset && native.startStamp == 0) {
      DiscardFrame(thread);
    } else {
      context.ReturnFromFrame(thread);
    }
    return true;
  }

  // The general form, with the frame set up as for any function; false,
  // with the error reported, when the call could not be made.
  [[gnu::noinline]] static bool CallInternalInFullFrame(
      ScriptContext& context, ScriptThread& thread, FunctionRecord& function, Instance* instance,
      const OperandRecord* ops, const uint8_t* list) {
    CallFrame* native = context.PushFrame(thread, function, instance);
    if (native == nullptr) return false;
    ArgumentList arguments(function.paramCount);
    const Collected collected = CollectArguments(ops, list, function, arguments);
    if (collected != Collected::kOk) {
      DiscardFrame(thread);
      if (collected == Collected::kSkip) return true;
      context.VMError(kNullInstance);
      return false;
    }
    if (!context.SetupFrame(*native, thread, arguments.Addresses(), arguments.Records())) {
      DiscardFrame(thread);
      return false;
    }
    ScriptContext::CallInternal(function, instance, arguments.Addresses());
    if (thread.depth > 0 && &thread.Top() == native) context.ReturnFromFrame(thread);
    return true;
  }

  // Value-stack blocks of the push and pop opcodes.
  struct BlockView {
    char* values = nullptr;
    uint32_t count = 0;
  };

  // Where the values of an operand at address live and how many of size fit
  // there. The count an instruction gives is never trusted past the cell's
  // own storage: a scalar's value, or the elements of a static array, which
  // a member holds in the instance and any other cell behind its value word.
  static BlockView ValuesOf(const OperandRecord& operand, const Variable& cell, char* address,
                            uint32_t size, int16_t imm) {
    BlockView view;
    const uint32_t kind = cell.Kind();
    uint32_t capacity = kind == kKindInt || kind == kKindFloat ? 4u : ValueSizeOf(cell);
    view.values = address;
    if (cell.IsStaticArray()) {
      if (operand.member == 0) view.values = LoadValue<char*>(address);
      capacity = view.values == nullptr ? 0 : StorageBytes(cell);
    }
    view.count = imm <= 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(imm), capacity / size);
    return view;
  }

  // A single managed reference other than "this" and "super" is pushed with
  // a tracker reference of its own.
  static bool CountsPushedReference(const ScriptContext& context, const Variable& cell,
                                    uint32_t count) {
    return count == 1 && VarType::IsStrongClassRef(cell) && &cell != context.this_ &&
           &cell != context.super_;
  }

  static bool Push(ScriptContext& context, ScriptThread& thread, uint8_t opcode,
                   const OperandRecord& operand, int16_t imm) {
    char* address = Resolve(operand);
    if (address == nullptr) return true;
    Variable& cell = CellOf(operand, address);
    uint32_t kind = cell.Kind();
    uint32_t size = 4;
    switch (opcode) {
      case kOpPushc:
        kind = kKindClass;
        size = 8;
        break;
      case kOpPushs:
        kind = kKindString;
        size = 8;
        break;
      case kOpPushv:
        kind = kKindVector;
        size = 12;
        break;
      case kOpPushr:
        // Raw values never pass as texts the thread's end would free.
        if (kind != kKindClass && kind != kKindFunc && kind != kKindTypename)
          kind = kBlockSavedInts;
        size = 8;
        break;
      default:
        if (kind != kKindInt && kind != kKindFloat) kind = kKindInt;
        break;
    }
    const BlockView view = ValuesOf(operand, cell, address, size, imm);
    const uint32_t bytes = 4 + view.count * size;
    if (thread.stackOffset + bytes > ScriptThread::kStackSize) {
      context.VMError(kStackOverflow);
      return false;
    }
    char* out = thread.stack + thread.stackOffset;
    StoreValue(out, MakeBlockMarker(view.count, kind));
    if (opcode == kOpPushs && cell.Kind() != kKindString) {
      // The bits of a cell that holds no text are no text: the block
      // carries empty texts.
      std::memset(out + 4, 0, view.count * size);
    } else {
      std::memcpy(out + 4, view.values, view.count * size);
    }
    if (opcode == kOpPushs) {
      for (uint32_t n = 0; n < view.count; ++n) {
        const auto* text = LoadValue<const char*>(out + 4 + n * 8);
        if (context.IsHeapText(text)) {
          StoreValue(out + 4 + n * 8, static_cast<const char*>(context.AllocString(
                                          static_cast<uint32_t>(std::strlen(text) + 1), text)));
        }
      }
    } else if (opcode == kOpPushc && CountsPushedReference(context, cell, view.count)) {
      StoreValue(out, MakeBlockMarker(view.count, kBlockCountedRefs));
      auto* tracker = LoadValue<WeakPtrTracker*>(view.values);
      if (tracker != nullptr) tracker->AddRef();
    }
    thread.stackOffset += bytes;
    return true;
  }

  // The push and pop of one int or float held in a cell (the value a call
  // result is kept in across a second call): the block is the one the
  // general form makes and takes. False, having done nothing, for any other.
  [[gnu::always_inline]] static bool PushNumber(ScriptThread& thread, const OperandRecord& operand,
                                                int16_t imm) {
    if (imm != 1 || operand.member != 0) return false;
    char* const address = Resolve(operand);
    if (address == nullptr) return false;
    const auto& cell = *reinterpret_cast<const Variable*>(address);
    const uint32_t kind = cell.Kind();
    if ((kind != kKindInt && kind != kKindFloat) || cell.IsStaticArray() ||
        thread.stackOffset + 8 > ScriptThread::kStackSize) {
      return false;
    }
    char* const out = thread.stack + thread.stackOffset;
    StoreValue(out, MakeBlockMarker(1, kind));
    StoreValue(out + 4, cell.value.i);
    thread.stackOffset += 8;
    return true;
  }
  [[gnu::always_inline]] static bool PopNumber(ScriptThread& thread, const CallFrame& frame,
                                               const OperandRecord& operand, int16_t imm) {
    if (imm != 1 || operand.member != 0 || thread.stackOffset < BlocksBase(frame) + 8) return false;
    char* const address = Resolve(operand);
    if (address == nullptr) return false;
    auto& cell = *reinterpret_cast<Variable*>(address);
    const uint32_t kind = cell.Kind();
    if ((kind != kKindInt && kind != kKindFloat) || cell.IsStaticArray()) return false;
    const char* const in = thread.stack + thread.stackOffset - 8;
    const auto marker = LoadValue<uint32_t>(in);
    if (BlockCount(marker) != 1 || BlockValueSize(BlockKind(marker)) != 4) return false;
    cell.value.i = LoadValue<int32_t>(in + 4);
    thread.stackOffset -= 8;
    return true;
  }

  static bool Pop(ScriptContext& context, ScriptThread& thread, const CallFrame& frame,
                  uint8_t opcode, const OperandRecord& operand, int16_t imm) {
    char* address = Resolve(operand);
    if (address == nullptr) return true;
    Variable& cell = CellOf(operand, address);
    const uint32_t size = opcode == kOpPopv ? 12 : opcode == kOpPop ? 4 : 8;
    const BlockView view = ValuesOf(operand, cell, address, size, imm);
    const uint32_t bytes = 4 + view.count * size;
    const uint32_t floor = BlocksBase(frame);
    if (thread.stackOffset < floor + bytes) {
      context.VMError(kStackUnderflow);
      return false;
    }
    const uint32_t start = thread.stackOffset - bytes;
    const auto marker = LoadValue<uint32_t>(thread.stack + start);
    const uint32_t kind = BlockKind(marker);
    bool matches = BlockCount(marker) == view.count && BlockValueSize(kind) == size;
    // Only a cell that holds texts takes texts: any other's bits are no text
    // to free.
    if (opcode == kOpPops) matches = matches && kind == kKindString && cell.Kind() == kKindString;
    if (opcode == kOpPopc) {
      const bool counted = CountsPushedReference(context, cell, view.count);
      matches = matches && kind == (counted ? kBlockCountedRefs : uint32_t{kKindClass});
    }
    if (opcode == kOpPopr) matches = matches && kind != kKindString && kind != kBlockCountedRefs;
    if (!matches) {
      context.VMError(kStackUnderflow);
      return false;
    }
    const char* in = thread.stack + start + 4;
    if (opcode == kOpPops) {
      for (uint32_t n = 0; n < view.count; ++n) {
        const auto* text = LoadValue<const char*>(in + n * 8);
        auto** slot = reinterpret_cast<const char**>(view.values + n * 8);
        context.SetString(text, &cell, slot, false);
        context.FreeString(text);
      }
    } else {
      if (opcode == kOpPopc && CountsPushedReference(context, cell, view.count)) {
        auto* old = LoadValue<WeakPtrTracker*>(view.values);
        if (old != nullptr) old->Release();
      }
      std::memcpy(view.values, in, view.count * size);
    }
    thread.stackOffset = start;
    return true;
  }

  // Element [index] of an array, copied by the destination's kind.
  static const char* CopyElement(ScriptContext& context, char* arrayAddress, const Variable& array,
                                 int32_t index, char* valueAddress, Variable& value, bool fetch) {
    char* storage = LoadValue<char*>(arrayAddress);
    const uint32_t elementBytes =
        value.IsStaticArray()
            ? StorageBytes(value)
            : (value.Kind() == kKindInt || value.Kind() == kKindFloat ? 4u : ValueSizeOf(value));
    if (storage == nullptr || index < 0 || !array.IsStaticArray() ||
        (static_cast<uint64_t>(index) + 1) * elementBytes > StorageBytes(array)) {
      return kIndexRange;
    }
    char* element = storage + static_cast<uint32_t>(index) * elementBytes;
    char* from = fetch ? element : valueAddress;
    char* to = fetch ? valueAddress : element;
    const Variable& fromRecord = fetch ? array : value;
    const Variable& toRecord = fetch ? value : array;
    if (value.Kind() == kKindString && !value.IsStaticArray()) {
      context.SetString(LoadValue<const char*>(from), &toRecord, reinterpret_cast<const char**>(to),
                        false);
    } else if (value.Kind() == kKindClass && !value.IsStaticArray()) {
      Variable scalarFrom = fromRecord;
      Variable scalarTo = toRecord;
      scalarFrom.flags &= static_cast<uint16_t>(~kVarStaticArray);
      scalarTo.flags &= static_cast<uint16_t>(~kVarStaticArray);
      const bool reservedFrom = &fromRecord == context.this_ || &fromRecord == context.super_;
      const bool reservedTo = &toRecord == context.this_ || &toRecord == context.super_;
      if (reservedFrom) scalarFrom.flags |= kVarRegister;
      if (reservedTo) scalarTo.flags |= kVarRegister;
      context.CopyValue(from, scalarFrom, to, scalarTo);
    } else {
      char* target = value.IsStaticArray() ? LoadValue<char*>(valueAddress) : valueAddress;
      if (target == nullptr) return nullptr;
      if (fetch) {
        std::memmove(target, element, elementBytes);
      } else {
        std::memmove(element, target, elementBytes);
      }
    }
    return nullptr;
  }
};

void ScriptContext::EndThread(ScriptThread& thread) {
  thread.state = kThreadEnded;
  // A thread stopped by an error still holds frames: their locals are
  // released as a return would, and the blocks between the locals areas
  // (saved registers and pushed values) give back their text copies.
  for (int32_t depth = thread.depth; depth > 0; --depth) {
    CallFrame& frame = thread.frames[depth];
    if (frame.function != nullptr) Interpreter::ReleaseLocals(frame);
  }
  uint32_t from = 0;
  for (int32_t depth = 1; depth <= thread.depth; ++depth) {
    const CallFrame& frame = thread.frames[depth];
    Interpreter::WalkBlocks(*this, thread, from, frame.entryOffset);
    from = frame.entryOffset + frame.localsSize;
  }
  Interpreter::WalkBlocks(*this, thread, from, thread.stackOffset);
  for (int32_t depth = thread.depth; depth > 0; --depth) {
    thread.frames[depth].function = nullptr;
    thread.frames[depth].instance = nullptr;
  }
  thread.depth = 0;
  thread.stackOffset = 0;
  thread.Unlink();
}

void ScriptContext::CallInternal(const FunctionRecord& function, Instance* instance,
                                 void** arguments) {
  InvokeInternal(function, instance, arguments);
}

namespace {

// The common call of a bound handler: each operand is resolved once and
// lands straight in the handler's slot.
[[gnu::always_inline]] inline void CallPlannedNative(ScriptContext& context,
                                                     const OperandRecord* ops,
                                                     FunctionRecord& function, Instance* object,
                                                     const uint16_t* operands) {
  const NativePlan& plan = function.native;
  void* passed[NativeSignature::kMaxSlots];
  // A member array (vectors too) lies in the instance itself; handlers get
  // its address as the value word, as for any other array.
  void* memberArrays[NativeSignature::kMaxSlots];
  for (uint32_t n = 0; n < plan.paramCount; ++n) {
    const OperandRecord& operand = ops[LoadValue<uint16_t>(operands + n)];
    char* address = Resolve(operand);
    if (address == nullptr) return;
    if (((plan.notnullMask >> n) & 1u) != 0 && LoadValue<void*>(address) == nullptr) {
      context.VMError(kNullInstance);
      return;
    }
    const uint8_t slot = plan.slotOf[n];
    if (slot == NativePlan::kNotPassed) continue;
    if (operand.member != 0 && operand.declared->IsStaticArray()) {
      memberArrays[slot] = address;
      passed[slot] = &memberArrays[slot];
    } else {
      passed[slot] = address;
    }
  }
  Variable* result = function.result;
  reinterpret_cast<NativeTrampoline>(function.code)(object, passed, result);
  if (plan.boolResult) result->value.i &= 0xFF;
}

// Runs a bound native with the operands of its call resolved in module.
[[gnu::always_inline]] inline void CallBoundNative(ScriptContext& context, ScriptModule& module,
                                                   FunctionRecord& function, Instance* object,
                                                   const uint16_t* operands) {
  if ((function.flags & kFuncInternal) == 0 && operands != nullptr) {
    if (!function.native.ready) context.PlanNativeCall(function);
    if (function.native.ready) {
      CallPlannedNative(context, module.Operands().Data(), function, object, operands);
      return;
    }
  }
  ArgumentList arguments(function.paramCount);
  if (operands != nullptr) {
    const Collected collected = CollectArguments(
        module.Operands().Data(), reinterpret_cast<const uint8_t*>(operands), function, arguments);
    if (collected == Collected::kNullViolation) context.VMError(kNullInstance);
    if (collected != Collected::kOk) return;
  }
  void** addresses = arguments.Addresses();
  // A member array (vectors too) lies in the instance itself; handlers get
  // its address as the value word, as for any other array.
  void* memberVectors[NativeSignature::kMaxSlots];
  const Variable** records = arguments.Records();
  for (size_t n = 0; n < arguments.Count() && n < NativeSignature::kMaxSlots; ++n) {
    if (operands != nullptr && (records[n]->flags & kVarMember) != 0 &&
        records[n]->IsStaticArray()) {
      memberVectors[n] = addresses[n];
      addresses[n] = &memberVectors[n];
    }
  }
  if ((function.flags & kFuncInternal) != 0) {
    ScriptContext::CallInternal(function, object, addresses);
    return;
  }
  context.CallNativeDirect(function, object, addresses);
}

}  // namespace

namespace {

// Whether a handler of either native form is bound to function; a script
// function's code is bytecode, which no native call may enter.
inline bool HasNativeHandler(const FunctionRecord& function) {
  return function.code != nullptr && (function.flags & (kFuncNative | kFuncInternal)) != 0;
}

// The function a global native call site names; null when out of range.
inline FunctionRecord* SiteFunction(const CallSiteRecord& site) {
  const std::vector<FunctionRecord*>* functions =
      site.cls != nullptr         ? &site.cls->Functions()
      : site.valueType != nullptr ? &site.valueType->Functions()
      : site.module != nullptr    ? &site.module->Functions()
                                  : nullptr;
  return functions != nullptr && site.function != 0 && site.function <= functions->size()
             ? (*functions)[site.function - 1u]
             : nullptr;
}

}  // namespace

void ScriptContext::CallNativeFunction(ScriptModule& module, const CallSiteRecord& site,
                                       const uint16_t* operands) {
  FunctionRecord* function = SiteFunction(site);
  if (function == nullptr || !HasNativeHandler(*function)) {
    VMError(kNotLinked);
    return;
  }
  void* const savedThis = this_->value.p;
  CallBoundNative(*this, module, *function, nullptr, operands);
  this_->value.p = savedThis;
}

void ScriptContext::CallNativeMethod(ScriptModule& module, uint32_t index, void* instanceValue,
                                     const uint16_t* operands, bool managed) {
  Instance* instance = managed ? TargetOf(instanceValue) : static_cast<Instance*>(instanceValue);
  if (instance == nullptr) {
    VMError(kNullInstance);
    return;
  }
  // The instance's own class, so a derived descriptor's native replaces the
  // base's.
  Class* cls = instance->GetClass();
  if (cls == nullptr || index >= cls->Functions().size()) {
    std::string message = "Calling nonexistent function on class '";
    message += cls != nullptr ? cls->Name() : "";
    message += "'";
    VMError(message.c_str());
    return;
  }
  FunctionRecord* function = cls->Functions()[index];
  if (function == nullptr || !HasNativeHandler(*function)) {
    VMError(kNotLinked);
    return;
  }
  void* const savedThis = this_->value.p;
  CallBoundNative(*this, module, *function, instance, operands);
  this_->value.p = savedThis;
}

const Variable* ScriptContext::GetNativeArgType(uint32_t n) {
  const ScriptThread* thread = currentThread_;
  if (thread == nullptr || thread->depth <= 0 || nativeOperands_ == nullptr) return nullptr;
  const CallFrame* frame = &thread->frames[thread->depth];
  if (frame->function == nullptr || (frame->function->flags & kFuncScript) == 0) {
    if (frame->function != nullptr && n >= frame->function->paramCount) return nullptr;
    if (thread->depth < 2) return nullptr;
    frame = &thread->frames[thread->depth - 1];
  }
  if (frame->function == nullptr || frame->function->module == nullptr) return nullptr;
  const OperandTable& operands = frame->function->module->Operands();
  const uint16_t index = nativeOperands_[n];
  if (index == 0 || index >= operands.Size()) return nullptr;
  const OperandRecord& operand = operands[index];
  if (operand.member != 0) return operand.declared;
  // An internal native runs in a frame of its own: the caller's locals are
  // read from the caller's frame, not from the current one.
  char* const savedLocals = currentLocals_;
  currentLocals_ = frame->locals;
  char* address = Resolve(operand);
  currentLocals_ = savedLocals;
  return address != nullptr ? &CellOf(operand, address) : nullptr;
}

void ScriptContext::SetClock(ClockHook clock, void* user) {
  clock_ = clock;
  clockUser_ = user;
}

CallFrame* ScriptContext::PushFrame(ScriptThread& thread, FunctionRecord& function,
                                    Instance* instance) {
  if (thread.depth >= ScriptThread::kFrameCount - 1) {
    VMError(kStackOverflow);
    return nullptr;
  }
  CallFrame& frame = thread.frames[++thread.depth];
  frame.position = static_cast<const uint8_t*>(function.code);
  frame.function = &function;
  frame.instance = instance;
  frame.registerMask = 0;
  frame.entryOffset = thread.stackOffset;
  frame.locals = nullptr;
  frame.localsSize = 0;
  frame.viewEpoch = 0;
  frame.startStamp = profiling_ != 0 ? static_cast<uint64_t>(platform::PerformanceCounter()) : 0;
  return &frame;
}

CallFrame* ScriptContext::PushCallFrame(ScriptModule& module, ScriptThread& thread,
                                        Instance* const* instanceLocation, Class* cls,
                                        uint32_t number, const VarType* valueType) {
  ++calls_;
  Instance* instance = nullptr;
  if (instanceLocation != nullptr) {
    instance = *instanceLocation;
    if (instance == nullptr) {
      VMError(kNullInstance);
      return nullptr;
    }
    if (cls == nullptr) cls = instance->GetClass();
  }
  const std::vector<FunctionRecord*>& functions = cls != nullptr         ? cls->Functions()
                                                  : valueType != nullptr ? valueType->Functions()
                                                                         : module.Functions();
  if (number == 0 || number > functions.size()) {
    if (cls != nullptr) {
      std::string message = "Calling nonexistent function on class '";
      message += cls->Name();
      message += "'";
      VMError(message.c_str());
    } else {
      VMError(kNotLinked);
    }
    return nullptr;
  }
  FunctionRecord* function = functions[number - 1];
  if (function == nullptr || function->code == nullptr) return nullptr;
  return PushFrame(thread, *function, instance);
}

bool ScriptContext::SetupFrame(CallFrame& frame, ScriptThread& thread,
                               void* const* argumentAddresses,
                               const Variable* const* argumentRecords) {
  return Interpreter::Setup(*this, frame, thread, argumentAddresses, argumentRecords, 0);
}

CallFrame* ScriptContext::ReturnFromFrame(ScriptThread& thread) {
  if (thread.depth <= 0) {
    VMError(kStackUnderflow);
    return nullptr;
  }
  CallFrame& frame = thread.frames[thread.depth];
  // Blocks the frame pushed and never popped give back what they own.
  const uint32_t blocks = Interpreter::BlocksBase(frame);
  if (thread.stackOffset > blocks)
    Interpreter::WalkBlocks(*this, thread, blocks, thread.stackOffset);
  if (frame.registerMask != 0) {
    Interpreter::RestoreRegisters(*this, thread, frame.registerMask,
                                  frame.entryOffset + frame.localsSize);
  }
  Interpreter::ReleaseLocals(frame);
  thread.stackOffset = frame.entryOffset;
  if (profiling_ != 0 && frame.function != nullptr && frame.startStamp != 0) {
    const uint64_t ticks = static_cast<uint64_t>(platform::PerformanceCounter()) - frame.startStamp;
    frame.function->profileTicks += ticks;
    if (frame.instance != nullptr && frame.instance->GetClass() != nullptr) {
      frame.instance->GetClass()->profileTicks_ += ticks;
    }
  }
  frame.function = nullptr;
  frame.instance = nullptr;
  frame.registerMask = 0;
  --thread.depth;
  if (thread.depth == 0) {
    currentLocals_ = nullptr;
    return nullptr;
  }
  CallFrame& top = thread.frames[thread.depth];
  this_->value.p = top.instance;
  currentLocals_ = top.locals;
  return &top;
}

void ScriptContext::Execute(ScriptThread& thread, CallFrame& startFrame, int32_t baseDepth) {
  struct Activation {
    ScriptContext& context;
    ScriptThread& thread;
    Activation(ScriptContext& c, ScriptThread& t) : context(c), thread(t) {
      if (context.entryDepth_++ == 0) {
        context.entryStartMs_ = context.clock_ != nullptr ? context.clock_(context.clockUser_)
                                                          : platform::TickCount64();
      }
      ++thread.activations;
    }
    ~Activation() {
      --context.entryDepth_;
      --thread.activations;
    }
  } activation(*this, thread);
  // Counted in a register and added to the context's counter on the way out.
  struct InstructionCounter {
    uint32_t& total;
    uint32_t executed = 0;
    ~InstructionCounter() { total += executed; }
  } counted{instructions_};

  errorFlag_ = 0;
  if (entryDepth_ > kMaxNestedRuns) {
    VMError(kStackOverflow);
    return;
  }
  uint8_t flags = 0;
  uint32_t budget = kClockInterval;
  CallFrame* frame = &startFrame;
  if (frame->instance != nullptr) this_->value.p = frame->instance;
  currentLocals_ = frame->locals;
  const uint8_t* pc = frame->position;
  const OperandRecord* ops = frame->function->module->operands_.Data();
  const CallSiteRecord* sites = frame->function->module->callSites_.data();
  ScriptModule* module = frame->function->module;
  // The decoded form of the running function's code: the entry of the
  // instruction at pc lies (pc - codeStart) x 4 bytes past entries. Code
  // without a closed decoded form runs from its words: the mask then takes
  // every position to the one entry, which says so.
  static constexpr DecodedEntry kRawEntry{};
  uintptr_t codeStart = 0;
  uintptr_t entryMask = 0;
  uintptr_t entries = 0;
  // The frame's locals area, which local operands are relative to.
  uintptr_t localsWord = 0;
  auto decode = [&](CallFrame& running) {
    localsWord = reinterpret_cast<uintptr_t>(running.locals);
    // A frame returned to keeps the view it was entered with.
    if (running.viewEpoch == DecodedCode::Epoch()) {
      codeStart = running.viewCodeStart;
      entryMask = ~uintptr_t{0};
      entries = running.viewEntries;
      return;
    }
    FunctionRecord& function = *running.function;
    const DecodedCode* decoded = function.decoded.get();
    if (decoded == nullptr ||
        !decoded->Describes(function.code, function.codeBytes, module->operands_.Generation())) {
      decoded = DecodedCode::For(function, module->operands_, CurrentLocalsLocation());
    }
    const bool closed = decoded != nullptr && decoded->Closed();
    codeStart = closed ? decoded->CodeStart() : 0;
    entryMask = closed ? ~uintptr_t{0} : 0;
    entries = reinterpret_cast<uintptr_t>(closed ? decoded->Entries() : &kRawEntry);
    running.viewCodeStart = codeStart;
    running.viewEntries = entries;
    running.viewEpoch = closed ? DecodedCode::Epoch() : 0;
  };
  decode(*frame);

  // Makes the thread's top frame the one being executed.
  auto enter = [&](CallFrame* next) {
    frame = next;
    pc = next->position;
    module = next->function->module;
    ops = module->operands_.Data();
    sites = module->callSites_.data();
    decode(*next);
  };
  auto byLength = [](const uint8_t* at) {
    return std::max<uint32_t>(InstructionLength(LoadValue<uint32_t>(at)), 4);
  };
  auto checkClock = [&]() {
    if (--budget != 0) return false;
    budget = kClockInterval;
    return Interpreter::TimeExceeded(*this);
  };
  auto checkClockForNative = [&]() {
    if (budget > kNativeCallUnits) {
      budget -= kNativeCallUnits;
      return false;
    }
    budget = kClockInterval;
    return Interpreter::TimeExceeded(*this);
  };

#define VM_FAIL(message)  \
  do {                    \
    frame->position = pc; \
    VMError(message);     \
    return;               \
  } while (0)
#define VM_A() Resolve(ops[OperandAt(pc, 4)])
#define VM_B() Resolve(ops[OperandAt(pc, 8)])
#define VM_C() Resolve(ops[OperandAt(pc, 12)])
#define VM_BRANCH(taken)                                               \
  if (!(taken)) {                                                      \
    pc += byLength(pc);                                                \
    VM_NEXT();                                                         \
  }                                                                    \
  if (imm <= 0 && checkClock()) VM_FAIL("Script time limit exceeded"); \
  pc += imm * 4;                                                       \
  VM_NEXT()
  // A 32-bit integer operation of C = A op B, wrapping.
#define VM_INT_TRIPLE(op)                                              \
  {                                                                    \
    char* a = VM_A();                                                  \
    char* b = VM_B();                                                  \
    char* c = VM_C();                                                  \
    if (a != nullptr && b != nullptr && c != nullptr)                  \
      StoreValue(c, LoadValue<uint32_t>(a) op LoadValue<uint32_t>(b)); \
    pc += kPairSize;                                                   \
    VM_NEXT();                                                         \
  }
  // Operand k of a decoded instruction (A, B, C for 0, 1, 2).
#define VM_OPERAND(k)                                                                    \
  reinterpret_cast<char*>((localsWord & static_cast<uintptr_t>(                          \
                                            static_cast<intptr_t>(entry[k].frameMask))) + \
                          entry[k].offset)
  // A decoded operand pair or triple: body runs with a, b and c.
#define VM_FAST_PAIR(body)         \
  {                                \
    char* const a = VM_OPERAND(0); \
    char* const b = VM_OPERAND(1); \
    body;                          \
    VM_FAST_ADVANCE(kPairSize);    \
  }
#define VM_FAST_TRIPLE(body)       \
  {                                \
    char* const a = VM_OPERAND(0); \
    char* const b = VM_OPERAND(1); \
    char* const c = VM_OPERAND(2); \
    body;                          \
    VM_FAST_ADVANCE(kPairSize);    \
  }
  // A decoded compare and the branch after it: the branch is counted and
  // run as it would be on its own.
#define VM_FUSED_BRANCH(compare, taken)                                            \
  {                                                                                \
    flags = compare(VM_OPERAND(0), VM_OPERAND(1));                                 \
    const DecodedEntry* const compared = entry;                                    \
    entry += kPairSize / 4;                                                        \
    ++counted.executed;                                                            \
    VM_FAST_BRANCH(taken, compared[2]);                                            \
  }
#define VM_TAKEN_BGE ((flags & kFlagLess) == 0)
#define VM_TAKEN_BGT (flags == 0)
#define VM_TAKEN_BLE ((flags & (kFlagLess | kFlagEqual)) != 0)
#define VM_TAKEN_BLT (flags == kFlagLess)
#define VM_TAKEN_BEQ (flags == kFlagEqual)
#define VM_TAKEN_BNE ((flags & kFlagEqual) == 0)

  // The hot opcodes are reached straight from this table, each case ending
  // in a dispatch of its own; the others go through the switch.
  static_assert(kOpNcall == 4 && kOpNcalli == 5);
  static_assert(kOpCall == 6);
  static_assert(kOpIcall == 7);
  static_assert(kOpRts == 8);
  static_assert(kOpImove == 11);
  static_assert(kOpJump == 13);
  static_assert(kOpBge == 14);
  static_assert(kOpBgt == 15);
  static_assert(kOpBle == 16);
  static_assert(kOpBlt == 17);
  static_assert(kOpBeq == 18);
  static_assert(kOpBne == 19);
  static_assert(kOpInc == 23);
  static_assert(kOpDec == 24);
  static_assert(kOpMove == 38);
  static_assert(kOpCmpi == 51);
  static_assert(kOpModi == 67);
  static_assert(kOpAddi == 68);
  static_assert(kOpSubi == 77);
  static_assert(kOpMuli == 80);
  static_assert(kOpDivi == 85);
  static const void* const kDispatch[128] = {
      // clang-format off
      // 0 to 7
      &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_ncall, &&vm_ncall, &&vm_call, &&vm_icall,
      // 8 to 15
      &&vm_rts, &&vm_any, &&vm_any, &&vm_imove, &&vm_any, &&vm_jump, &&vm_bge, &&vm_bgt,
      // 16 to 23
      &&vm_ble, &&vm_blt, &&vm_beq, &&vm_bne, &&vm_any, &&vm_any, &&vm_any, &&vm_inc,
      // 24 to 31
      &&vm_dec, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any,
      // 32 to 39
      &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_move, &&vm_any,
      // 40 to 47
      &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any,
      // 48 to 55
      &&vm_any, &&vm_any, &&vm_any, &&vm_cmpi, &&vm_any, &&vm_any, &&vm_any, &&vm_any,
      // 56 to 63
      &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any,
      // 64 to 71
      &&vm_any, &&vm_any, &&vm_any, &&vm_modi, &&vm_addi, &&vm_any, &&vm_any, &&vm_any,
      // 72 to 79
      &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_subi, &&vm_any, &&vm_any,
      // 80 to 87
      &&vm_muli, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_divi, &&vm_any, &&vm_any,
      // 88 to 95
      &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any,
      // 96 to 103
      &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any,
      // 104 to 111
      &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any,
      // 112 to 119
      &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any,
      // 120 to 127
      &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any, &&vm_any,
      // clang-format on
  };

  // Each decoded form is reached straight from this table; kFormRaw reads
  // the instruction word and goes on through kDispatch.
  static const void* const kForms[] = {
      // clang-format off
      &&vm_raw,
      &&fast_jump, &&fast_bge, &&fast_bgt, &&fast_ble, &&fast_blt, &&fast_beq, &&fast_bne,
      &&fast_call, &&fast_icall, &&fast_method_call, &&fast_plain_call, &&fast_ncall, &&fast_rts,
      &&fast_inc, &&fast_dec, &&fast_push_one, &&fast_pop_one, &&fast_imove,
      &&fast_move, &&fast_movec, &&fast_movev, &&fast_citf, &&fast_cfti, &&fast_noti,
      &&fast_cmpi, &&fast_cmpf,
      &&fast_cmpi_bge, &&fast_cmpi_bgt, &&fast_cmpi_ble, &&fast_cmpi_blt, &&fast_cmpi_beq,
      &&fast_cmpi_bne,
      &&fast_cmpf_bge, &&fast_cmpf_bgt, &&fast_cmpf_ble, &&fast_cmpf_blt, &&fast_cmpf_beq,
      &&fast_cmpf_bne,
      &&fast_addi, &&fast_subi, &&fast_muli, &&fast_divi, &&fast_modi, &&fast_andi, &&fast_ori,
      &&fast_eori, &&fast_lsli, &&fast_asri,
      &&fast_addf, &&fast_subf, &&fast_mulf, &&fast_divf,
      &&fast_addv, &&fast_subv, &&fast_crossv, &&fast_scalev, &&fast_dotv,
      // clang-format on
  };
  static_assert(std::size(kForms) == kFormCount);

  uint32_t word = 0;
  uint8_t opcode = 0;
  int16_t imm = 0;
  // The decoded entry of the instruction at pc.
  const DecodedEntry* entry = &kRawEntry;
  // From a decoded form to the instruction bytes on: the entries are as
  // contiguous as the code, and a closed form only runs code whose every
  // instruction has one.
#define VM_FAST_ADVANCE(bytes)                                                   \
  do {                                                                           \
    const intptr_t distance = (bytes);                                           \
    entry = reinterpret_cast<const DecodedEntry*>(reinterpret_cast<uintptr_t>(entry) + \
                                                  distance * 4);                 \
    ++counted.executed;                                                          \
    goto* kForms[entry->form];                                                   \
  } while (0)
  // A decoded jump or branch described by to: the clock is read on the way
  // back, as for the instruction word's form.
#define VM_FAST_BRANCH(taken, to)                                                   \
  {                                                                                 \
    const DecodedEntry& jump = (to);                                                \
    if (!(taken)) VM_FAST_ADVANCE(jump.frameMask);                                  \
    if (static_cast<intptr_t>(jump.offset) <= 0 && checkClock())                    \
      VM_FAST_FAIL("Script time limit exceeded");                                   \
    VM_FAST_ADVANCE(static_cast<intptr_t>(jump.offset));                            \
  }
#define VM_NEXT()                                                                       \
  do {                                                                                  \
    ++counted.executed;                                                                 \
    entry = reinterpret_cast<const DecodedEntry*>(                                    \
        entries + (((reinterpret_cast<uintptr_t>(pc) - codeStart) << 2) & entryMask)); \
    goto* kForms[entry->form];                                                          \
  } while (0)
#define VM_READ_WORD()                \
  do {                                \
    word = LoadValue<uint32_t>(pc);   \
    opcode = InstructionOpcode(word); \
    imm = InstructionImm(word);       \
  } while (0)
  // The decoded forms move along the entries alone; the position of the
  // instruction follows from its entry wherever it is needed.
#define VM_SYNC_PC()                                   \
  pc = reinterpret_cast<const uint8_t*>(               \
      codeStart + ((reinterpret_cast<uintptr_t>(entry) - entries) >> 2))
#define VM_FAST_FAIL(message) \
  do {                        \
    VM_SYNC_PC();             \
    VM_FAIL(message);         \
  } while (0)
  // From a decoded form to the instruction word's form of the same
  // instruction.
#define VM_FORM_TO_WORDS() \
  do {                     \
    VM_SYNC_PC();          \
    VM_READ_WORD();        \
  } while (0)

  for (;;) {
    VM_NEXT();
  vm_raw:
    // Code without a closed decoded form has the one raw entry, and its
    // position is the one to read.
    if (entryMask != 0) VM_SYNC_PC();
    VM_READ_WORD();
    goto* kDispatch[opcode];

  // The decoded forms. Their operands always have an address.
  fast_jump:
    VM_FAST_BRANCH(true, *entry);
  fast_bge:
    VM_FAST_BRANCH(VM_TAKEN_BGE, *entry);
  fast_bgt:
    VM_FAST_BRANCH(VM_TAKEN_BGT, *entry);
  fast_ble:
    VM_FAST_BRANCH(VM_TAKEN_BLE, *entry);
  fast_blt:
    VM_FAST_BRANCH(VM_TAKEN_BLT, *entry);
  fast_beq:
    VM_FAST_BRANCH(VM_TAKEN_BEQ, *entry);
  fast_bne:
    VM_FAST_BRANCH(VM_TAKEN_BNE, *entry);
  fast_call:
    VM_FORM_TO_WORDS();
    goto vm_call;
  fast_icall:
    VM_FORM_TO_WORDS();
    goto vm_icall;
  // A container method with a leaf handler, called the way the icall below
  // calls it; anything that call would do otherwise (a null instance, a
  // function not yet resolved for this owner, a leaf that declines) is left
  // to it, from the start, before anything is changed.
  fast_method_call: {
    const auto& call = *reinterpret_cast<const DecodedCall*>(entry->offset);
    const CallSiteRecord& site = sites[call.site];
    if (site.instanceOperand != call.instanceOperand || profiling_ != 0) goto method_call_words;
    const auto* const at = &call.instance;
    void* const held = LoadValue<void*>(
        reinterpret_cast<char*>((localsWord & static_cast<uintptr_t>(
                                                  static_cast<intptr_t>(at->frameMask))) +
                                at->offset));
    Instance* const instance = call.managed ? TargetOf(held) : static_cast<Instance*>(held);
    if (instance == nullptr) goto method_call_words;
    const VarType* const owner = site.cls != nullptr ? site.cls : instance->GetClass();
    FunctionRecord* const function = site.cachedFunction;
    if (site.cachedGeneration != functionGeneration_ || site.cachedOwner != owner ||
        function == nullptr || function->leaf == nullptr || function->code == nullptr ||
        (function->flags & kFuncInternal) == 0 || function->paramCount > call.argumentCount) {
      goto method_call_words;
    }
    void* addresses[DecodedCall::kMaxArguments];
    const Variable* const* declared = function->locals.data();
    const size_t checked = function->locals.size();
    for (uint32_t n = 0; n < function->paramCount; ++n) {
      const DecodedEntry& argument = call.arguments[n];
      char* const address =
          reinterpret_cast<char*>((localsWord & static_cast<uintptr_t>(
                                                    static_cast<intptr_t>(argument.frameMask))) +
                                  argument.offset);
      if (n < checked && (declared[n]->flags & kVarNotnull) != 0 &&
          LoadValue<void*>(address) == nullptr) {
        goto method_call_words;
      }
      addresses[n] = address;
    }
    VM_SYNC_PC();
    frame->position = pc;
    if (!function->leaf(instance, addresses, function->result)) goto method_call_words;
    ++calls_;
    entry = reinterpret_cast<const DecodedEntry*>(reinterpret_cast<uintptr_t>(entry) +
                                                  uintptr_t{call.length} * 4);
    ++counted.executed;
    // The move that takes the result out of the return record, as the
    // icall runs it.
    if (entry->form == kFormMove) VM_FAST_PAIR(StoreValue(b, LoadValue<uint32_t>(a)));
    goto* kForms[entry->form];
  }
  method_call_words:
    VM_FORM_TO_WORDS();
    goto vm_icall;
  fast_ncall:
    VM_FORM_TO_WORDS();
    goto vm_ncall;
  // A call of a script function with a plain frame, made the way the call
  // below makes it; anything that call would do otherwise (a function not
  // resolved for the tables as they stand, a frame that is not plain, an
  // argument without a decoded address, no room) is left to it, from the
  // start, before anything is changed.
  fast_plain_call: {
    const auto& call = *reinterpret_cast<const DecodedPlainCall*>(entry->offset);
    if (call.epoch != DecodedCode::Epoch()) Interpreter::ResolvePlainCall(*this, sites, call);
    FunctionRecord* const target = call.target;
    const int32_t depth = thread.depth + 1;
    if (target == nullptr || depth >= ScriptThread::kFrameCount) goto call_words;
    const DecodedCode& code = *call.targetCode;
    const uintptr_t calleeStart = code.CodeStart();
    if (calleeStart != reinterpret_cast<uintptr_t>(target->code)) goto call_words;
    const uint32_t start = thread.stackOffset;
    const auto cells = static_cast<uint32_t>(target->locals.size());
    const uint32_t area = cells == 0 ? start : Align8(start);
    const uint32_t end = area + cells * kCellSize;
    if (end + call.savedBytes > ScriptThread::kStackSize) goto call_words;
    VM_SYNC_PC();
    frame->position = pc;
    if (checkClock()) VM_FAIL("Script time limit exceeded");
    char* const locals = cells == 0 ? currentLocals_ : thread.stack + area;
    const auto calleeEntries = reinterpret_cast<uintptr_t>(code.Entries());
    // The frame first: the copies below write through char pointers, after
    // which nothing is read back from memory.
    CallFrame& callee = thread.frames[depth];
    callee.position = reinterpret_cast<const uint8_t*>(calleeStart);
    callee.function = target;
    callee.instance = nullptr;
    callee.registerMask = call.mask;
    callee.entryOffset = start;
    callee.locals = locals;
    callee.localsSize = end - start;
    callee.startStamp = 0;
    callee.viewCodeStart = calleeStart;
    callee.viewEntries = calleeEntries;
    callee.viewEpoch = call.epoch;
    thread.depth = depth;
    thread.stackOffset = end;
    currentLocals_ = locals;
    nativeOperands_ = reinterpret_cast<const uint16_t*>(pc + 8);
    ++calls_;
    if (target->module != module) {
      module = target->module;
      ops = module->operands_.Data();
      sites = module->callSites_.data();
    }
    const uint32_t params = target->paramCount;
    const Variable* const* const declared = target->locals.data();
    for (uint32_t n = 0; n < cells; ++n) {
      std::memcpy(locals + n * kCellSize, declared[n], kCellSize);
    }
    for (uint32_t n = 0; n < params; ++n) {
      std::memcpy(&reinterpret_cast<Variable*>(locals + n * kCellSize)->value,
                  EntryAddress(call.arguments[n], localsWord), 8);
    }
    if (call.mask != 0) Interpreter::SaveRegisters(*this, thread, call.mask);
    frame = &callee;
    codeStart = calleeStart;
    entryMask = ~uintptr_t{0};
    entries = calleeEntries;
    localsWord = reinterpret_cast<uintptr_t>(locals);
    entry = reinterpret_cast<const DecodedEntry*>(calleeEntries);
    ++counted.executed;
    goto* kForms[entry->form];
  }
  call_words:
    VM_FORM_TO_WORDS();
    goto vm_call;
  fast_rts:
    VM_SYNC_PC();
    goto vm_rts;
  // The push and pop of one int or float held in a cell, as PushNumber and
  // PopNumber make them; any other is left to the instruction word's form.
  fast_push_one: {
    const auto& cell = *reinterpret_cast<const Variable*>(VM_OPERAND(0));
    const uint32_t kind = cell.Kind();
    if ((kind != kKindInt && kind != kKindFloat) || cell.IsStaticArray() ||
        thread.stackOffset + 8 > ScriptThread::kStackSize) {
      goto one_words;
    }
    char* const out = thread.stack + thread.stackOffset;
    StoreValue(out, MakeBlockMarker(1, kind));
    StoreValue(out + 4, cell.value.i);
    thread.stackOffset += 8;
    VM_FAST_ADVANCE(kShortSize);
  }
  fast_pop_one: {
    if (thread.stackOffset < Interpreter::BlocksBase(*frame) + 8) goto one_words;
    auto& cell = *reinterpret_cast<Variable*>(VM_OPERAND(0));
    const uint32_t kind = cell.Kind();
    if ((kind != kKindInt && kind != kKindFloat) || cell.IsStaticArray()) goto one_words;
    const char* const in = thread.stack + thread.stackOffset - 8;
    const auto marker = LoadValue<uint32_t>(in);
    if (BlockCount(marker) != 1 || BlockValueSize(BlockKind(marker)) != 4) goto one_words;
    cell.value.i = LoadValue<int32_t>(in + 4);
    thread.stackOffset -= 8;
    VM_FAST_ADVANCE(kShortSize);
  }
  one_words:
    VM_FORM_TO_WORDS();
    goto vm_any;
  fast_inc: {
    char* const a = VM_OPERAND(0);
    StoreValue(a, LoadValue<uint32_t>(a) + 1);
    VM_FAST_ADVANCE(kShortSize);
  }
  fast_dec: {
    char* const a = VM_OPERAND(0);
    StoreValue(a, LoadValue<uint32_t>(a) - 1);
    VM_FAST_ADVANCE(kShortSize);
  }
  fast_imove:
    StoreValue(VM_OPERAND(1), static_cast<uint32_t>(entry->offset));
    VM_FAST_ADVANCE(entry->frameMask);
  fast_move:
    VM_FAST_PAIR(StoreValue(b, LoadValue<uint32_t>(a)));
  fast_movec:
    VM_FAST_PAIR(StoreValue(b, LoadValue<uint64_t>(a)));
  fast_movev:
    VM_FAST_PAIR(std::memmove(LoadValue<char*>(b), LoadValue<char*>(a), 12));
  fast_citf:
    VM_FAST_PAIR(StoreValue(b, static_cast<float>(LoadValue<int32_t>(a))));
  fast_cfti:
    VM_FAST_PAIR(StoreValue(b, TruncateToInt(LoadValue<float>(a))));
  fast_noti:
    VM_FAST_PAIR(StoreValue(b, ~LoadValue<uint32_t>(a)));
  fast_cmpi:
    VM_FAST_PAIR(flags = CompareInts(a, b));
  fast_cmpf:
    VM_FAST_PAIR(flags = CompareFloats(a, b));
  fast_cmpi_bge:
    VM_FUSED_BRANCH(CompareInts, VM_TAKEN_BGE);
  fast_cmpi_bgt:
    VM_FUSED_BRANCH(CompareInts, VM_TAKEN_BGT);
  fast_cmpi_ble:
    VM_FUSED_BRANCH(CompareInts, VM_TAKEN_BLE);
  fast_cmpi_blt:
    VM_FUSED_BRANCH(CompareInts, VM_TAKEN_BLT);
  fast_cmpi_beq:
    VM_FUSED_BRANCH(CompareInts, VM_TAKEN_BEQ);
  fast_cmpi_bne:
    VM_FUSED_BRANCH(CompareInts, VM_TAKEN_BNE);
  fast_cmpf_bge:
    VM_FUSED_BRANCH(CompareFloats, VM_TAKEN_BGE);
  fast_cmpf_bgt:
    VM_FUSED_BRANCH(CompareFloats, VM_TAKEN_BGT);
  fast_cmpf_ble:
    VM_FUSED_BRANCH(CompareFloats, VM_TAKEN_BLE);
  fast_cmpf_blt:
    VM_FUSED_BRANCH(CompareFloats, VM_TAKEN_BLT);
  fast_cmpf_beq:
    VM_FUSED_BRANCH(CompareFloats, VM_TAKEN_BEQ);
  fast_cmpf_bne:
    VM_FUSED_BRANCH(CompareFloats, VM_TAKEN_BNE);
  fast_addi:
    VM_FAST_TRIPLE(StoreValue(c, LoadValue<uint32_t>(a) + LoadValue<uint32_t>(b)));
  fast_subi:
    VM_FAST_TRIPLE(StoreValue(c, LoadValue<uint32_t>(a) - LoadValue<uint32_t>(b)));
  fast_muli:
    VM_FAST_TRIPLE(StoreValue(c, LoadValue<uint32_t>(a) * LoadValue<uint32_t>(b)));
  fast_divi:
    VM_FAST_TRIPLE(if (!DivideInts(false, a, b, c)) VM_FAST_FAIL(kDivisionByZero));
  fast_modi:
    VM_FAST_TRIPLE(if (!DivideInts(true, a, b, c)) VM_FAST_FAIL(kDivisionByZero));
  fast_andi:
    VM_FAST_TRIPLE({
      const uint32_t result = LoadValue<uint32_t>(a) & LoadValue<uint32_t>(b);
      StoreValue(c, result);
      flags = LogicFlags(result);
    });
  fast_ori:
    VM_FAST_TRIPLE({
      const uint32_t result = LoadValue<uint32_t>(a) | LoadValue<uint32_t>(b);
      StoreValue(c, result);
      flags = LogicFlags(result);
    });
  fast_eori:
    VM_FAST_TRIPLE(StoreValue(c, LoadValue<uint32_t>(a) ^ LoadValue<uint32_t>(b)));
  fast_lsli:
    VM_FAST_TRIPLE(StoreValue(c, LoadValue<uint32_t>(a) << (LoadValue<uint32_t>(b) & 31)));
  fast_asri:
    VM_FAST_TRIPLE(StoreValue(c, LoadValue<int32_t>(a) >> (LoadValue<uint32_t>(b) & 31)));
  fast_addf:
    VM_FAST_TRIPLE(StoreValue(c, LoadValue<float>(a) + LoadValue<float>(b)));
  fast_subf:
    VM_FAST_TRIPLE(StoreValue(c, LoadValue<float>(a) - LoadValue<float>(b)));
  fast_mulf:
    VM_FAST_TRIPLE(StoreValue(c, LoadValue<float>(a) * LoadValue<float>(b)));
  fast_divf:
    VM_FAST_TRIPLE(if (!DivideFloats(a, b, c)) VM_FAST_FAIL(kDivisionByZero));
  fast_addv:
    VM_FAST_TRIPLE(CombineVectors(kOpAddv, a, b, c));
  fast_subv:
    VM_FAST_TRIPLE(CombineVectors(kOpSubv, a, b, c));
  fast_crossv:
    VM_FAST_TRIPLE(CombineVectors(kOpCrossv, a, b, c));
  fast_scalev:
    VM_FAST_TRIPLE(ScaleVector(a, b, c));
  fast_dotv:
    VM_FAST_TRIPLE(DotVectors(a, b, c));

  vm_any:
    switch (opcode) {
      case kOpWait: {
        frame->position = pc;
        if (thread.state == kThreadMain || thread.activations > 1) {
          VM_FAIL("Cannot stop main thread");
        }
        if (thread.state != kThreadEnded) {
          char* sleep = VM_A();
          if (sleep != nullptr) {
            thread.state = kThreadSleeping;
            thread.timer = LoadValue<float>(sleep);
          } else {
            thread.state = kThreadWaiting;
          }
        }
        // The thread that runs here, which the callers keep current.
        thread.next = suspended_;
        suspended_ = &thread;
        frame->position = pc + byLength(pc);
        thread.baseDepth = baseDepth;
        return;
      }
      case kOpTcall: {
        frame->position = pc;
        if (checkClock()) VM_FAIL("Script time limit exceeded");
        const CallSiteRecord& site = sites[static_cast<uint16_t>(imm) & kCallSiteMask];
        ScriptThread* callee = NewThread(false, *site.module);
        if (callee == nullptr) VM_FAIL(ThreadCapReached() ? "Too many script threads" : "Out of memory");
        void* const savedThis = this_->value.p;
        Instance* instance = nullptr;
        if (site.instanceOperand != 0) {
          instance = Interpreter::SiteInstance(ops, site, (imm & kImmManaged) != 0);
        }
        CallFrame* started =
            PushCallFrame(*site.module, *callee, site.instanceOperand != 0 ? &instance : nullptr,
                          site.cls, site.function, site.valueType);
        if (started != nullptr) {
          ArgumentList arguments(started->function->paramCount);
          const Collected collected = CollectArguments(ops, pc + 4, *started->function, arguments);
          if (collected == Collected::kNullViolation) VMError(kNullInstance);
          if (collected != Collected::kOk ||
              !SetupFrame(*started, *callee, arguments.Addresses(), arguments.Records())) {
            Interpreter::DiscardFrame(*callee);
            started = nullptr;
          } else {
            Execute(*callee, *started, 0);
          }
        }
        EndCurrentThread();
        ThreadEnded(instance, *callee);
        this_->value.p = savedThis;
        currentLocals_ = frame->locals;
        if (errorFlag_ != 0) return;
        pc += byLength(pc);
        break;
      }
      vm_ncall:
      case kOpNcall:
      case kOpNcalli: {
        frame->position = pc;
        if (checkClockForNative()) VM_FAIL("Script time limit exceeded");
        const CallSiteRecord& site = sites[static_cast<uint16_t>(imm) & kCallSiteMask];
        const bool method = opcode == kOpNcalli;
        const auto* operandList = reinterpret_cast<const uint16_t*>(pc + 4);
        nativeOperands_ = operandList;
        void* instanceValue = nullptr;
        if (method && site.instanceOperand != 0) {
          char* address = Resolve(ops[site.instanceOperand - 1u]);
          if (address != nullptr) instanceValue = LoadValue<void*>(address);
        }
        void* const savedThis = this_->value.p;
        if (nativeCall_ != nullptr) {
          nativeCall_(*this, *module, thread, *frame, site, instanceValue, operandList, method,
                      (imm & kImmManaged) != 0);
        } else if (method) {
          CallNativeMethod(*module, site.function - 1u, instanceValue, operandList,
                           (imm & kImmManaged) != 0);
        } else if (FunctionRecord* bound = SiteFunction(site);
                   bound != nullptr && bound->code != nullptr && bound->native.ready &&
                   (bound->flags & (kFuncNative | kFuncInternal)) == kFuncNative) {
          // The common case, without the general call's checks.
          CallPlannedNative(*this, ops, *bound, nullptr, operandList);
        } else {
          CallNativeFunction(*module, site, operandList);
        }
        this_->value.p = savedThis;
        currentLocals_ = frame->locals;
        if (errorFlag_ != 0) return;
        pc += byLength(pc);
        VM_NEXT();
      }
      vm_call:
      case kOpCall: {
        frame->position = pc;
        if (checkClock()) VM_FAIL("Script time limit exceeded");
        // The immediate again from the word in cache, not from where the
        // dispatch left it.
        const uint32_t callImm = LoadValue<uint32_t>(pc) >> 16;
        const CallSiteRecord& site = sites[callImm & kCallSiteMask];
        nativeOperands_ = reinterpret_cast<const uint16_t*>(pc + 8);
        Instance* instance = nullptr;
        if (site.instanceOperand != 0) {
          instance = Interpreter::SiteInstance(ops, site, (callImm & kImmManaged) != 0);
        }
        if (FunctionRecord* const target = Interpreter::PlainCallTarget(site, instance)) {
          const auto mask = LoadValue<uint32_t>(pc + 4);
          if (CallFrame* const entered = Interpreter::EnterPlainFrame(*this, thread, *target,
                                                                      instance, ops, pc + 8, mask)) {
            if (mask != 0) Interpreter::SaveRegisters(*this, thread, mask);
            entered->registerMask = mask;
            if (instance != nullptr) this_->value.p = instance;
            enter(entered);
            break;
          }
        }
        CallFrame* callee =
            PushCallFrame(*site.module, thread, site.instanceOperand != 0 ? &instance : nullptr,
                          site.cls, site.function, site.valueType);
        if (callee == nullptr) {
          if (errorFlag_ != 0) return;
          pc += byLength(pc);
          break;
        }
        ArgumentList arguments(callee->function->paramCount);
        const Collected collected = CollectArguments(ops, pc + 8, *callee->function, arguments);
        if (collected != Collected::kOk) {
          Interpreter::DiscardFrame(thread);
          if (collected == Collected::kNullViolation) VM_FAIL(kNullInstance);
          pc += byLength(pc);
          break;
        }
        const auto mask = LoadValue<uint32_t>(pc + 4);
        if (!Interpreter::Setup(*this, *callee, thread, arguments.Addresses(), arguments.Records(),
                                SavedRegisterBytes(mask))) {
          Interpreter::DiscardFrame(thread);
          return;
        }
        Interpreter::SaveRegisters(*this, thread, mask);
        callee->registerMask = mask;
        if (callee->instance != nullptr) this_->value.p = callee->instance;
        enter(callee);
        // Left by break: the argument list is destroyed on the way out.
        break;
      }
      vm_icall:
      case kOpIcall: {
        frame->position = pc;
        if (checkClockForNative()) VM_FAIL("Script time limit exceeded");
        const CallSiteRecord& site = sites[static_cast<uint16_t>(imm) & kCallSiteMask];
        const bool frameless = (imm & kImmFrameless) != 0;
        Instance* instance = nullptr;
        if (!frameless && site.instanceOperand != 0) {
          instance = Interpreter::SiteInstance(ops, site, (imm & kImmManaged) != 0);
          if (instance == nullptr) VM_FAIL(kNullInstance);
        }
        const VarType* owner = site.cls != nullptr         ? site.cls
                               : instance != nullptr       ? instance->GetClass()
                               : site.valueType != nullptr ? site.valueType
                                                           : nullptr;
        FunctionRecord* function = site.cachedFunction;
        if (site.cachedGeneration != functionGeneration_ || site.cachedOwner != owner) {
          const std::vector<FunctionRecord*>& functions =
              owner != nullptr ? owner->Functions() : site.module->Functions();
          function = site.function != 0 && site.function <= functions.size()
                         ? functions[site.function - 1u]
                         : nullptr;
          site.cachedOwner = owner;
          site.cachedFunction = function;
          site.cachedGeneration = functionGeneration_;
        }
        // Only a handler bound as internal has the form this call makes;
        // anything else under the name (a script function, a marshalled
        // native) would be entered at an address that is no such handler.
        if (function == nullptr || function->code == nullptr ||
            (function->flags & kFuncInternal) == 0) {
          VM_FAIL(kNotLinked);
        }
        ++calls_;
        // A handler's frameless form touches neither this nor the locals;
        // a profiled run times every handler under its frame.
        if (function->leaf != nullptr && !frameless && profiling_ == 0 &&
            function->paramCount <= kLightArguments) {
          void* addresses[kLightArguments];
          if (Interpreter::LeafAddresses(ops, pc + 4, *function, addresses) &&
              function->leaf(instance, addresses, function->result)) {
            pc += byLength(pc);
            // The move that takes the result out of the return record usually
            // follows; it runs here, without a dispatch of its own.
            if (InstructionOpcode(LoadValue<uint32_t>(pc)) == kOpMove) {
              ++counted.executed;
              char* a = VM_A();
              char* b = VM_B();
              if (a != nullptr && b != nullptr) std::memcpy(b, a, 4);
              pc += kPairSize;
            }
            VM_NEXT();
          }
        }
        void* const savedThis = this_->value.p;
        // Handlers read their arguments' declared records through these.
        nativeOperands_ = reinterpret_cast<const uint16_t*>(pc + 4);
        if (!frameless && Interpreter::FitsLightFrame(*function, thread)) {
          if (!Interpreter::CallUnderLightFrame(*this, thread, *function, instance, ops, pc + 4)) {
            VM_FAIL(kNullInstance);
          }
        } else if (frameless) {
          ArgumentList arguments(function->paramCount);
          const Collected collected = CollectArguments(ops, pc + 4, *function, arguments);
          if (collected == Collected::kNullViolation) VM_FAIL(kNullInstance);
          if (collected == Collected::kOk) CallInternal(*function, nullptr, arguments.Addresses());
        } else if (!Interpreter::CallInternalInFullFrame(*this, thread, *function, instance, ops,
                                                         pc + 4)) {
          return;
        }
        this_->value.p = savedThis;
        currentLocals_ = frame->locals;
        if (errorFlag_ != 0) return;
        pc += byLength(pc);
        VM_NEXT();
      }
      vm_rts:
      case kOpRts: {
        frame->position = pc;
        if (CallFrame* const caller = Interpreter::LeavePlainFrame(*this, thread, baseDepth)) {
          caller->position += byLength(caller->position);
          enter(caller);
          VM_NEXT();
        }
        CallFrame* caller = ReturnFromFrame(thread);
        if (caller == nullptr || thread.depth <= baseDepth) return;
        caller->position += byLength(caller->position);
        enter(caller);
        VM_NEXT();
      }
      case kOpNew: {
        frame->position = pc;
        char* destination = Resolve(ops[OperandAt(pc, 16)]);
        auto* owner = LoadValue<ScriptModule*>(pc + 8);
        const auto index = static_cast<uint16_t>(imm);
        VarType* type = destination != nullptr && owner != nullptr && index < owner->Types().size()
                            ? owner->Types()[index]
                            : nullptr;
        if (type == nullptr || type->Kind() != kKindClass || (type->Flags() & 33) == 33) {
          pc += byLength(pc);
          break;
        }
        auto& cls = static_cast<Class&>(*type);
        FunctionRecord* nearest = nullptr;
        for (Class* link = &cls; link != nullptr && nearest == nullptr; link = link->BaseClass()) {
          nearest = link->Constructor();
        }
        ArgumentList arguments(nearest != nullptr ? nearest->paramCount : 0);
        if (nearest != nullptr &&
            CollectArguments(ops, pc + 32, *nearest, arguments) == Collected::kSkip) {
          pc += byLength(pc);
          break;
        }
        const auto mask = LoadValue<uint32_t>(pc + 24);
        const uint32_t savedAt = thread.stackOffset;
        if (savedAt + SavedRegisterBytes(mask) > ScriptThread::kStackSize) VM_FAIL(kStackOverflow);
        Interpreter::SaveRegisters(*this, thread, mask);
        Instance* instance = cls.NewInstance(*this);
        if (instance != nullptr) {
          const bool constructed =
              Interpreter::RunConstructorChain(*this, thread, &cls, *instance, arguments);
          StoreValue(destination, instance);
          if (!constructed) return;
        }
        Interpreter::RestoreRegisters(*this, thread, mask, savedAt);
        thread.stackOffset = savedAt;
        currentLocals_ = frame->locals;
        if (errorFlag_ != 0) return;
        pc += byLength(pc);
        break;
      }
      vm_imove:
      case kOpImove: {
        char* destination = VM_B();
        if (destination != nullptr) std::memcpy(destination, pc + 4, 4);
        pc += byLength(pc);
        VM_NEXT();
      }
      vm_jump:
      case kOpJump:
        if (imm <= 0 && checkClock()) VM_FAIL("Script time limit exceeded");
        pc += imm * 4;
        VM_NEXT();
      // Each branch and each hot arithmetic opcode is a case of its own: one
      // dispatch per instruction instead of a second switch inside a group.
      vm_bge:
      case kOpBge:
        VM_BRANCH(VM_TAKEN_BGE);
      vm_bgt:
      case kOpBgt:
        VM_BRANCH(VM_TAKEN_BGT);
      vm_ble:
      case kOpBle:
        VM_BRANCH(VM_TAKEN_BLE);
      vm_blt:
      case kOpBlt:
        VM_BRANCH(VM_TAKEN_BLT);
      vm_beq:
      case kOpBeq:
        VM_BRANCH(VM_TAKEN_BEQ);
      vm_bne:
      case kOpBne:
        VM_BRANCH(VM_TAKEN_BNE);
      vm_move:
      case kOpMove: {
        char* a = VM_A();
        char* b = VM_B();
        if (a != nullptr && b != nullptr) std::memcpy(b, a, 4);
        pc += kPairSize;
        VM_NEXT();
      }
      vm_cmpi:
      case kOpCmpi: {
        char* a = VM_A();
        char* b = VM_B();
        if (a != nullptr && b != nullptr) flags = CompareInts(a, b);
        pc += kPairSize;
        VM_NEXT();
      }
      vm_addi:
      case kOpAddi:
        VM_INT_TRIPLE(+);
      vm_subi:
      case kOpSubi:
        VM_INT_TRIPLE(-);
      vm_muli:
      case kOpMuli:
        VM_INT_TRIPLE(*);
      vm_divi:
      vm_modi:
      case kOpDivi:
      case kOpModi: {
        char* a = VM_A();
        char* b = VM_B();
        char* c = VM_C();
        if (a != nullptr && b != nullptr && c != nullptr &&
            !DivideInts(opcode == kOpModi, a, b, c)) {
          VM_FAIL(kDivisionByZero);
        }
        pc += kPairSize;
        VM_NEXT();
      }
      case kOpDelete: {
        char* address = VM_A();
        frame->position = pc + kShortSize;
        Instance* instance = nullptr;
        if (address != nullptr) {
          instance = imm == 0 ? LoadValue<Instance*>(address) : TargetOf(LoadValue<void*>(address));
        }
        if (instance == nullptr) {
          pc += kShortSize;
          break;
        }
        const Class* cls = IsLiveInstance(instance) ? instance->GetClass() : nullptr;
        if (cls == nullptr || cls->NativeSize() < kMinDeleteSize ||
            cls->NativeSize() > kMaxDeleteSize) {
          VM_FAIL("Suspicious instance size upon delete.\nProbably not valid pointer!");
        }
        if (imm == 0) {
          StoreValue<void*>(address, nullptr);
        } else {
          auto* tracker = LoadValue<WeakPtrTracker*>(address);
          StoreValue<void*>(address, nullptr);
          tracker->Release();
        }
        // Frames running on the instance are left before it goes.
        while (thread.depth > 0 && thread.Top().instance == instance) {
          CallFrame* caller = ReturnFromFrame(thread);
          if (caller == nullptr || thread.depth <= baseDepth) {
            instance->Release();
            return;
          }
          caller->position += byLength(caller->position);
        }
        instance->Release();
        if (errorFlag_ != 0) return;
        enter(&thread.Top());
        break;
      }
      case kOpRelease: {
        char* address = VM_A();
        if (address != nullptr) {
          Variable& cell = CellOf(ops[OperandAt(pc, 4)], address);
          if (IsManagedType(cell)) {
            uint32_t count = 1;
            char* references = address;
            if (imm != 0) {
              references = cell.IsStaticArray() ? LoadValue<char*>(address) : nullptr;
              count = references == nullptr
                          ? 0
                          : std::min<uint32_t>(static_cast<uint16_t>(imm), cell.ElementCount());
            }
            for (uint32_t n = 0; n < count; ++n) {
              auto* tracker = LoadValue<WeakPtrTracker*>(references + n * 8);
              StoreValue<void*>(references + n * 8, nullptr);
              if (tracker != nullptr) tracker->Release();
            }
          }
        }
        pc += kShortSize;
        break;
      }
      vm_inc:
      case kOpInc: {
        char* address = VM_A();
        if (address != nullptr) StoreValue(address, LoadValue<uint32_t>(address) + 1);
        pc += kShortSize;
        VM_NEXT();
      }
      vm_dec:
      case kOpDec: {
        char* address = VM_A();
        if (address != nullptr) StoreValue(address, LoadValue<uint32_t>(address) - 1);
        pc += kShortSize;
        VM_NEXT();
      }
      case kOpPush:
        if (Interpreter::PushNumber(thread, ops[OperandAt(pc, 4)], imm)) {
          pc += kShortSize;
          break;
        }
        [[fallthrough]];
      case kOpPushc:
      case kOpPushs:
      case kOpPushv:
      case kOpPushr:
        if (!Interpreter::Push(*this, thread, opcode, ops[OperandAt(pc, 4)], imm)) {
          frame->position = pc;
          return;
        }
        pc += kShortSize;
        break;
      case kOpPop:
        if (Interpreter::PopNumber(thread, *frame, ops[OperandAt(pc, 4)], imm)) {
          pc += kShortSize;
          break;
        }
        [[fallthrough]];
      case kOpPopc:
      case kOpPops:
      case kOpPopv:
      case kOpPopr:
        if (!Interpreter::Pop(*this, thread, *frame, opcode, ops[OperandAt(pc, 4)], imm)) {
          frame->position = pc;
          return;
        }
        pc += kShortSize;
        break;
      case kOpSkip8:
      case kOpPushp:
      case kOpPopp:
        pc += kShortSize;
        break;

      // Operand pairs: A is the source, B the destination.
      case kOpMovec:
      case kOpMoves:
      case kOpMovev:
      case kOpMovea:
      case kOpMovem:
      case kOpMovefm:
      case kOpMovetm:
      case kOpCitf:
      case kOpCfti:
      case kOpIfv:
      case kOpItv:
      case kOpNoti:
      case kOpCmpc:
      case kOpCmpm:
      case kOpCmpcm:
      case kOpCmpmc:
      case kOpCmpf:
      case kOpCmpv:
      case kOpCmps:
      case kOpSizeof: {
        char* a = VM_A();
        char* b = VM_B();
        if (a == nullptr || b == nullptr) {
          pc += kPairSize;
          break;
        }
        switch (opcode) {
          case kOpMovec:
            std::memmove(b, a, 8);
            break;
          case kOpMoves: {
            const Variable& source = CellOf(ops[OperandAt(pc, 4)], a);
            SetString(LoadValue<const char*>(a), &CellOf(ops[OperandAt(pc, 8)], b),
                      reinterpret_cast<const char**>(b), (source.flags & kVarOwned) != 0);
            break;
          }
          case kOpMovev:
            std::memmove(LoadValue<char*>(b), LoadValue<char*>(a), 12);
            break;
          case kOpMovea: {
            const Variable& source = CellOf(ops[OperandAt(pc, 4)], a);
            const OperandRecord& target = ops[OperandAt(pc, 8)];
            Variable& destination = CellOf(target, b);
            if (target.member == 0) {
              destination.dim1 = source.dim1;
              destination.dim2 = source.dim2;
            } else if (destination.dim1 != source.dim1 || destination.dim2 != source.dim2) {
              VM_FAIL("Attempt to resize instanced array");
            }
            std::memmove(b, a, 8);
            break;
          }
          case kOpMovem: {
            auto* fresh = LoadValue<WeakPtrTracker*>(a);
            auto* old = LoadValue<WeakPtrTracker*>(b);
            if (fresh != nullptr) fresh->AddRef();
            StoreValue(b, fresh);
            if (old != nullptr) old->Release();
            break;
          }
          case kOpMovefm:
            StoreValue(b, TargetOf(LoadValue<void*>(a)));
            break;
          case kOpMovetm: {
            auto* instance = LoadValue<Instance*>(a);
            auto* managed = WeakAnchorOf(instance);
            WeakPtrTracker::Get(*reinterpret_cast<WeakPtrTracker**>(b), managed);
            break;
          }
          case kOpCitf:
            StoreValue(b, static_cast<float>(LoadValue<int32_t>(a)));
            break;
          case kOpCfti:
            StoreValue(b, TruncateToInt(LoadValue<float>(a)));
            break;
          case kOpIfv:
            if (imm >= 0 && imm < VectorComponents(ops[OperandAt(pc, 4)], a)) {
              std::memcpy(b, LoadValue<char*>(a) + imm * 4, 4);
            }
            break;
          case kOpItv:
            if (imm >= 0 && imm < VectorComponents(ops[OperandAt(pc, 8)], b)) {
              std::memcpy(LoadValue<char*>(b) + imm * 4, a, 4);
            }
            break;
          case kOpNoti:
            StoreValue(b, ~LoadValue<uint32_t>(a));
            break;
          case kOpCmpc:
            flags = LoadValue<uint64_t>(a) == LoadValue<uint64_t>(b) ? kFlagEqual : 0;
            break;
          case kOpCmpm:
            flags = CompareAddresses(TargetOf(LoadValue<void*>(a)), TargetOf(LoadValue<void*>(b)));
            break;
          case kOpCmpcm:
            flags = CompareAddresses(LoadValue<void*>(a), TargetOf(LoadValue<void*>(b)));
            break;
          case kOpCmpmc:
            flags = CompareAddresses(TargetOf(LoadValue<void*>(a)), LoadValue<void*>(b));
            break;
          case kOpCmpf:
            flags = CompareFloats(a, b);
            break;
          case kOpCmpv: {
            const auto* x = LoadValue<const float*>(a);
            const auto* y = LoadValue<const float*>(b);
            bool equal = true;
            for (int n = 0; n < 3; ++n) {
              const float p = LoadValue<float>(x + n);
              const float q = LoadValue<float>(y + n);
              equal = equal && !(p < q || p > q);
            }
            flags = equal ? kFlagEqual : 0;
            break;
          }
          case kOpCmps: {
            const auto* x = LoadValue<const char*>(a);
            const auto* y = LoadValue<const char*>(b);
            const int order = x == y ? 0 : std::strcmp(y, x);
            flags = order == 0 ? kFlagEqual : order < 0 ? kFlagLess : 0;
            break;
          }
          default: {  // sizeof
            const Variable& source = CellOf(ops[OperandAt(pc, 4)], a);
            uint32_t count =
                static_cast<uint32_t>(source.dim1) * std::max<uint32_t>(source.dim2, 1);
            if (source.Kind() == kKindVector) count /= 3;
            StoreValue(b, static_cast<int32_t>(count));
            break;
          }
        }
        pc += kPairSize;
        break;
      }

      // Operand triples: C is the result unless said otherwise.
      case kOpClampf:
      case kOpClampi:
      case kOpFfv:
      case kOpFtv:
      case kOpCfv:
      case kOpCtv:
      case kOpAddf:
      case kOpAddv:
      case kOpAdds:
      case kOpAndi:
      case kOpOri:
      case kOpEori:
      case kOpLsli:
      case kOpAsri:
      case kOpSubf:
      case kOpSubv:
      case kOpMulf:
      case kOpCrossv:
      case kOpScalev:
      case kOpDotv:
      case kOpDivf: {
        char* a = VM_A();
        char* b = VM_B();
        char* c = VM_C();
        if (a == nullptr || b == nullptr || c == nullptr) {
          pc += kPairSize;
          break;
        }
        switch (opcode) {
          case kOpAndi:
          case kOpOri: {
            const uint32_t result = opcode == kOpAndi
                                        ? LoadValue<uint32_t>(a) & LoadValue<uint32_t>(b)
                                        : LoadValue<uint32_t>(a) | LoadValue<uint32_t>(b);
            StoreValue(c, result);
            flags = LogicFlags(result);
            break;
          }
          case kOpEori:
            StoreValue(c, LoadValue<uint32_t>(a) ^ LoadValue<uint32_t>(b));
            break;
          case kOpLsli:
            StoreValue(c, LoadValue<uint32_t>(a) << (LoadValue<uint32_t>(b) & 31));
            break;
          case kOpAsri:
            StoreValue(c, LoadValue<int32_t>(a) >> (LoadValue<uint32_t>(b) & 31));
            break;
          case kOpAddf:
            StoreValue(c, LoadValue<float>(a) + LoadValue<float>(b));
            break;
          case kOpSubf:
            StoreValue(c, LoadValue<float>(a) - LoadValue<float>(b));
            break;
          case kOpMulf:
            StoreValue(c, LoadValue<float>(a) * LoadValue<float>(b));
            break;
          case kOpDivf:
            if (!DivideFloats(a, b, c)) VM_FAIL(kDivisionByZero);
            break;
          case kOpClampf: {
            const auto low = LoadValue<float>(a);
            const auto high = LoadValue<float>(b);
            const auto value = LoadValue<float>(c);
            if (value < low)
              StoreValue(c, low);
            else if (value > high)
              StoreValue(c, high);
            break;
          }
          case kOpClampi: {
            const auto low = LoadValue<int32_t>(a);
            const auto high = LoadValue<int32_t>(b);
            const auto value = LoadValue<int32_t>(c);
            if (value < low)
              StoreValue(c, low);
            else if (value > high)
              StoreValue(c, high);
            break;
          }
          case kOpAddv:
          case kOpSubv:
          case kOpCrossv:
            CombineVectors(opcode, a, b, c);
            break;
          case kOpScalev:
            ScaleVector(a, b, c);
            break;
          case kOpDotv:
            DotVectors(a, b, c);
            break;
          case kOpFfv:
          case kOpFtv: {
            const auto component = LoadValue<int32_t>(c);
            const bool fetch = opcode == kOpFfv;
            if (component < 0 ||
                component >= VectorComponents(ops[OperandAt(pc, fetch ? 4 : 8)], fetch ? a : b)) {
              VM_FAIL(kIndexRange);
            }
            if (opcode == kOpFfv) {
              std::memcpy(b, LoadValue<char*>(a) + component * 4, 4);
            } else {
              std::memcpy(LoadValue<char*>(b) + component * 4, a, 4);
            }
            break;
          }
          case kOpCfv:
          case kOpCtv: {
            const bool fetch = opcode == kOpCfv;
            char* arrayAddress = fetch ? a : b;
            char* valueAddress = fetch ? b : a;
            Variable& array = CellOf(ops[OperandAt(pc, fetch ? 4 : 8)], arrayAddress);
            Variable& value = CellOf(ops[OperandAt(pc, fetch ? 8 : 4)], valueAddress);
            const char* failure = Interpreter::CopyElement(
                *this, arrayAddress, array, LoadValue<int32_t>(c), valueAddress, value, fetch);
            if (failure != nullptr) VM_FAIL(failure);
            break;
          }
          default: {  // adds
            auto** const made = reinterpret_cast<const char**>(c);
            ConcatStrings(LoadValue<const char*>(a), LoadValue<const char*>(b), made);
            // A long text takes the clock's budget by its length, so that a
            // loop making them meets the time limit as a loop of cheap
            // instructions does.
            const size_t length = StoredTextLength(*made);
            if (length != std::string_view::npos && length >= kBudgetedTextBytes) {
              const size_t units = length / kBudgetedTextBytes;
              budget = units < budget ? budget - static_cast<uint32_t>(units) : 1;
            }
            break;
          }
        }
        pc += kPairSize;
        break;
      }
      default:
        // Opcodes without an effect: 0, 1, 10, 12 by their length, the
        // unused pair and triple slots by 16.
        pc += opcode >= kOpPairNone ? kPairSize : byLength(pc);
        break;
    }
  }
#undef VM_FAIL
#undef VM_A
#undef VM_B
#undef VM_C
#undef VM_BRANCH
#undef VM_NEXT
#undef VM_INT_TRIPLE
#undef VM_OPERAND
#undef VM_FAST_PAIR
#undef VM_FAST_TRIPLE
#undef VM_FUSED_BRANCH
#undef VM_FAST_ADVANCE
#undef VM_FAST_BRANCH
#undef VM_TAKEN_BGE
#undef VM_TAKEN_BGT
#undef VM_TAKEN_BLE
#undef VM_TAKEN_BLT
#undef VM_TAKEN_BEQ
#undef VM_TAKEN_BNE
#undef VM_READ_WORD
}

}  // namespace zrn
