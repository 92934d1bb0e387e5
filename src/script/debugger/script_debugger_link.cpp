/*
 * Speaks the debugger's message protocol at a script break. OnBreak announces a module once, then
 * sends the call stack and the variables, and CommandLoop carries out commands until one of them
 * lets the script go on or ends the session. Breakpoints and run-to-line targets become marks in
 * debug instructions or entries in the context's address table, while stepping is passed on
 * through the shared ScriptStepState. The variable list is kept between breaks, because the
 * debugger's expand commands refer to positions in it.
 */
#include "src/script/debugger/script_debugger_link.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

#include "platform/process.h"
#include "src/script/debugger/module_lines.h"
#include "src/script/vm/bytecode.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/value_printer.h"
#include "src/system/engine.h"

namespace zrn {

namespace {

// Atomic, so the port can be set and read from different threads without a lock.
std::atomic<uint32_t> gDebuggerPort{kDefaultScriptDebuggerPort};

// Little-endian message building.
class MessageWriter {
 public:
  // Every message starts with these 8 bytes. The length is what the caller passes and is not
  // measured: print, module and variables messages leave it 0 and carry their own counts in the
  // payload.
  explicit MessageWriter(int32_t type, int32_t length = 0) {
    Int32(type);
    Int32(length);
  }
  void Int16(int16_t value) { Unsigned(static_cast<uint16_t>(value), 2); }
  void Int32(int32_t value) { Unsigned(static_cast<uint32_t>(value), 4); }
  void Int64(uint64_t value) { Unsigned(value, 8); }
  void Bytes(const void* data, size_t size) {
    const auto* const bytes = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
  }
  void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // A zero-terminated name in a field of size bytes, cut to size - 1.
  void Name(const char* text, size_t size) {
    // In a field of 8 bytes a name of 8 characters keeps 7 and gets one zero; a null name fills
    // the field with zeros. size must be at least 1, since size - 1 would wrap at 0.
    const size_t length = text != nullptr ? std::min(std::strlen(text), size - 1) : 0;
    Bytes(text, length);
    Zeros(size - length);
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  void Unsigned(uint64_t value, int size) {
    // Lowest byte first: 0x1234 in 2 bytes goes out as 0x34, 0x12, whatever the byte order of the
    // machine.
    for (int n = 0; n < size; ++n) bytes_.push_back(static_cast<uint8_t>(value >> (8 * n)));
  }
  std::vector<uint8_t> bytes_;
};

// A module's address serves as its name in the protocol. KnownModule turns it back into a pointer
// once the context confirms it.
uint64_t IdentityOf(const ScriptModule* module) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(module));
}

int32_t LittleInt32(const uint8_t* bytes) {
  uint32_t value = 0;
  // Starts at the highest byte: 1, 2, 0, 0 gives 0x0201 = 513. The unsigned type keeps the shifts
  // defined for negative numbers.
  for (int n = 3; n >= 0; --n) value = (value << 8) | bytes[n];
  return static_cast<int32_t>(value);
}

void Broadcast(const Event& event) {
  if (!HasEngine()) return;
  if (Engine* const engine = GetEngine()) engine->BroadcastEvent(event);
}

void BringWindowToFront() {
  if (!HasEngine()) return;
  if (Engine* const engine = GetEngine()) engine->ActivateWindow();
}

// Answers -1 for a frame without function, module or line table. The module's line list is built
// anew on each call, so the cost grows with the module's size.
int32_t LineIndexOf(const CallFrame& frame) {
  if (frame.function == nullptr || frame.function->module == nullptr) return -1;
  const ModuleLines lines(*frame.function->module);
  if (lines.Empty()) return -1;
  return lines.FindLineEntry(static_cast<uint32_t>(frame.position - lines.CodeStart()));
}

// Returns the whole instruction word, opcode included; a caller that wants the marks shifts it
// down by 16. Copying by memcpy asks for no alignment.
uint32_t ImmediateBits(uint8_t* instruction) {
  uint32_t word = 0;
  std::memcpy(&word, instruction, sizeof word);
  return word;
}

void StoreWord(uint8_t* instruction, uint32_t word) {
  std::memcpy(instruction, &word, sizeof word);
}

bool IsDebugInstruction(uint8_t* instruction) {
  return InstructionOpcode(ImmediateBits(instruction)) == kOpDebug;
}

// Sets and clears marks in the immediate (bits 16..31) of a `debug` word.
void MarkDebug(uint8_t* instruction, uint16_t set, uint16_t clear) {
  uint32_t word = ImmediateBits(instruction);
  // Clearing comes first, so a bit named in both set and clear ends up set. The shift keeps the
  // lower 16 bits, and the opcode with them, as they were.
  word &= ~(static_cast<uint32_t>(clear) << 16);
  word |= static_cast<uint32_t>(set) << 16;
  StoreWord(instruction, word);
}

// The instance a class-reference value refers to when it is alive: a plain
// reference when the context's live-instance set holds it, a counted one
// through its tracker while the tracker has a target.
Instance* LiveTarget(const ScriptContext& context, const Variable& variable, const void* value) {
  if (value == nullptr) return nullptr;
  if (VarType::IsStrongClassRef(variable)) {
    WeakPtrBase* const target = static_cast<const WeakPtrTracker*>(value)->Target();
    auto* const instance = target != nullptr ? dynamic_cast<Instance*>(target) : nullptr;
    return instance != nullptr && instance->GetClass() != nullptr ? instance : nullptr;
  }
  auto* const instance = static_cast<Instance*>(const_cast<void*>(value));
  // The live check must stay in front of GetClass: the reference may outlive its instance, and
  // reading the class of a deleted one would touch freed memory.
  return context.IsLiveInstance(instance) && instance->GetClass() != nullptr ? instance : nullptr;
}

void* ReferenceAt(const void* holder) {
  void* value = nullptr;
  std::memcpy(&value, holder, sizeof value);
  return value;
}

// A temporary record for the value at address: a member keeps a vector's
// components in the instance itself, every other value is a value word of
// at most 8 bytes.
Variable RecordWithValue(const Variable& record, const void* address, bool member) {
  // The copy keeps the record's type and flags for the printer. Its value is zeroed first, so a
  // null address shows as zero and a 4-byte value leaves no old bits in the upper half.
  Variable temporary = record;
  temporary.value.raw = 0;
  if (address == nullptr) return temporary;
  if (member && record.Kind() == kKindVector && !record.IsStaticArray()) {
    // A vector member is passed by the address of its components, so the temporary must not
    // outlive the instance.
    temporary.value.p = const_cast<void*>(address);
    return temporary;
  }
  // An int or float fills 4 bytes; copying 8 would take in whatever lies behind it, such as the
  // next member.
  const bool narrow =
      !record.IsStaticArray() && (record.Kind() == kKindInt || record.Kind() == kKindFloat);
  std::memcpy(&temporary.value, address, narrow ? 4 : 8);
  return temporary;
}

}  // namespace

