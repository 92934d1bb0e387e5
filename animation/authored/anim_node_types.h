#pragma once
// The node types of authored graphs: sources (plain, in-loop-out and
// synchronised), states and state machines, the two blends, the two poses,
// the queue, the buffer, group select and variable update nodes. Each type has an
// editor accessor with its property table (built once per type), and every
// type but the state has a factory the graph creates it by.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "animation/authored/anim_field_holders.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_node.h"

namespace zrn {

// Property kinds beyond the base ones of the node accessor.
enum AnimNodePropertyKind : int32_t {
  kAnimPropertyInt = 1,
  kAnimPropertyFloat = 2,
  kAnimPropertyBool = 4,
  kAnimPropertySource = 6,
  kAnimPropertyExpression = 7,
  kAnimPropertyNodeLink = 8,
  kAnimPropertyLoopType = 9,
  kAnimPropertySyncLine = 10,
  kAnimPropertyTimeStorage = 11,
  kAnimPropertyBlendFunction = 12,
  kAnimPropertyTransitions = 14,
  kAnimPropertyArray = 15,
  kAnimPropertyQueueItems = 16,
  kAnimPropertyText = 18,
  kAnimPropertyVariables = 19,
};

// The accessor every node type of this file uses: the type's label and
// category, its rows after "Name" and "Tag", and its links.
class AnimNodeTypeAcc final : public AnimNodeEditorAcc {
 public:
  struct Table {
    const char* label;
    const AnimPropertyDesc* rows;
    uint32_t rowCount;
  };
  // The node is one of the types below; the table is its type's.
  AnimNodeTypeAcc(AnimAllocator& allocator, AnimNode& node);

  const char* GetLabel() const override { return table_->label; }
  uint32_t GetPropertyCount() const override { return 2 + table_->rowCount; }
  AnimPropertyDesc GetProperty(uint32_t index) const override;
  uint32_t GetLinkCount() const override;
  const void* GetLink(uint32_t index) const override;

 private:
  const Table* table_;
};

// What the node types add to the base: their links for the editor.
class AnimTypedNode : public AnimNode {
 public:
  using AnimNode::AnimNode;
  virtual uint32_t LinkCount() const { return 0; }
  virtual AnimNode* LinkAt(uint32_t) const { return nullptr; }
  virtual const AnimNodeTypeAcc::Table& EditorTable() const = 0;
  AnimNodeEditorAcc* GetEditorAcc() override;
};

class AnimNodeSource final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodeSource";
  AnimNodeSource(AnimAllocator& allocator, IAnimGraph* graph) : AnimTypedNode(allocator, graph), source(&allocator) {}
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  ~AnimNodeSource() override { source.Destroy(); }
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;

  AnimSourceRef source;
  AnimLoopType loop = AnimLoopType::kNoLoop;
};

class AnimNodeSourceInLoopOut final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodeSourceInLoopOut";
  struct Record {
    uint16_t loopCount;
    uint8_t out;
    uint8_t unused;
  };
  AnimNodeSourceInLoopOut(AnimAllocator& allocator, IAnimGraph* graph);
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  ~AnimNodeSourceInLoopOut() override;
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;

  AnimSourceRef source;
  int32_t inEvent = -1;
  int32_t outEvent = -1;
  AnimExprHolder outExpression{AnimExprType::kBool};
};

class AnimNodeSourceSync final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodeSourceSync";
  AnimNodeSourceSync(AnimAllocator& allocator, IAnimGraph* graph)
      : AnimTypedNode(allocator, graph), source(&allocator) {}
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  ~AnimNodeSourceSync() override { source.Destroy(); }
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;

  AnimSourceRef source;
  AnimLoopType loop = AnimLoopType::kNoLoop;
  AnimSyncLineRef syncLine;
};

class AnimNodeStateMachine;

class AnimNodeState final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodeState";
  struct Record {
    float storedTime;
    int16_t contentHandle;
    int16_t unused;
  };
  AnimNodeState(AnimAllocator& allocator, IAnimGraph* graph) : AnimTypedNode(allocator, graph) {}
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  ~AnimNodeState() override;
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  uint32_t LinkCount() const override { return 1; }
  AnimNode* LinkAt(uint32_t index) const override { return index == 0 ? link.target : nullptr; }
  const AnimNodeTypeAcc::Table& EditorTable() const override;
  // The editor's rename: unique among the states of its machine.
  void RenameInMachine(const char* text);

  AnimNodeLink link;
  AnimExprHolder startCondition{AnimExprType::kBool};
  AnimTimeStorage storage = AnimTimeStorage::kNoTime;
  bool exit = false;
  AnimNodeStateMachine* machine = nullptr;
};

