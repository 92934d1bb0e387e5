/*
 * Reads and writes an animation graph's commands, variables, expressions and debug controls, and
 * keeps the run-time values and node states of an instance playing it. Reader and writer share a
 * fixed block order, and command ids are settled once the blocks are in. The instance works from a
 * pointer to the controls; one layout of variable widths drives the size, write, check and apply
 * steps of its saved block. States are reached by handle and stamped on use, and EndEvaluation
 * frees those not stamped since the last one.
 */
#include "animation/authored/anim_graph_controls.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "animation/anim_block_stream.h"
#include "animation/anim_core.h"

namespace zrn {

namespace anim_controls {

// A caller can pass info.ReadLine() in the same call: the read is done before the body looks at
// info.items.
bool IsBlock(const SAnimLoadInfo& info, int32_t type, const char* name) {
  return type == kAnimTokenBlock && info.items.size() == 1 && strcasecmp(info.items[0], name) == 0;
}

std::string EscapedQuotes(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace anim_controls

// Each command takes two lines, a lone word with the name and then a number. The id stays -1, not
// yet given, until AssignCommandIds runs.
bool AnimGraphControls::ReadCommands(SAnimLoadInfo& info) {
  if (!anim_controls::IsBlock(info, info.ReadLine(), "Commands")) return false;
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return true;
    if (type != kAnimTokenWord || info.items.size() != 1) return false;
    const int32_t nameId = AnimInternName(info.items[0]);
    const char* number = nullptr;
    if (!info.ReadNumberLine(number)) return false;
    commands.push_back({nameId, std::atoi(number), -1});
  }
}

bool AnimGraphControls::ReadVars(SAnimLoadInfo& info) {
  if (!anim_controls::IsBlock(info, info.ReadLine(), "Vars")) return false;
  AnimCore* const core = AnimNames();
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return true;
    if (type != kAnimTokenKey || strcasecmp(info.items[0], "Var") != 0 || core == nullptr) return false;
    AnimVarDecl variable;
    if (!variable.Parse(info.items, *core)) return false;
    variables.push_back(variable);
  }
}

bool AnimGraphControls::ReadExpressions(SAnimLoadInfo& info) {
  if (!anim_controls::IsBlock(info, info.ReadLine(), "Expressions")) return false;
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return true;
    if (type != kAnimTokenKey || info.items.size() != 3 || strcasecmp(info.items[0], "Expr") != 0) return false;
    expressions.push_back({AnimInternName(info.items[1]), info.items[2]});
  }
}

bool AnimGraphControls::ReadDebugControls(SAnimLoadInfo& info) {
  if (!anim_controls::IsBlock(info, info.ReadLine(), "DebugControls")) return false;
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return true;
    // Key, kind, three texts and a name make six items, so items[1] to items[5] are valid below.
    // Kind 2 adds a float and an integer, which makes eight.
    if (type != kAnimTokenKey || info.items.size() < 6 || strcasecmp(info.items[0], "DCtrl") != 0) return false;
    AnimGraphDebugControl control;
    control.kind = std::atoi(info.items[1]);
    if (control.kind == 1 && info.items.size() != 6) return false;
    if (control.kind == 2 && info.items.size() != 8) return false;
    for (int i = 0; i < 3; ++i) control.texts[i] = info.items[2 + static_cast<size_t>(i)];
    control.nameId = AnimInternName(info.items[5]);
    if (control.kind == 2) {
      control.floatValue = static_cast<float>(std::atof(info.items[6]));
      control.intValue = std::atoi(info.items[7]);
    }
    debugControls.push_back(std::move(control));
  }
}

// Starts from empty lists, so a second read replaces the first. On false the lists keep what was
// read so far, and the commands still have id -1.
bool AnimGraphControls::ReadControls(SAnimLoadInfo& info) {
  Clear();
  if (!ReadCommands(info) || !ReadVars(info) || !ReadExpressions(info)) return false;
  if (info.ioVersion >= 4 && !ReadDebugControls(info)) return false;
  AssignCommandIds();
  return true;
}