// One state for the whole process: the link writes the wanted step here and StopDebugger sets it
// back to kRun.
ScriptStepState& TheScriptStepState() {
  static ScriptStepState state;
  return state;
}

void SetScriptDebuggerPort(uint32_t port) {
  gDebuggerPort.store(port);
}

uint32_t ScriptDebuggerPort() {
  return gDebuggerPort.load();
}

bool IsLoopbackIPv4(uint32_t address) {
  // Network byte order: the first octet is the lowest byte in memory.
  uint8_t first = 0;
  // Any address whose first octet is 127 counts as loopback, not just the usual one of localhost.
  std::memcpy(&first, &address, 1);
  return first == 127;
}

ScriptDebuggerLink::ScriptDebuggerLink(ScriptContext& context) : context_(context) {}

ScriptDebuggerLink::~ScriptDebuggerLink() {
  connection_.Close();
}

bool ScriptDebuggerLink::Connect(uint32_t address, uint32_t port, bool nonBlocking) {
  address_ = address;
  port_ = port;
  connected_ = false;
  if (!connection_.Connect(address, static_cast<uint16_t>(port), nonBlocking)) return false;
  // A connection that is made gets its greeting at once through IsConnected. A pending one also
  // counts as success and is greeted by the first IsConnected call that finds it finished.
  return IsConnected() || connection_.Pending();
}

