#include "animation/authored/anim_graph_controls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

#include "animation/anim_block_stream.h"
#include "animation/anim_core.h"

namespace zrn {

namespace anim_controls {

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
  if (nameId == -1) return -1;
  for (size_t i = 0; i < variables.size(); ++i)
    if (variables[i].nameId == nameId) return static_cast<int32_t>(i);
  return -1;
}

IAnimGraphControl::IAnimGraphControl(const AnimGraphControls& controls, AnimAllocator& allocator)
    : controls_(&controls), allocator_(&allocator) {
  values_.reserve(controls.variables.size());
  for (const AnimVarDecl& variable : controls.variables) values_.push_back(variable.values[0]);
  records_.reserve(8);
}

IAnimGraphControl::~IAnimGraphControl() {
  ResetStates();
}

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

int32_t IAnimGraphControl::AllocState(int32_t size) {
  // The saved size is one byte and handles are 16-bit.
  if (size <= 0 || size > 255) return -1;
  void* const memory = allocator_->Allocate(static_cast<size_t>(size), 4);
  if (memory == nullptr) return -1;
  std::memset(memory, 0, static_cast<size_t>(size));
  int32_t handle = freeHead_;
  if (handle != -1) {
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

void* IAnimGraphControl::GetState(int32_t handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= records_.size()) return nullptr;
  Record& record = records_[static_cast<size_t>(handle)];
  if (record.memory == nullptr) return nullptr;
  record.stamp = stamp_;
  return record.memory;
}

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

void IAnimGraphControl::EndEvaluation() {
  while (!records_.empty() && records_.back().memory != nullptr && records_.back().stamp != stamp_) {
    FreeRecordMemory(records_.back());
    records_.pop_back();
  }
  freeHead_ = -1;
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

bool IAnimGraphControl::SaveControlState(AnimBlockWriter& writer) const {
  const std::vector<AnimVarDecl>& variables = controls_->variables;
  // The values go out in runs, not one small write each.
  uint8_t run[256];
  size_t used = 0;
  for (size_t i = 0; i < variables.size() && i < values_.size(); ++i) {
    if (used + 4 > sizeof run) {
      writer.Write(run, used);
      used = 0;
    }
    const auto value = static_cast<uint32_t>(values_[i]);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    const uint32_t width = SavedWidth(variables[i]);
    std::memcpy(run + used, bytes, width);
    used += width;
  }
  writer.Write(run, used);
  writer.WriteValue(static_cast<uint16_t>(records_.size()));
  for (const Record& record : records_) {
    const uint8_t size = record.memory != nullptr ? static_cast<uint8_t>(record.sizeOrNext) : 0;
    writer.WriteValue(size);
    if (size > 0) writer.Write(record.memory, size);
  }
  writer.WriteValue(static_cast<uint16_t>(static_cast<uint32_t>(rememberedValue_) & 0xFFFF));
  return true;
}

bool IAnimGraphControl::CheckControlState(AnimBlockReader& reader) const {
  const size_t start = reader.Position();
  const std::vector<AnimVarDecl>& variables = controls_->variables;
  size_t valueBytes = 0;
  for (size_t i = 0; i < variables.size() && i < values_.size(); ++i) valueBytes += SavedWidth(variables[i]);
  if (!reader.Skip(valueBytes)) return false;
  uint16_t count = 0;
  if (!reader.ReadValue(count) || count > kAnimControlStateMaxRecords) return false;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t size = 0;
    if (!reader.ReadValue(size) || !reader.Skip(size)) return false;
    if (reader.Position() - start > kAnimControlStateMaxBytes) return false;
  }
  int16_t remembered = 0;
  return reader.ReadValue(remembered) && reader.Position() - start <= kAnimControlStateMaxBytes;
}

bool IAnimGraphControl::LoadControlState(AnimBlockReader& reader) {
  // The block is checked whole before anything of it replaces the live
  // state; the second pass then cannot fail.
  AnimBlockReader check = reader;
  if (!CheckControlState(check)) {
    reader = std::move(check);
    return false;
  }
  ApplyCheckedControlState(reader);
  return true;
}

void IAnimGraphControl::ApplyCheckedControlState(AnimBlockReader& reader) {
  const std::vector<AnimVarDecl>& variables = controls_->variables;
  size_t valueBytes = 0;
  for (size_t v = 0; v < variables.size() && v < values_.size(); ++v) valueBytes += SavedWidth(variables[v]);
  const uint8_t* const values = reader.Take(valueBytes);
  size_t offset = 0;
  size_t i = 0;
  for (; i < variables.size() && i < values_.size(); ++i) {
    const uint32_t width = SavedWidth(variables[i]);
    uint8_t bytes[4] = {0, 0, 0, 0};
    std::memcpy(bytes, values + offset, width);
    offset += width;
    uint32_t value = bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
    if (variables[i].kind == AnimValueKind::kInt && width == 1) value = static_cast<uint32_t>(static_cast<int8_t>(bytes[0]));
    if (variables[i].kind == AnimValueKind::kInt && width == 2)
      value = static_cast<uint32_t>(static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8))));
    values_[i] = static_cast<int32_t>(value);
  }
  // Values the graph declares none for are not saved and start at 0.
  std::fill(values_.begin() + static_cast<std::ptrdiff_t>(i), values_.end(), 0);
  uint16_t count = 0;
  reader.ReadValue(count);
  // Records of the size they had keep their memory: a state replayed every
  // frame then allocates nothing.
  for (size_t extra = count; extra < records_.size(); ++extra) FreeRecordMemory(records_[extra]);
  records_.resize(count);
  if (count == 0) records_.shrink_to_fit();
  freeHead_ = -1;
  for (uint16_t index = 0; index < count; ++index) {
    Record& record = records_[index];
    uint8_t size = 0;
    reader.ReadValue(size);
    const bool reusable = record.memory != nullptr && size > 0 && record.sizeOrNext == size;
    if (!reusable) {
      FreeRecordMemory(record);
      record = Record{};
      if (size > 0) record.memory = allocator_->Allocate(size, 4);
    }
    if (record.memory == nullptr) {
      reader.Skip(size);
      record.sizeOrNext = freeHead_;
      freeHead_ = index;
      continue;
    }
    reader.Read(record.memory, size);
    record.sizeOrNext = size;
    record.stamp = stamp_;
  }
  int16_t remembered = 0;
  reader.ReadValue(remembered);
  rememberedValue_ = remembered;
}

}  // namespace zrn