void AnimGraphControls::WriteControls(SAnimSaveInfo& info) const {
  AnimTextWriter& writer = info.writer;
  const AnimCore* const core = AnimNames();
  writer.OpenBlock("Commands");
  for (const AnimGraphCommand& command : commands) {
    writer.NewLine();
    writer.WriteWord(AnimNameOrEmpty(command.nameId));
    // The file's own number goes back out, not the id in use, so a command stored with -1 gets its
    // id afresh at the next load.
    writer.WriteInt(command.fileId);
  }
  writer.CloseBlock();
  writer.OpenBlock("Vars");
  for (const AnimVarDecl& variable : variables) {
    writer.KeyLine("Var");
    if (core != nullptr) variable.Write(writer, *core);
  }
  writer.CloseBlock();
  writer.OpenBlock("Expressions");
  for (const AnimGraphExpression& expression : expressions) {
    writer.NewLine();
    writer.KeyLine("Expr");
    writer.WriteWord(AnimNameOrEmpty(expression.nameId));
    writer.WriteQuoted(anim_controls::EscapedQuotes(expression.text));
  }
  writer.CloseBlock();
  writer.OpenBlock("DebugControls");
  for (const AnimGraphDebugControl& control : debugControls) {
    writer.NewLine();
    writer.KeyLine("DCtrl");
    writer.WriteInt(control.kind);
    for (const std::string& text : control.texts) writer.WriteQuoted(text);
    writer.WriteQuoted(AnimNameOrEmpty(control.nameId));
    if (control.kind == 2) {
      writer.WriteFloat(control.floatValue, 7);
      writer.WriteInt(control.intValue);
    }
  }
  writer.CloseBlock();
}

void AnimGraphControls::Clear() {
  commands.clear();
  variables.clear();
  expressions.clear();
  debugControls.clear();
}

// File ids are copied for all commands first, so the search for free numbers also sees those later
// in the list. File ids 1, -1, 0, -1 become 1, 2, 0, 3. Commands sharing a file id both keep it,
// and FindCommandById returns the earlier.
void AnimGraphControls::AssignCommandIds() {
  for (AnimGraphCommand& command : commands) command.id = command.fileId;
  int32_t next = 0;
  for (AnimGraphCommand& command : commands) {
    if (command.id != -1) continue;
    while (FindCommandById(next) != nullptr) ++next;
    command.id = next++;
  }
}

const AnimGraphCommand* AnimGraphControls::FindCommandById(int32_t id) const {
  for (const AnimGraphCommand& command : commands)
    if (command.id == id) return &command;
  return nullptr;
}