// More than a query: the call that finds the connection finished also sends the hello message with
// the process id. connected_ then keeps later calls from repeating it, so this must come before
// other messages.
bool ScriptDebuggerLink::IsConnected() {
  if (connected_) return true;
  if (!connection_.PollPending()) return false;
  connected_ = true;
  MessageWriter hello(kHello, 4);
  hello.Int32(static_cast<int32_t>(platform::ProcessId()));
  connection_.Send(hello.Bytes());
  return true;
}

void ScriptDebuggerLink::SendBye() {
  connection_.Send(MessageWriter(kBye).Bytes());
}

void ScriptDebuggerLink::SendPrint(const char* text, size_t length) {
  if (!connected_ || text == nullptr) return;
  // The cap keeps the count a positive int32 even after the 8 header bytes and the 4 count bytes
  // are added; longer text is cut.
  const auto kept = static_cast<int32_t>(std::min<size_t>(length, INT32_MAX - 16));
  MessageWriter message(kPrint);
  message.Int32(kept);
  message.Bytes(text, static_cast<size_t>(kept));
  connection_.Send(message.Bytes());
}

// Sends files, line entries and the indexes of lines that already carry a break. Those come from
// two places: marks inside debug instructions, and the context's address table for other
// instructions.
void ScriptDebuggerLink::SendModule(const ScriptModule& module) {
  const ModuleLines lines(module);
  std::vector<int32_t> marked;
  for (int32_t index = 0; index < lines.Count(); ++index) {
    uint8_t* const instruction = lines.Instruction(index);
    if (!IsDebugInstruction(instruction)) continue;
    const uint32_t immediate = ImmediateBits(instruction) >> 16;
    // A run-to-line target is a one-time stop and is not reported as a breakpoint.
    if ((immediate & kBreakpointMark) != 0 && (immediate & kRunToLineMark) == 0) {
      marked.push_back(index);
    }
  }
  for (const ScriptContext::BreakAddress& entry : context_.BreakAddresses()) {
    const int32_t index = lines.IndexOfAddress(entry.first);
    // The address table covers all modules; addresses outside this one answer -1 and are left out.
    if (index >= 0) marked.push_back(index);
  }
  MessageWriter message(kModule);
  message.Int64(IdentityOf(&module));
  message.Int32(static_cast<int32_t>(lines.Files().size()));
  message.Int32(lines.Count());
  message.Int32(static_cast<int32_t>(marked.size()));
  for (const char* file : lines.Files()) {
    const size_t length = std::strlen(file);
    message.Int32(static_cast<int32_t>(length));
    message.Bytes(file, length);
  }
  for (const ModuleLines::Entry& entry : lines.Entries()) {
    message.Int32(static_cast<int32_t>(entry.codeOffset));
    message.Int16(static_cast<int16_t>(entry.line));
    message.Int16(static_cast<int16_t>(entry.fileIndex));
  }
  for (const int32_t index : marked) message.Int32(index);
  connection_.Send(message.Bytes());
}

