#pragma once
// The inputs through which the game drives an authored graph: named
// commands, typed variables with a default and a range, named
// expressions and the editor's debug controls (the graph's Controls
// block), and the per-instance control state: variable values, the
// commands of the next pass and the node state store, which keeps the
// small records of the nodes that ran in the last pass.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/anim_var_decl.h"
#include "animation/authored/anim_node.h"

namespace zrn {

class AnimBlockReader;
class AnimBlockWriter;

struct AnimGraphCommand {
  int32_t nameId = -1;
  int32_t fileId = -1;  // -1: one is assigned
  int32_t id = -1;      // the id in use
};
struct AnimGraphExpression {
  int32_t nameId = -1;
  std::string text;
};
struct AnimGraphDebugControl {
  int32_t kind = 0;
  std::string texts[3];
  int32_t nameId = -1;
  float floatValue = 0.0f;
  int32_t intValue = 0;
};

class AnimGraphControls {
 public:
  // The content of the Controls block; the caller reads its brace.
  bool ReadControls(SAnimLoadInfo& info);
  void WriteControls(SAnimSaveInfo& info) const;
  void Clear();
  // Gives every command without a file id the next id nobody uses.
  void AssignCommandIds();
  const AnimGraphCommand* FindCommandById(int32_t id) const;
  // In any letter case; -1 when none.
  int32_t FindExpressionByName(const char* text) const;
  // Exact case; -1 when none.
  int32_t FindVariable(int32_t nameId) const;

  std::vector<AnimGraphCommand> commands;
  std::vector<AnimVarDecl> variables;
  std::vector<AnimGraphExpression> expressions;
  std::vector<AnimGraphDebugControl> debugControls;

 private:
  bool ReadCommands(SAnimLoadInfo& info);
  bool ReadVars(SAnimLoadInfo& info);
  bool ReadExpressions(SAnimLoadInfo& info);
  bool ReadDebugControls(SAnimLoadInfo& info);
};

inline constexpr uint32_t kAnimMaxActiveCommands = 16;
// Bounds of a saved control state, which comes from outside.
inline constexpr size_t kAnimControlStateMaxBytes = 64 * 1024;
inline constexpr uint32_t kAnimControlStateMaxRecords = 1024;

struct AnimActiveCommand {
  int32_t id = -1;
  int32_t intArgument = 0;
  float floatArgument = 0.0f;
};

class IAnimGraphControl : public AnimBase {
 public:
  // Values start from the defaults.
  IAnimGraphControl(const AnimGraphControls& controls, AnimAllocator& allocator);
  virtual ~IAnimGraphControl();
  IAnimGraphControl(const IAnimGraphControl&) = delete;
  IAnimGraphControl& operator=(const IAnimGraphControl&) = delete;

  // False, with no record half-read, when the block is short or too big.
  virtual bool LoadControlState(AnimBlockReader& reader);
  // Whether LoadControlState would take the block, without changing this
  // control; the reader is left past the block, or failed.
  bool CheckControlState(AnimBlockReader& reader) const;
  // LoadControlState of a block that CheckControlState took, without
  // checking it again; any other block is not to be given.
  void ApplyCheckedControlState(AnimBlockReader& reader);
  bool SaveControlState(AnimBlockWriter& writer) const;
  // The saved block in two steps, for a caller that places it: its size,
  // then the block written into that many bytes at out.
  size_t SavedStateBytes() const;
  void WriteSavedState(uint8_t* out) const;

  const AnimGraphControls& Controls() const { return *controls_; }
  std::vector<int32_t>& Values() { return values_; }
  const std::vector<int32_t>& Values() const { return values_; }

  // Appends the command or replaces the arguments of the one with its id;
  // a seventeenth is dropped and counted.
  bool IssueCommand(int32_t id, int32_t intArgument, float floatArgument);
  // The first active command of the id, null when none.
  const AnimActiveCommand* FindCommand(int32_t id) const;
  uint32_t ActiveCommandCount() const { return commandCount_; }
  void ClearCommands() { commandCount_ = 0; }
  uint32_t DroppedCommands() const { return droppedCommands_; }

  int32_t AllocState(int32_t size);
  // Null for a handle that holds no record.
  void* GetState(int32_t handle);
  void ReleaseState(int32_t handle);
  // Frees what the pass did not touch, then starts the next stamp.
  void EndEvaluation();
  void ResetStates();
  uint32_t RecordCount() const { return static_cast<uint32_t>(records_.size()); }
  int32_t FreeHead() const { return freeHead_; }
  int32_t CurrentStamp() const { return stamp_; }
  bool RecordHoldsMemory(int32_t handle) const;
  // The bytes of the record's memory, 0 for a handle that holds none.
  int32_t StateSize(int32_t handle) const;
  // GetState for a handle whose record holds exactly size bytes, null for
  // any other: what every node asks of last pass's handle, in one step.
  void* GetStateOfSize(int32_t handle, int32_t size) {
    if (handle < 0 || static_cast<size_t>(handle) >= records_.size()) return nullptr;
    Record& record = records_[static_cast<size_t>(handle)];
    if (record.memory == nullptr || record.sizeOrNext != size) return nullptr;
    record.stamp = stamp_;
    return record.memory;
  }

  int32_t GetRememberedValue(int32_t key) const { return key == rememberedKey_ ? rememberedValue_ : -1; }
  void SetRememberedValue(int32_t key, int32_t value) {
    rememberedKey_ = key;
    rememberedValue_ = value;
  }

  // The bytes an int variable takes in the saved state.
  static uint32_t SavedWidth(const AnimVarDecl& variable);

 private:
  struct Record {
    void* memory = nullptr;
    int32_t stamp = 0;
    int32_t sizeOrNext = 0;
  };
  void FreeRecordMemory(Record& record);
  // The saved state's value run, laid out once from the declarations
  // (which do not change while a control of the graph lives): a byte per
  // saved value, its width in the low bits and kSignExtended for a narrow
  // int.
  static constexpr uint8_t kSignExtended = 0x80;
  void LayOutSavedValues();
  size_t RecordBytes(const uint8_t* at, size_t available) const;

  std::vector<uint8_t> savedLayout_;
  size_t savedValueBytes_ = 0;
  bool savedValuesAllWide_ = true;  // every saved value 4 bytes: one copy

  const AnimGraphControls* controls_;
  AnimAllocator* allocator_;
  std::vector<int32_t> values_;
  std::array<AnimActiveCommand, kAnimMaxActiveCommands> commands_{};
  uint32_t commandCount_ = 0;
  uint32_t droppedCommands_ = 0;
  std::vector<Record> records_;
  int32_t freeHead_ = -1;
  int32_t stamp_ = 0;
  int32_t rememberedKey_ = -1;
  int32_t rememberedValue_ = -1;
};

// Inline: it is asked for every value of every saved and loaded state.
inline uint32_t IAnimGraphControl::SavedWidth(const AnimVarDecl& variable) {
  switch (variable.kind) {
    case AnimValueKind::kInt: {
      const int32_t low = variable.values[1];
      const int32_t high = variable.values[2];
      if (low >= -128 && high < 128) return 1;
      if (low >= -32768 && high < 32768) return 2;
      return 4;
    }
    case AnimValueKind::kBool:
      return 1;
    default:
      return 4;
  }
}

}  // namespace zrn