class AnimNodeStateMachine final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodeStateMachine";
  static constexpr uint32_t kFadeListLimit = 16;
  struct Transition {
    int32_t fromName = -1;
    int32_t toName = -1;
    AnimExprHolder condition{AnimExprType::kBool};
    AnimExprHolder duration{AnimExprType::kFloat};
    AnimExprHolder startTime{AnimExprType::kFloat};
    AnimBlendFunction blend = AnimBlendFunction::kS;
    // -1: from any state; -2: a from state that was not found.
    int16_t fromIndex = -1;
    int16_t toIndex = -1;
    bool checkAfterEvaluation = false;
  };
  struct Record {
    int16_t currentState;
    int16_t contentHandle;
    int16_t fadeHead;
    int16_t unused;
  };
  struct FadeRecord {
    float elapsed;
    float duration;
    int16_t state;
    int16_t contentHandle;
    int16_t transition;
    int16_t next;
  };

  AnimNodeStateMachine(AnimAllocator& allocator, IAnimGraph* graph);
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  ~AnimNodeStateMachine() override;
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;

  // A state owned by the machine, appended; null when none can be made.
  AnimNodeState* AddState(const char* name);
  AnimNodeState* FindState(int32_t nameId) const;
  int32_t StateIndex(int32_t nameId) const;
  // After a state's rename: every transition takes its states' names again.
  void RenewTransitionNames();
  const std::vector<AnimNodeState*>& States() const { return states_; }
  // Handed out for changes: the per-state lists are dropped (every
  // transition is looked at again) until the next PostLoad lists them anew.
  std::vector<Transition>& Transitions() {
    starts_.clear();
    return transitions_;
  }

 private:
  bool LoadStates(SAnimLoadInfo& info);
  bool LoadTransitions(SAnimLoadInfo& info);
  // The first transition of the pass that may start now, or -1.
  int32_t FindTransition(AnimEvalContext& context, bool afterEvaluation, int32_t current) const;
  // For each state and pass, the transitions that may leave it, in order:
  // resolved with the transitions' state indices.
  void ListTransitionsByState();
  // Pushes the fade of the current state and makes the target current.
  void StartTransition(AnimEvalContext& context, Record& record, int32_t transition);
  void EvaluateState(int32_t index, AnimEvalContext& context, int16_t& contentHandle, bool& exitState);

  std::vector<AnimNodeState*> states_;
  std::vector<Transition> transitions_;
  // The candidates of state s in pass p (0 before, 1 after the state's
  // evaluation) are candidates_[starts_[2s+p] .. starts_[2s+p+1]).
  std::vector<int16_t> candidates_;
  std::vector<uint32_t> starts_;
};

class AnimNodeBlend final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodeBlend";
  static constexpr int32_t kFirstOnly = 0x2000;
  static constexpr int32_t kSecondOnly = 0x4000;
  struct Record {
    int16_t first;
    int16_t second;
  };
  AnimNodeBlend(AnimAllocator& allocator, IAnimGraph* graph) : AnimTypedNode(allocator, graph) {}
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  ~AnimNodeBlend() override { weight.Destroy(); }
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  uint32_t LinkCount() const override { return 2; }
  AnimNode* LinkAt(uint32_t index) const override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;

  AnimExprHolder weight{AnimExprType::kFloat};
  AnimNodeLink first;
  AnimNodeLink second;
  bool optimizeMin = true;
  bool optimizeMax = true;
};

class AnimNodeBlendN final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodeBlendN";
  static constexpr int32_t kMaxInputs = 16;
  static constexpr uint8_t kNoInput = 255;
  struct Record {
    int16_t handleA;
    int16_t handleB;
    uint8_t inputA;
    uint8_t inputB;
  };
  AnimNodeBlendN(AnimAllocator& allocator, IAnimGraph* graph) : AnimTypedNode(allocator, graph) {}
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  ~AnimNodeBlendN() override { value.Destroy(); }
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  uint32_t LinkCount() const override { return static_cast<uint32_t>(inputCount); }
  AnimNode* LinkAt(uint32_t index) const override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;
  // The editor's count: clamped to 2..16.
  void SetInputCount(int32_t count);

  AnimExprHolder value{AnimExprType::kFloat};
  std::array<AnimNodeLink, kMaxInputs> inputs{};
  std::array<float, kMaxInputs + 1> thresholds{};
  int32_t inputCount = 2;
  bool cyclic = false;
  AnimBlendFunction blend = AnimBlendFunction::kS;

 private:
  bool LoadInputs(SAnimLoadInfo& info);
};

// One frame of a clip at a normalised position, chosen by an expression.
class AnimNodePose final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodePose";
  AnimNodePose(AnimAllocator& allocator, IAnimGraph* graph) : AnimTypedNode(allocator, graph), source(&allocator) {}
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  ~AnimNodePose() override;
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;

  AnimSourceRef source;
  AnimExprHolder time{AnimExprType::kFloat};
};