std::vector<uint8_t> ScriptDebuggerLink::BreakMessage(const ScriptThread* thread,
                                                      const ScriptModule* module, int32_t lineIndex,
                                                      bool changed) const {
  const int32_t frames = thread != nullptr ? std::max(thread->depth, 0) : 0;
  // The fixed part is 8 + 4 + 4 + 1 + 7 = 24 bytes. kFrameRecordBytes has to equal what the loop
  // below writes for a frame, 12 bytes plus the two name fields, or the announced length would not
  // match the data.
  MessageWriter message(kBreak, 24 + static_cast<int32_t>(kFrameRecordBytes) * frames);
  message.Int64(IdentityOf(module));
  message.Int32(lineIndex);
  message.Int32(frames);
  const uint8_t flag = changed ? 1 : 0;
  message.Bytes(&flag, 1);
  message.Zeros(7);
  // Frames are stored from index 1, with the running one at depth, and are sent innermost first.
  for (int32_t depth = frames; depth >= 1; --depth) {
    const CallFrame& frame = thread->frames[depth];
    const FunctionRecord* const function = frame.function;
    message.Int64(IdentityOf(function != nullptr ? function->module : nullptr));
    message.Int32(LineIndexOf(frame));
    // A frame may still name an instance deleted during the call, so the live check comes before
    // its class is read; such a frame gets an empty class name.
    const Class* const cls = frame.instance != nullptr && context_.IsLiveInstance(frame.instance)
                                 ? frame.instance->GetClass()
                                 : nullptr;
    message.Name(cls != nullptr ? cls->Name() : "", kClassNameBytes);
    message.Name(function != nullptr ? function->name : "", kFunctionNameBytes);
  }
  return message.Bytes();
}

// Builds the list in the order the debugger sees it: This, the locals from the innermost frame
// outwards, then the module variables kept from the old list. All positions change, so indexes
// from an earlier list no longer hold.
void ScriptDebuggerLink::RebuildVariables(const ScriptThread* thread) {
  std::vector<VariableEntry> kept;
  for (const VariableEntry& entry : variables_) {
    // Saved before the list is cleared. This is left out because it is added again for the running
    // frame.
    if (entry.parentHolder == nullptr && entry.parentVariable == nullptr &&
        entry.variable != context_.This() && (entry.variable->flags & kVarModule) != 0) {
      kept.push_back(entry);
    }
  }
  variables_.clear();
  const int32_t frames = thread != nullptr ? thread->depth : 0;
  for (int32_t depth = frames; depth >= 1; --depth) {
    const CallFrame& frame = thread->frames[depth];
    FunctionRecord* const function = frame.function;
    if (function == nullptr) continue;
    // Counts from the innermost frame, like the order in the break message: with 3 frames, depth 3
    // becomes 0 and depth 1 becomes 2.
    const int32_t frameIndex = frames - depth;
    // The context holds a single This value, that of the running function, so outer frames get no
    // such entry.
    if (depth == frames) {
      VariableEntry self;
      self.scope = function->module;
      self.variable = context_.This();
      self.valueAddress = &context_.This()->value;
      self.frameIndex = frameIndex;
      AddVariable(0, -1, self);
    }
    if ((function->flags & kFuncScript) == 0 || frame.locals == nullptr) continue;
    for (size_t n = 0; n < function->locals.size(); ++n) {
      const size_t end = (n + 1) * sizeof(Variable);
      // localsSize is in bytes, and 0 sets no limit. With room for two records, n = 2 would end at
      // the third and stops the loop.
      if (frame.localsSize != 0 && end > frame.localsSize) break;
      VariableEntry local;
      local.scope = function->module;
      local.variable = function->locals[n];
      local.valueAddress = frame.locals + n * sizeof(Variable);
      local.frameIndex = frameIndex;
      if (local.variable != nullptr) AddVariable(0, -1, local);
    }
  }
  for (const VariableEntry& entry : kept) AddVariable(0, -1, entry);
}