int32_t AnimGraphControls::FindExpressionByName(const char* text) const {
  if (text == nullptr) return -1;
  for (size_t i = 0; i < expressions.size(); ++i) {
    const char* const name = AnimNameText(expressions[i].nameId);
    if (name != nullptr && strcasecmp(name, text) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t AnimGraphControls::FindVariable(int32_t nameId) const {
  // Without this test -1, which means no name, would match a variable whose nameId is -1.
  if (nameId == -1) return -1;
  for (size_t i = 0; i < variables.size(); ++i)
    if (variables[i].nameId == nameId) return static_cast<int32_t>(i);
  return -1;
}

// The controls and the allocator are kept as pointers and must outlive this object. Values are
// added in variable order, so an index from FindVariable also fits values_; they must be in place
// before LayOutSavedValues, which counts them.
IAnimGraphControl::IAnimGraphControl(const AnimGraphControls& controls, AnimAllocator& allocator)
    : controls_(&controls), allocator_(&allocator) {
  values_.reserve(controls.variables.size());
  for (const AnimVarDecl& variable : controls.variables) values_.push_back(variable.values[0]);
  records_.reserve(8);
  LayOutSavedValues();
}

// An integer narrower than four bytes carries kSignExtended beside its width, so that it can come
// back negative. Widths 1, 2 and 4 give savedValueBytes_ = 7 and clear savedValuesAllWide_.
// SavedWidth has to give 1, 2 or 4, since the copy loops move four bytes for anything but 1 and 2.
void IAnimGraphControl::LayOutSavedValues() {
  const std::vector<AnimVarDecl>& variables = controls_->variables;
  const size_t count = std::min(variables.size(), values_.size());
  savedLayout_.resize(count);
  savedValueBytes_ = 0;
  savedValuesAllWide_ = true;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t width = SavedWidth(variables[i]);
    const bool narrowInt = variables[i].kind == AnimValueKind::kInt && width < 4;
    savedLayout_[i] = static_cast<uint8_t>(width | (narrowInt ? kSignExtended : 0));
    savedValueBytes_ += width;
    savedValuesAllWide_ = savedValuesAllWide_ && width == 4;
  }
}

IAnimGraphControl::~IAnimGraphControl() {
  ResetStates();
}

// An id already active gets new arguments in its slot, even when the table is full. A new id that
// finds no room is refused and counted.
bool IAnimGraphControl::IssueCommand(int32_t id, int32_t intArgument, float floatArgument) {
  for (uint32_t i = 0; i < commandCount_; ++i) {
    if (commands_[i].id == id) {
      commands_[i].intArgument = intArgument;
      commands_[i].floatArgument = floatArgument;
      return true;
    }
  }
  if (commandCount_ >= kAnimMaxActiveCommands) {
    ++droppedCommands_;
    return false;
  }
  commands_[commandCount_++] = {id, intArgument, floatArgument};
  return true;
}

const AnimActiveCommand* IAnimGraphControl::FindCommand(int32_t id) const {
  for (uint32_t i = 0; i < commandCount_; ++i)
    if (commands_[i].id == id) return &commands_[i];
  return nullptr;
}

void IAnimGraphControl::FreeRecordMemory(Record& record) {
  if (record.memory != nullptr) allocator_->Free(record.memory);
  record.memory = nullptr;
}

// Returns a handle to zeroed memory, or -1. The memory is obtained first, so a failed allocation
// leaves the records and the free list untouched.
int32_t IAnimGraphControl::AllocState(int32_t size) {
  // The saved size is one byte and handles are 16-bit.
  if (size <= 0 || size > 255) return -1;
  void* const memory = allocator_->Allocate(static_cast<size_t>(size), 4);
  if (memory == nullptr) return -1;
  std::memset(memory, 0, static_cast<size_t>(size));
  int32_t handle = freeHead_;
  if (handle != -1) {
    // sizeOrNext has two uses: the size in bytes while the record has memory, else the index of
    // the next free record, with -1 ending the list.
    freeHead_ = records_[static_cast<size_t>(handle)].sizeOrNext;
  } else {
    if (records_.size() >= 0x7FFF) {
      allocator_->Free(memory);
      return -1;
    }
    handle = static_cast<int32_t>(records_.size());
    records_.emplace_back();
  }
  Record& record = records_[static_cast<size_t>(handle)];
  record.memory = memory;
  record.stamp = stamp_;
  record.sizeOrNext = size;
  return handle;
}

// Fetching a state also marks it as used. One not fetched during a whole evaluation is freed by
// EndEvaluation, and its handle may then be given out again.
void* IAnimGraphControl::GetState(int32_t handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= records_.size()) return nullptr;
  Record& record = records_[static_cast<size_t>(handle)];
  if (record.memory == nullptr) return nullptr;
  record.stamp = stamp_;
  return record.memory;
}

// Sets an old stamp but frees nothing yet, so the memory stays valid until EndEvaluation; a
// GetState before then keeps the state after all.
void IAnimGraphControl::ReleaseState(int32_t handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= records_.size()) return;
  Record& record = records_[static_cast<size_t>(handle)];
  if (record.memory != nullptr) record.stamp = stamp_ - 1;
}

bool IAnimGraphControl::RecordHoldsMemory(int32_t handle) const {
  return handle >= 0 && static_cast<size_t>(handle) < records_.size() &&
         records_[static_cast<size_t>(handle)].memory != nullptr;
}

int32_t IAnimGraphControl::StateSize(int32_t handle) const {
  return RecordHoldsMemory(handle) ? records_[static_cast<size_t>(handle)].sizeOrNext : 0;
}

// Stale records at the tail are popped, up to the first that is in use or already free. The others
// cannot move, since handles are indexes, so holes stay and join the free list.
void IAnimGraphControl::EndEvaluation() {
  while (!records_.empty() && records_.back().memory != nullptr && records_.back().stamp != stamp_) {
    FreeRecordMemory(records_.back());
    records_.pop_back();
  }
  freeHead_ = -1;
  // Walking from the back makes the lowest hole the head. With 0 and 2 stale and 1 and 3 in use, 2
  // links to -1, 0 links to 2, and the next AllocState returns 0.
  for (size_t i = records_.size(); i-- > 0;) {
    Record& record = records_[i];
    if (record.memory == nullptr || record.stamp != stamp_) {
      FreeRecordMemory(record);
      record.sizeOrNext = freeHead_;
      freeHead_ = static_cast<int32_t>(i);
    }
  }
  ++stamp_;
}

void IAnimGraphControl::ResetStates() {
  for (Record& record : records_) FreeRecordMemory(record);
  records_.clear();
  freeHead_ = -1;
}