// Two values (rows by y, pairs by x) mapped to clip frames through a table
// of text lines such as "(0):(0)=0,(10)=20".
class AnimPoseRemapTable {
 public:
  struct Row {
    float key;
    uint32_t firstValue;
    uint32_t pairCount;
  };
  // False, with the table emptied and error naming the fault, when the
  // text does not parse.
  bool Parse(std::string_view text, std::string& error);
  void Clear() {
    rows_.clear();
    values_.clear();
  }
  const std::vector<Row>& Rows() const { return rows_; }
  // The frame of a row at x: its end values outside its pairs, linear
  // between them.
  float RowValue(const Row& row, float x) const;

 private:
  std::vector<Row> rows_;
  // (x, frame) pairs of every row, in row order.
  std::vector<float> values_;
};

class AnimNodePose2 final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodePose2";
  AnimNodePose2(AnimAllocator& allocator, IAnimGraph* graph) : AnimTypedNode(allocator, graph), source(&allocator) {}
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  ~AnimNodePose2() override;
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;
  // The editor's setter: the text is kept and the table rebuilt at once.
  void SetTableText(const char* text);

  AnimSourceRef source;
  AnimExprHolder valueY{AnimExprType::kFloat};
  AnimExprHolder valueX{AnimExprType::kFloat};
  bool hasTableText = false;
  std::string tableText;
  AnimPoseRemapTable table;
};

// What the two buffer nodes share: one input and the interned name of the
// pose they tag or refer to.
class AnimBufferNode : public AnimTypedNode {
 public:
  using AnimTypedNode::AnimTypedNode;
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  uint32_t LinkCount() const override { return 1; }
  AnimNode* LinkAt(uint32_t index) const override { return index == 0 ? link.target : nullptr; }

  AnimNodeLink link;
  int32_t bufferName = -1;
};

// Tags the pose its input leaves with the buffer's name.
class AnimNodeBufferSave final : public AnimBufferNode {
 public:
  static constexpr const char* kType = "AnimNodeBufferSave";
  using AnimBufferNode::AnimBufferNode;
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;
};

// Within its input, blends fill the bones one side lacks from the named pose.
class AnimNodeBufferUse final : public AnimBufferNode {
 public:
  static constexpr const char* kType = "AnimNodeBufferUse";
  using AnimBufferNode::AnimBufferNode;
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;
};

// Selects a column of an anim set group for its input's subtree.
class AnimNodeGroupSelect final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodeGroupSelect";
  AnimNodeGroupSelect(AnimAllocator& allocator, IAnimGraph* graph) : AnimTypedNode(allocator, graph) {}
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  uint32_t LinkCount() const override { return 1; }
  AnimNode* LinkAt(uint32_t index) const override { return index == 0 ? link.target : nullptr; }
  const AnimNodeTypeAcc::Table& EditorTable() const override;

  AnimNodeLink link;
  // Empty for none.
  std::string groupName;
  std::string columnName;
  // Both -1 until they resolve; then the selection is left alone.
  int16_t groupIndex = -1;
  int16_t columnIndex = -1;
};

// Per variable, lets its input's subtree see the live value and records
// it, or shows the subtree the value recorded before: which one depends on
// whether the node is new, active or fading out.
class AnimNodeVarUpdate final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodeVarUpdate";
  static constexpr int32_t kMaxVariables = 3;
  // Flags of a variable: when its live value is recorded.
  static constexpr uint8_t kRecordFirst = 1;
  static constexpr uint8_t kRecordActive = 2;
  static constexpr uint8_t kRecordInactive = 4;
  AnimNodeVarUpdate(AnimAllocator& allocator, IAnimGraph* graph) : AnimTypedNode(allocator, graph) {
    for (AnimVarRef& variable : variables) variable.flag = kRecordFirst | kRecordActive;
  }
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  uint32_t LinkCount() const override { return 1; }
  AnimNode* LinkAt(uint32_t index) const override { return index == 0 ? link.target : nullptr; }
  const AnimNodeTypeAcc::Table& EditorTable() const override;
  // The record: the content handle, then one value per variable from byte 4.
  int32_t RecordSize() const { return variableCount == 1 ? 8 : 16; }

  AnimNodeLink link;
  int32_t variableCount = 1;
  std::array<AnimVarRef, kMaxVariables> variables{};
};