// Appends the entry and then, for a live class reference, its members by recursion. A parent is
// pushed before its children, so its index is known when they are added.
void ScriptDebuggerLink::AddVariable(int32_t depth, int32_t parentIndex,
                                     const VariableEntry& given) {
  VariableEntry entry = given;
  // The watch list of the context remembers by address what the debugger expanded, so the state
  // survives a rebuild of this list.
  entry.expanded = context_.IsValueWatched(entry.valueAddress) ? 1 : 0;
  entry.parentIndex = parentIndex;
  // A member given without a parent index is placed under the first class variable that holds the
  // same reference; without a match it stays at the top level.
  if (parentIndex == -1 && entry.parentHolder != nullptr) {
    const void* const held = ReferenceAt(entry.parentHolder);
    for (size_t n = 0; n < variables_.size(); ++n) {
      const VariableEntry& other = variables_[n];
      if (other.variable->Kind() == kKindClass && !other.variable->IsStaticArray() &&
          ReferenceAt(other.valueAddress) == held) {
        entry.parentIndex = static_cast<int32_t>(n);
        break;
      }
    }
  }
  variables_.push_back(entry);
  const auto index = static_cast<int32_t>(variables_.size() - 1);
  const Variable& variable = *entry.variable;
  // The depth limit ends the recursion for instances that refer to each other in a circle. An
  // entry at kMaxExpandDepth still gets its members, but those are not opened further.
  if (depth > kMaxExpandDepth || variable.IsStaticArray() || variable.Kind() != kKindClass ||
      entry.valueAddress == nullptr) {
    return;
  }
  Instance* const instance = LiveTarget(context_, variable, ReferenceAt(entry.valueAddress));
  if (instance == nullptr || entry.scope == nullptr) return;
  Class* const cls = instance->GetClass();
  // Members are listed only for classes owned by the module in whose scope the variable was found.
  if (!entry.scope->OwnsClass(cls)) return;
  const std::vector<MemberVariable*>& members = cls->Members();
  for (size_t n = 0; n < members.size(); ++n) {
    MemberVariable* const member = members[n];
    if (member == nullptr) continue;
    VariableEntry child;
    child.scope = entry.scope;
    child.variable = member;
    child.frameIndex = entry.frameIndex;
    // A member of the instance remembers where its parent reference is stored, so SendVariables
    // can follow that reference again. A shared member has its value in its own record and needs
    // no parent.
    if (member->IsInstanceMember()) {
      child.valueAddress = instance->GetVarPtr(static_cast<int32_t>(n));
      child.parentVariable = entry.variable;
      child.parentHolder = entry.valueAddress;
    } else {
      child.valueAddress = &member->value;
    }
    AddVariable(depth + 1, index, child);
  }
}

void ScriptDebuggerLink::SendVariables() {
  MessageWriter body(kVariables);
  int32_t count = 0;
  std::vector<uint8_t> records;
  char text[kVariableTextBuffer];
  // n goes out as the number of the record. Skipped entries leave gaps instead of shifting the
  // rest, so the index in a later expand command still fits variables_.
  for (size_t n = 0; n < variables_.size(); ++n) {
    const VariableEntry& entry = variables_[n];
    Variable temporary;
    if (entry.parentHolder != nullptr) {
      // The parent may refer to another instance by now, or to none.
      const Variable& parent = *entry.parentVariable;
      Instance* const instance = LiveTarget(context_, parent, ReferenceAt(entry.parentHolder));
      if (instance == nullptr) continue;
      const auto* const member = static_cast<const MemberVariable*>(entry.variable);
      const std::vector<MemberVariable*>& members = instance->GetClass()->Members();
      // The reference may now lead to an instance of another class, so the member is looked up in
      // the current class and its address is taken afresh; a member not found there is skipped.
      const auto found = std::find(members.begin(), members.end(), member);
      const size_t memberIndex = static_cast<size_t>(found - members.begin());
      if (found == members.end() || !(*found)->IsInstanceMember()) continue;
      temporary =
          RecordWithValue(**found, instance->GetVarPtr(static_cast<int32_t>(memberIndex)), true);
    } else {
      // Values are read anew at every send, which is why the list itself can stay unchanged
      // between two steps.
      temporary = RecordWithValue(*entry.variable, entry.valueAddress, false);
    }
    ValueToText(context_, temporary, text, sizeof text, true, true);
    size_t length = std::strlen(text);
    // The last three kept characters become dots, so a cut text is exactly kVariableTextLimit
    // long. No terminator is needed, as the length travels with it.
    if (length > kVariableTextLimit) {
      std::memcpy(text + kVariableTextLimit - 3, "...", 3);
      length = kVariableTextLimit;
    }
    MessageWriter record(0);
    record.Int16(static_cast<int16_t>(entry.variable->type >> 12));
    record.Int16(static_cast<int16_t>(n));
    record.Int16(static_cast<int16_t>(entry.parentIndex));
    record.Int16(static_cast<int16_t>(entry.frameIndex));
    record.Int16(static_cast<int16_t>(length));
    record.Int16(entry.expanded != 0 ? 1 : 0);
    record.Bytes(text, length);
    // The writer always begins with an 8-byte header; a record has none, so those bytes are left
    // behind.
    records.insert(records.end(), record.Bytes().begin() + 8, record.Bytes().end());
    ++count;
  }
  // The count is written after the loop because skipped entries are not known before.
  body.Int32(count);
  std::vector<uint8_t> message = body.Bytes();
  message.insert(message.end(), records.begin(), records.end());
  connection_.Send(message);
}