namespace {

// A node record's bytes (at most 255) in fixed-size moves: a copy of a
// size known only at run time becomes a string move, whose start-up costs
// more than these small records take.
void CopyRecordBytes(uint8_t* to, const uint8_t* from, size_t count) {
  const auto move = [&](size_t offset, auto chunk) {
    std::memcpy(&chunk, from + offset, sizeof chunk);
    std::memcpy(to + offset, &chunk, sizeof chunk);
  };
  if (count >= 16) {
    struct Chunk16 {
      uint64_t low, high;
    };
    for (size_t i = 0; i + 16 <= count; i += 16) move(i, Chunk16{});
    // The last chunk ends exactly at count and may overlap the one before, which saves a loop over
    // the remainder: of 21 bytes the loop moves 0 to 15 and this moves 5 to 20. The smaller cases
    // work alike, 7 bytes going as 0 to 3 and 3 to 6.
    move(count - 16, Chunk16{});
  } else if (count >= 8) {
    move(0, uint64_t{});
    move(count - 8, uint64_t{});
  } else if (count >= 4) {
    move(0, uint32_t{});
    move(count - 4, uint32_t{});
  } else if (count >= 2) {
    move(0, uint16_t{});
    move(count - 2, uint16_t{});
  } else if (count == 1) {
    to[0] = from[0];
  }
}

}  // namespace

// The saved block, little-endian: the value run (each value in its saved
// width), a u16 record count, each record as a u8 size and its bytes (0: a
// free record), then the remembered value as an s16. It is written, checked
// and applied here in one pass over plain bytes each.
static_assert(std::endian::native == std::endian::little,
              "the saved values are copied as they lie in memory");

// WriteSavedState has no bounds check, so SavedStateBytes must count exactly what it writes.
// Active commands and stamps are not saved.
bool IAnimGraphControl::SaveControlState(AnimBlockWriter& writer) const {
  WriteSavedState(writer.Extend(SavedStateBytes()));
  return true;
}

// Each record costs a size byte even when free. With 7 value bytes, one free record and one of 12
// bytes, this gives 7 + 2 + 2 + 2 + 12 = 25.
size_t IAnimGraphControl::SavedStateBytes() const {
  size_t total = savedValueBytes_ + sizeof(uint16_t) + records_.size() + sizeof(uint16_t);
  for (const Record& record : records_)
    if (record.memory != nullptr) total += static_cast<uint8_t>(record.sizeOrNext);
  return total;
}

void IAnimGraphControl::WriteSavedState(uint8_t* out) const {
  if (savedValuesAllWide_) {
    std::memcpy(out, values_.data(), savedValueBytes_);
    out += savedValueBytes_;
  } else {
    for (size_t i = 0; i < savedLayout_.size(); ++i) {
      const auto value = static_cast<uint32_t>(values_[i]);
      switch (savedLayout_[i] & ~kSignExtended) {
        case 1:
          *out++ = static_cast<uint8_t>(value);
          break;
        case 2: {
          const auto narrow = static_cast<uint16_t>(value);
          std::memcpy(out, &narrow, sizeof narrow);
          out += sizeof narrow;
          break;
        }
        default:
          std::memcpy(out, &value, sizeof value);
          out += sizeof value;
          break;
      }
    }
  }
  const auto count = static_cast<uint16_t>(records_.size());
  std::memcpy(out, &count, sizeof count);
  out += sizeof count;
  for (const Record& record : records_) {
    const uint8_t size = record.memory != nullptr ? static_cast<uint8_t>(record.sizeOrNext) : 0;
    *out++ = size;
    if (size > 0) CopyRecordBytes(out, static_cast<const uint8_t*>(record.memory), size);
    out += size;
  }
  // The low 16 bits are read back as signed: -1 goes out as 0xFFFF and returns as -1.
  const auto remembered = static_cast<uint16_t>(static_cast<uint32_t>(rememberedValue_) & 0xFFFF);
  std::memcpy(out, &remembered, sizeof remembered);
}

// The bytes of the records' part (count, sizes and contents) that starts at
// at; 0 when it does not fit in available or holds too many records.
size_t IAnimGraphControl::RecordBytes(const uint8_t* at, size_t available) const {
  if (available < sizeof(uint16_t)) return 0;
  uint16_t count = 0;
  std::memcpy(&count, at, sizeof count);
  if (count > kAnimControlStateMaxRecords) return 0;
  size_t used = sizeof count;
  for (uint16_t i = 0; i < count; ++i) {
    // Tested before the size byte is read. Contents that run past the end are caught here on the
    // next round or by the comparison after the loop. A valid result is at least 2, so 0 can mean
    // failure.
    if (used >= available) return 0;
    used += 1 + size_t{at[used]};
  }
  return used <= available ? used : 0;
}