// One-shot items (gestures, actions) played over an optional base input:
// each starts on its condition, fades in, and fades out when its input
// ends, when its interrupt condition holds or when an interrupting item
// starts; an item queued behind a running one starts at its fade-out.
class AnimNodeQueue final : public AnimTypedNode {
 public:
  static constexpr const char* kType = "AnimNodeQueue";
  // Entries name their item in a byte; 255 is "none".
  static constexpr size_t kMaxItems = 255;
  static constexpr uint8_t kNoItem = 255;
  // Running and waiting entries a queue keeps at most, per item.
  static constexpr size_t kEntriesPerItem = 2;
  struct Item {
    Item() {
      startCondition.SetText("", nullptr);
      interruptCondition.SetText("", nullptr);
      startTime.SetText("", nullptr);
    }
    AnimNodeLink link;
    AnimExprHolder startCondition{AnimExprType::kBool};
    AnimExprHolder interruptCondition{AnimExprType::kBool};
    AnimExprHolder startTime{AnimExprType::kFloat};
    float blendIn = 0.3f;
    float blendOut = 0.3f;
    bool interruptsOthers = false;
    bool mayRestart = true;
  };
  struct Record {
    int16_t head;
    int16_t mainHandle;
  };
  struct Entry {
    // -kAnimLargestFloat while waiting.
    float elapsed;
    // kAnimLargestFloat until the input's end is known.
    float end;
    int16_t contentHandle;
    int16_t next;
    // The start time in 1/64 s.
    uint8_t startOffset;
    uint8_t item;
    uint8_t interrupter;
    uint8_t unused;
  };

  AnimNodeQueue(AnimAllocator& allocator, IAnimGraph* graph) : AnimTypedNode(allocator, graph) {}
  const char* GetTypeName() const override { return kType; }
  void Evaluate(AnimEvalContext& context) override;
  ~AnimNodeQueue() override;
  bool Load(SAnimLoadInfo& info) override;
  bool PostLoad(SAnimPostLoadInfo& info) override;
  bool Save(SAnimSaveInfo& info) override;
  uint32_t LinkCount() const override { return 1 + static_cast<uint32_t>(items.size()); }
  AnimNode* LinkAt(uint32_t index) const override;
  const AnimNodeTypeAcc::Table& EditorTable() const override;

  bool HasMainLink() const { return mainLink.nameId != -1; }

  // The base input; its name is -1 without one.
  AnimNodeLink mainLink;
  std::vector<Item> items;

 private:
  bool LoadItems(SAnimLoadInfo& info);
  class Run;
};

// A type's factory, as the graph's factory table lists it.
class AnimNodeFactoryImplement {
 public:
  virtual ~AnimNodeFactoryImplement() = default;
  virtual AnimNodeCreate GetCreateFunction() const = 0;
  virtual const char* GetTypeName() const = 0;
};

template <typename Node>
class AnimNodeFactoryOf final : public AnimNodeFactoryImplement {
 public:
  AnimNodeCreate GetCreateFunction() const override { return &CreateAnimNodeIn<Node>; }
  const char* GetTypeName() const override { return Node::kType; }
};

using AnimNodeFactoryImplement_AnimNodeBlend = AnimNodeFactoryOf<AnimNodeBlend>;
using AnimNodeFactoryImplement_AnimNodeBlendN = AnimNodeFactoryOf<AnimNodeBlendN>;
using AnimNodeFactoryImplement_AnimNodeBufferSave = AnimNodeFactoryOf<AnimNodeBufferSave>;
using AnimNodeFactoryImplement_AnimNodeBufferUse = AnimNodeFactoryOf<AnimNodeBufferUse>;
using AnimNodeFactoryImplement_AnimNodeGroupSelect = AnimNodeFactoryOf<AnimNodeGroupSelect>;
using AnimNodeFactoryImplement_AnimNodePose = AnimNodeFactoryOf<AnimNodePose>;
using AnimNodeFactoryImplement_AnimNodePose2 = AnimNodeFactoryOf<AnimNodePose2>;
using AnimNodeFactoryImplement_AnimNodeQueue = AnimNodeFactoryOf<AnimNodeQueue>;
using AnimNodeFactoryImplement_AnimNodeSource = AnimNodeFactoryOf<AnimNodeSource>;
using AnimNodeFactoryImplement_AnimNodeSourceInLoopOut = AnimNodeFactoryOf<AnimNodeSourceInLoopOut>;
using AnimNodeFactoryImplement_AnimNodeSourceSync = AnimNodeFactoryOf<AnimNodeSourceSync>;
using AnimNodeFactoryImplement_AnimNodeStateMachine = AnimNodeFactoryOf<AnimNodeStateMachine>;
using AnimNodeFactoryImplement_AnimNodeVarUpdate = AnimNodeFactoryOf<AnimNodeVarUpdate>;

// Registers the types of this file with the graph's factory table.
void RegisterAnimNodeTypes();

}  // namespace zrn