// The number comes from the debugger, so it is used as a module only when the context lists it; 0
// or an unloaded module answers null.
const ScriptModule* ScriptDebuggerLink::KnownModule(uint64_t identity) const {
  const auto* const module =
      reinterpret_cast<const ScriptModule*>(static_cast<uintptr_t>(identity));
  return identity != 0 && context_.HasModule(module) ? module : nullptr;
}

void ScriptDebuggerLink::ApplyBreakpoints() {
  context_.ClearBreakAddresses();
  // Must run before the loop below, which reads the line table of each remaining module; a module
  // that is gone has none to read.
  std::erase_if(breakpoints_, [&](const Breakpoint& point) {
    return KnownModule(IdentityOf(point.module)) == nullptr;
  });
  for (const Breakpoint& point : breakpoints_) {
    const ModuleLines lines(*point.module);
    uint8_t* const instruction = lines.Instruction(point.lineIndex);
    if (instruction == nullptr) continue;
    // A debug instruction has room for the mark in its own word. Any other instruction would be
    // damaged by it and goes to the context's address table instead.
    if (IsDebugInstruction(instruction)) {
      MarkDebug(instruction, kBreakpointMark, kRunToLineMark);
    } else {
      context_.SetBreakAddress(instruction, kBreakpointMark);
    }
  }
}

void ScriptDebuggerLink::ClearBreakpoints() {
  for (const Breakpoint& point : breakpoints_) {
    // The code of an unloaded module is gone, so there is no mark to take back; its point just
    // leaves the list.
    if (KnownModule(IdentityOf(point.module)) == nullptr) continue;
    const ModuleLines lines(*point.module);
    uint8_t* const instruction = lines.Instruction(point.lineIndex);
    if (instruction == nullptr) continue;
    if (IsDebugInstruction(instruction)) {
      MarkDebug(instruction, 0, kBreakpointMark | kRunToLineMark);
    } else {
      context_.RemoveBreakAddress(instruction);
    }
  }
  breakpoints_.clear();
}

bool ScriptDebuggerLink::MarkRunToLine(const ScriptModule* module, int32_t lineIndex) {
  const ScriptModule* const known = module != nullptr ? KnownModule(IdentityOf(module)) : nullptr;
  if (known == nullptr) return false;
  const ModuleLines lines(*known);
  uint8_t* const instruction = lines.Instruction(lineIndex);
  if (instruction == nullptr) return false;
  if (IsDebugInstruction(instruction)) {
    // Takes the place of a breakpoint mark on the same instruction. The point itself stays in
    // breakpoints_, from which ApplyBreakpoints sets its mark again.
    MarkDebug(instruction, kRunToLineMark, kBreakpointMark);
  } else {
    context_.SetBreakAddress(instruction, kRunToLineMark);
  }
  return true;
}

bool ScriptDebuggerLink::ReadInt32(int32_t& value) {
  uint8_t bytes[4];
  if (!connection_.Receive(bytes, sizeof bytes)) return false;
  value = LittleInt32(bytes);
  return true;
}