bool IAnimGraphControl::CheckControlState(AnimBlockReader& reader) const {
  const size_t available = std::min(reader.Remaining(), kAnimControlStateMaxBytes);
  const size_t records =
      available >= savedValueBytes_
          ? RecordBytes(reader.Here() + savedValueBytes_, available - savedValueBytes_)
          : 0;
  const size_t total = savedValueBytes_ + records + sizeof(int16_t);
  if (records == 0 || total > available) {
    reader.Skip(reader.Remaining() + 1);  // fails the reader
    return false;
  }
  return reader.Skip(total);
}

bool IAnimGraphControl::LoadControlState(AnimBlockReader& reader) {
  // The block is checked whole before anything of it replaces the live
  // state; the second pass then cannot fail.
  AnimBlockReader check = reader;
  // On failure the caller's reader takes over the failed copy, while values and records stay as
  // they were. On success it still stands at the start of the block.
  if (!CheckControlState(check)) {
    reader = std::move(check);
    return false;
  }
  ApplyCheckedControlState(reader);
  return true;
}

// Reads without bounds checks, so CheckControlState must have accepted these same bytes under the
// same layout.
void IAnimGraphControl::ApplyCheckedControlState(AnimBlockReader& reader) {
  const uint8_t* const start = reader.Here();
  const uint8_t* at = start;
  if (savedValuesAllWide_) {
    std::memcpy(values_.data(), at, savedValueBytes_);
    at += savedValueBytes_;
  } else {
    for (size_t i = 0; i < savedLayout_.size(); ++i) {
      const uint8_t code = savedLayout_[i];
      int32_t value = 0;
      uint16_t narrow = 0;
      // Byte 0xFE becomes 254 under code 1 and -2 with the sign flag.
      switch (code) {
        case 1:
          value = at[0];
          break;
        case 1 | kSignExtended:
          value = static_cast<int8_t>(at[0]);
          break;
        case 2:
        case 2 | kSignExtended:
          std::memcpy(&narrow, at, sizeof narrow);
          value = code == 2 ? int32_t{narrow} : int32_t{static_cast<int16_t>(narrow)};
          break;
        default:
          std::memcpy(&value, at, sizeof value);
          break;
      }
      values_[i] = value;
      at += code & ~kSignExtended;
    }
  }
  // Values the graph declares none for are not saved and start at 0.
  std::fill(values_.begin() + static_cast<std::ptrdiff_t>(savedLayout_.size()), values_.end(), 0);
  uint16_t count = 0;
  std::memcpy(&count, at, sizeof count);
  at += sizeof count;
  // Records of the size they had keep their memory: a state replayed every
  // frame then allocates nothing.
  for (size_t extra = count; extra < records_.size(); ++extra) FreeRecordMemory(records_[extra]);
  records_.resize(count);
  if (count == 0) records_.shrink_to_fit();
  freeHead_ = -1;
  for (uint16_t index = 0; index < count; ++index) {
    Record& record = records_[index];
    const uint8_t size = *at++;
    // Memory is tested first because in a free record sizeOrNext is a link, which could equal size
    // by chance.
    const bool reusable = record.memory != nullptr && size > 0 && record.sizeOrNext == size;
    if (!reusable) {
      FreeRecordMemory(record);
      record = Record{};
      if (size > 0) record.memory = allocator_->Allocate(size, 4);
    }
    // An empty record, or one whose allocation failed, joins the free list; its bytes are stepped
    // over so the next size byte is found. Here the highest free index ends up as the head, unlike
    // in EndEvaluation.
    if (record.memory == nullptr) {
      at += size;
      record.sizeOrNext = freeHead_;
      freeHead_ = index;
      continue;
    }
    CopyRecordBytes(static_cast<uint8_t*>(record.memory), at, size);
    at += size;
    record.sizeOrNext = size;
    // Counts as used now, so the next EndEvaluation keeps the restored state.
    record.stamp = stamp_;
  }
  int16_t remembered = 0;
  std::memcpy(&remembered, at, sizeof remembered);
  at += sizeof remembered;
  rememberedValue_ = remembered;
  reader.Skip(static_cast<size_t>(at - start));
}

}  // namespace zrn