bool ScriptDebuggerLink::ReadInt64(uint64_t& value) {
  uint8_t bytes[8];
  if (!connection_.Receive(bytes, sizeof bytes)) return false;
  value = 0;
  for (int n = 7; n >= 0; --n) value = (value << 8) | bytes[n];
  return true;
}

// The received list replaces the old one as a whole. A connection lost before the count arrives
// leaves the old breakpoints in place.
int32_t ScriptDebuggerLink::ReadBreakpoints(int32_t length) {
  int32_t count = 0;
  if (!ReadInt32(count)) return kEnded;
  ClearBreakpoints();
  // Never more entries than the command's length can carry.
  constexpr int32_t kEntryBytes = 12;
  // A length of 28 leaves 24 bytes after the count, room for 2 entries, so a count of 5 becomes 2
  // and a negative one 0.
  const int32_t room = length > 4 ? (length - 4) / kEntryBytes : 0;
  count = std::clamp(count, 0, room);
  Breakpoint last;
  uint64_t identity = 0;
  for (int32_t n = 0; n < count; ++n) {
    // A closed connection ends the list: every later field would fail too.
    if (!ReadInt64(identity) || !ReadInt32(last.lineIndex)) break;
    last.module = KnownModule(identity);
    // Entries for unknown modules or lines are skipped after their 12 bytes were read, so the next
    // entry still starts at the right byte.
    if (last.module == nullptr || last.lineIndex < 0 ||
        last.lineIndex >= ModuleLines(*last.module).Count()) {
      continue;
    }
    breakpoints_.push_back(last);
  }
  ApplyBreakpoints();
  return kContinue;
}

void ScriptDebuggerLink::ReadExpansions(int32_t length) {
  int32_t count = 0;
  if (!ReadInt32(count)) return;
  constexpr int32_t kEntryBytes = 8;
  // Here an entry is two int32: a length of 20 leaves 16 bytes, room for 2.
  const int32_t room = length > 4 ? (length - 4) / kEntryBytes : 0;
  count = std::clamp(count, 0, room);
  for (int32_t n = 0; n < count; ++n) {
    int32_t expand = 0;
    int32_t index = 0;
    if (!ReadInt32(expand) || !ReadInt32(index)) return;
    if (index < 0 || static_cast<size_t>(index) >= variables_.size()) continue;
    VariableEntry& entry = variables_[static_cast<size_t>(index)];
    // The address is recorded in the context as well as the flag in the entry, because the entry
    // disappears with the next rebuild.
    context_.WatchValue(entry.valueAddress, expand != 0);
    entry.expanded = expand != 0 ? 1 : 0;
  }
}

int32_t ScriptDebuggerLink::ReadRunToLine() {
  uint8_t payload[16];
  // The whole payload is taken in before anything is checked, so a refused command does not leave
  // bytes to be read as the next header. The module takes 8 bytes and the line index 4; the last 4
  // are not used.
  if (!connection_.Receive(payload, sizeof payload)) return kEnded;
  uint64_t identity = 0;
  for (int n = 7; n >= 0; --n) identity = (identity << 8) | payload[n];
  const int32_t lineIndex = LittleInt32(payload + 8);
  // An unknown module or line leaves everything as it was.
  if (!MarkRunToLine(KnownModule(identity), lineIndex)) return kIgnored;
  SetStep(ScriptStepState::kRunToLine, 1);
  return kContinue;
}

void ScriptDebuggerLink::SetStep(int32_t mode, int32_t depthBelow) {
  ScriptStepState& step = TheScriptStepState();
  const ScriptThread* const thread = context_.CurrentThread();
  step.mode = mode;
  // At depth 5, depthBelow 0 gives target 5 and 1 gives the caller's level, 4. Without a thread
  // the depth counts as 0, so the target may be -1.
  step.targetDepth = (thread != nullptr ? thread->depth : 0) - depthBelow;
  step.targetThread = thread;
}

// Handles commands until one of them decides how the script goes on. Breakpoint and expand
// commands are carried out and the wait continues, so the debugger can send several during one
// break.
int32_t ScriptDebuggerLink::CommandLoop() {
  for (;;) {
    uint8_t header[8] = {};
    // A failed read is treated like a detach. The header starts zeroed, so the length is defined
    // even when nothing arrived.
    const int32_t code = connection_.Receive(header, sizeof header) ? LittleInt32(header) : kDetach;
    const int32_t length = LittleInt32(header + 4);
    switch (code) {
      case kDetach:
        connected_ = false;
        return kEnded;
      case kClearAndDetach:
        ClearBreakpoints();
        connected_ = false;
        return kEnded;
      case kGo:
        return kContinue;
      case kSetBreakpoints:
        if (ReadBreakpoints(length) == kEnded) return kEnded;
        break;
      case kStepInto:
        SetStep(ScriptStepState::kStepInto, 0);
        return kContinue;
      case kStepOver:
        SetStep(ScriptStepState::kStepOver, 0);
        return kContinue;
      case kStepOut:
        SetStep(ScriptStepState::kStepOut, 1);
        return kContinue;
      case kGoToFront:
        TheScriptStepState().mode = ScriptStepState::kRun;
        BringWindowToFront();
        return kContinueToFront;
      case kRunToLine: {
        const int32_t result = ReadRunToLine();
        // A refused target keeps the script at the break and waits for another command.
        if (result != kIgnored) return result;
        break;
      }
      case kStop:
        TheScriptStepState().mode = ScriptStepState::kRun;
        return kEnded;
      case kLeaveBreak:
        return kLeave;
      case kExpand:
        ReadExpansions(length);
        break;
      default:
        // A closed connection shows in the next header.
        if (length > 0) connection_.Discard(static_cast<size_t>(length));
        break;
    }
  }
}

// Leads one break: the module first if it is new to the debugger, then stack and variables, then
// the commands. The result tells the caller how to go on.
int32_t ScriptDebuggerLink::OnBreak(FunctionRecord* function, void* thisValue, int32_t lineIndex) {
  // A stop that ends a step belongs to a break already announced, so the event is raised only when
  // the script was running freely.
  if (TheScriptStepState().mode == ScriptStepState::kRun) Broadcast(BeforeScriptBreakEvent{});
  const ScriptModule* const module = function != nullptr ? function->module : nullptr;
  if (module != nullptr) {
    const auto place = std::lower_bound(sentModules_.begin(), sentModules_.end(), module,
                                        std::less<const ScriptModule*>());
    if (place == sentModules_.end() || *place != module) {
      // Entered in sorted position before sending, and also for a module without lines, so that
      // later breaks do not try it again.
      sentModules_.insert(place, module);
      if (!ModuleLines(*module).Empty()) {
        SendModule(*module);
        // The debugger answers a new module with commands of its own, such as its breakpoints,
        // before it is told of the break. More of them may already be waiting, so the loop repeats
        // while data is there; any result other than kContinue skips the break itself.
        int32_t result = CommandLoop();
        while (result == kContinue && connection_.DataWaiting()) result = CommandLoop();
        if (result != kContinue) return result;
      }
    }
  }
  const ScriptThread* const thread = context_.CurrentThread();
  // A step inside the same function, thread and instance keeps the list and its positions; the
  // debugger learns from the flag in the break message whether it was rebuilt.
  const bool changed = function != lastFunction_ || thread != lastThread_ || thisValue != lastThis_;
  if (changed) {
    lastFunction_ = function;
    lastThread_ = thread;
    lastThis_ = thisValue;
    RebuildVariables(thread);
  }
  connection_.Send(BreakMessage(thread, module, lineIndex, changed));
  SendVariables();
  const int32_t result = CommandLoop();
  if (result != kContinue) Broadcast(AfterScriptBreakEvent{});
  return result;
}

}  // namespace zrn
