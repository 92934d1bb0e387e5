// The node types' editor labels, property tables and factories. Each
// table is built once, on its type's first use, and shared by every node.

#include <algorithm>
#include <bit>
#include <string>

#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_node_types.h"
#include "animation/authored/anim_tables.h"

namespace zrn {

namespace anim_node_catalogue {

// The cast is not checked at run time. It holds because a node's accessor takes its rows from that
// node's own EditorTable, so a getter or setter must be called only with a node of the type whose
// table listed it.
template <typename Node>
Node& As(AnimNode& node) {
  return static_cast<Node&>(node);
}
template <typename Node>
const Node& As(const AnimNode& node) {
  return static_cast<const Node&>(node);
}

// Integers, flags, enums, name ids and source ids all travel in i; f and text keep their defaults,
// so the reader must go by the property's kind.
AnimPropertyValue IntValue(int32_t value) {
  AnimPropertyValue out;
  out.i = value;
  return out;
}
// Only the pointer is handed over, so the text must outlive the value. An edit of the same
// property can leave an earlier value pointing at old text.
AnimPropertyValue TextValue(const char* text) {
  AnimPropertyValue out;
  out.text = text;
  return out;
}

// The field is a template argument rather than a run-time one, so each use yields a plain
// function. The getter and setter pointers of AnimPropertyDesc need that, since they can carry no
// extra state.
template <typename Node, AnimExprHolder Node::*Holder>
AnimPropertyValue GetExpression(const AnimNode& node) {
  return TextValue((As<Node>(node).*Holder).Text().c_str());
}
template <typename Node, AnimExprHolder Node::*Holder>
void SetExpression(AnimNode& node, const AnimPropertyValue& value) {
  (As<Node>(node).*Holder).SetText(value.text, &node);
}
template <typename Node, AnimNodeLink Node::*Link>
AnimPropertyValue GetLink(const AnimNode& node) {
  // The name id is what the editor sees; the resolved target is never handed out here.
  return IntValue((As<Node>(node).*Link).nameId);
}
template <typename Node, AnimNodeLink Node::*Link>
void SetLink(AnimNode& node, const AnimPropertyValue& value) {
  AnimNodeLink& link = As<Node>(node).*Link;
  // Name and target have to change together, or the link would show the new name while still
  // pointing at the former node. Without a graph the name is kept and the target becomes null.
  link.nameId = value.i;
  link.target = node.Graph() != nullptr ? node.Graph()->FindNodeById(value.i) : nullptr;
}
template <typename Node, bool Node::*Flag>
AnimPropertyValue GetFlag(const AnimNode& node) {
  return IntValue(As<Node>(node).*Flag ? 1 : 0);
}
template <typename Node, bool Node::*Flag>
void SetFlag(AnimNode& node, const AnimPropertyValue& value) {
  // Any value other than 0 sets the flag, while GetFlag gives back just 0 or 1: writing 5 reads
  // back as 1.
  As<Node>(node).*Flag = value.i != 0;
}
// Enum comes before Field because the type of the member pointer depends on it. The enumerator's
// number is the property's value, so renumbering an enum changes what the editor reads and writes.
template <typename Node, typename Enum, Enum Node::*Field>
AnimPropertyValue GetEnum(const AnimNode& node) {
  return IntValue(static_cast<int32_t>(As<Node>(node).*Field));
}
template <typename Node, typename Enum, Enum Node::*Field>
void SetEnum(AnimNode& node, const AnimPropertyValue& value) {
  As<Node>(node).*Field = static_cast<Enum>(value.i);
}
template <typename Node, AnimSourceRef Node::*Source>
AnimPropertyValue GetSource(const AnimNode& node) {
  return IntValue((As<Node>(node).*Source).Id());
}
// The id is set together with the set template that the node gets from its graph; that template is
// null for a node without a graph.
template <typename Node, AnimSourceRef Node::*Source>
void SetSource(AnimNode& node, const AnimPropertyValue& value) {
  (As<Node>(node).*Source).Set(value.i, node.GetAnimSetTemplate());
}
template <typename Node, int32_t Node::*Name>
AnimPropertyValue GetNameId(const AnimNode& node) {
  return IntValue(As<Node>(node).*Name);
}
template <typename Node, int32_t Node::*Name>
void SetNameId(AnimNode& node, const AnimPropertyValue& value) {
  As<Node>(node).*Name = value.i;
}

// The count has its own pair of functions because a write must go through the node's
// SetInputCount, not straight into the field. It also decides how many items the Inputs and
// Thresholds arrays list.
AnimPropertyValue GetInputCount(const AnimNode& node) {
  return IntValue(As<AnimNodeBlendN>(node).inputCount);
}
void SetInputCount(AnimNode& node, const AnimPropertyValue& value) {
  As<AnimNodeBlendN>(node).SetInputCount(value.i);
}
AnimPropertyValue GetStateName(const AnimNode& node) {
  return TextValue(node.NameText());
}
// Takes the place of the base setter, which would call Rename and compare the name with the whole
// graph. GetProperty below makes the exchange.
void SetStateName(AnimNode& node, const AnimPropertyValue& value) {
  As<AnimNodeState>(node).RenameInMachine(value.text);
}
AnimPropertyValue GetSyncLine(const AnimNode& node) {
  return IntValue(As<AnimNodeSourceSync>(node).syncLine.nameId);
}
void SetSyncLine(AnimNode& node, const AnimPropertyValue& value) {
  AnimSyncLineRef& line = As<AnimNodeSourceSync>(node).syncLine;
  // The name is kept even when no line can be found for it. The index beside it is looked up anew
  // on each write and is -1 without a graph or a sync table, so it never refers to the previous
  // name's line.
  line.nameId = value.i;
  const IAnimSyncTable* const table = node.Graph() != nullptr ? node.Graph()->GetSyncTable() : nullptr;
  line.line = table != nullptr ? table->FindLine(value.i) : -1;
}

template <typename Node, std::string Node::*Text>
AnimPropertyValue GetText(const AnimNode& node) {
  return TextValue((As<Node>(node).*Text).c_str());
}
template <typename Node, std::string Node::*Text>
void SetText(AnimNode& node, const AnimPropertyValue& value) {
  // A null text clears the field. Assigning a null pointer to a std::string is undefined, so the
  // test can't be left out.
  As<Node>(node).*Text = value.text != nullptr ? value.text : "";
}

AnimPropertyValue GetPoseTable(const AnimNode& node) {
  const AnimNodePose2& pose = As<AnimNodePose2>(node);
  // A node without table text reads as the empty text, so the editor can't tell it from a node
  // whose table text is empty. Only hasTableText keeps the two apart.
  return TextValue(pose.hasTableText ? pose.tableText.c_str() : "");
}
void SetPoseTable(AnimNode& node, const AnimPropertyValue& value) {
  As<AnimNodePose2>(node).SetTableText(value.text);
}

// Carried by BlendN's "Cyclic" and "N Inputs" rows, the two properties on which the item counts of
// its array properties depend.
constexpr uint8_t kFlagEditorHint = 2;

AnimPropertyValue FloatValue(float value) {
  AnimPropertyValue out;
  out.f = value;
  return out;
}

// Clamping comes before the cast, since a count of -1 would otherwise turn into 4294967295 and
// pass as a huge array. The bounds checks of the input and threshold functions below rest on this
// result.
uint32_t BlendNInputCount(const AnimNode& node) {
  return static_cast<uint32_t>(std::clamp(As<AnimNodeBlendN>(node).inputCount, 0, AnimNodeBlendN::kMaxInputs));
}
// A cyclic BlendN has one threshold more: the one that closes the cycle.
uint32_t BlendNThresholdCount(const AnimNode& node) {
  // With 3 inputs a cyclic node has thresholds 0 to 3 and a plain one 0 to 2. At the largest input
  // count the cyclic case reaches index kMaxInputs, so the thresholds need room for kMaxInputs + 1
  // values.
  return BlendNInputCount(node) + (As<AnimNodeBlendN>(node).cyclic ? 1u : 0u);
}

// An item past the count answers -1, the id of no name, instead of reading a slot that is not in
// use.
AnimPropertyValue GetBlendNInput(const AnimNode& node, uint32_t item) {
  return item < BlendNInputCount(node) ? IntValue(As<AnimNodeBlendN>(node).inputs[item].nameId) : IntValue(-1);
}
void SetBlendNInput(AnimNode& node, uint32_t item, const AnimPropertyValue& value) {
  // A write past the count is dropped, which can happen when the editor still holds an item
  // descriptor from before the count was lowered.
  if (item >= BlendNInputCount(node)) return;
  AnimNodeLink& link = As<AnimNodeBlendN>(node).inputs[item];
  link.nameId = value.i;
  // Resolved at once, as SetLink does for single links, so that name and target stay in step.
  link.target = node.Graph() != nullptr ? node.Graph()->FindNodeById(value.i) : nullptr;
}
// Past the count this answers 0, which is also a possible threshold; a caller that must tell them
// apart has to ask for the item count.
AnimPropertyValue GetBlendNThreshold(const AnimNode& node, uint32_t item) {
  return item < BlendNThresholdCount(node) ? FloatValue(As<AnimNodeBlendN>(node).thresholds[item])
                                           : FloatValue(0.0f);
}
void SetBlendNThreshold(AnimNode& node, uint32_t item, const AnimPropertyValue& value) {
  if (item < BlendNThresholdCount(node)) As<AnimNodeBlendN>(node).thresholds[item] = value.f;
}

// Holds no data of its own: the node comes in with each call, so one object serves all BlendN
// nodes. The count is worked out anew each time and follows edits of "N Inputs".
class BlendNInputsArray final : public AnimEditableArray {
 public:
  uint32_t GetItemCount(const AnimNode& node) const override { return BlendNInputCount(node); }
  AnimEditableItemDesc GetItem(const AnimNode& node, uint32_t index) const override {
    if (index >= BlendNInputCount(node)) return {};
    // The index travels in the descriptor because all items share one getter and setter. The
    // caller passes it back as their item argument.
    return {kAnimPropertyNodeLink, "Link", &GetBlendNInput, &SetBlendNInput, index};
  }
  void* GetItemAddress(AnimNode& node, uint32_t index) const override {
    // This is the link itself. Writing a new name id through the address bypasses SetBlendNInput,
    // and the target then stays as it was.
    return index < BlendNInputCount(node) ? &As<AnimNodeBlendN>(node).inputs[index] : nullptr;
  }
};

// Works like the inputs array but counts with BlendNThresholdCount. In a cyclic node its last
// index is therefore one past the last input, and the two arrays must not be walked with a single
// count.
class BlendNThresholdsArray final : public AnimEditableArray {
 public:
  uint32_t GetItemCount(const AnimNode& node) const override { return BlendNThresholdCount(node); }
  AnimEditableItemDesc GetItem(const AnimNode& node, uint32_t index) const override {
    if (index >= BlendNThresholdCount(node)) return {};
    return {kAnimPropertyFloat, "Threshold", &GetBlendNThreshold, &SetBlendNThreshold, index};
  }
  void* GetItemAddress(AnimNode& node, uint32_t index) const override {
    return index < BlendNThresholdCount(node) ? &As<AnimNodeBlendN>(node).thresholds[index] : nullptr;
  }
};

// The rows of BlendN's table store the addresses of these two objects, so they have to live as
// long as that table, for the whole run.
const BlendNInputsArray kBlendNInputsArray;
const BlendNThresholdsArray kBlendNThresholdsArray;

}  // namespace anim_node_catalogue

AnimPropertyDesc AnimNodeTypeAcc::GetProperty(uint32_t index) const {
  if (index < 2) {
    AnimPropertyDesc base = AnimNodeEditorAcc::GetProperty(index);
    // A state's name is unique within its machine, not the graph.
    if (index == 0 && std::string_view(node_->GetTypeName()) == AnimNodeState::kType) {
      // Only the two functions are exchanged; kind, name and category stay those of the base, so
      // the editor still lists an ordinary "Name".
      base.getter = &anim_node_catalogue::GetStateName;
      base.setter = &anim_node_catalogue::SetStateName;
    }
    return base;
  }
  // Rows follow the two base properties. A state with 4 rows answers indices 2 to 5 from them, and
  // 6 gives an empty descriptor since 4 is not below 4. The subtraction can't wrap, because
  // indices 0 and 1 have already returned.
  return index - 2 < table_->rowCount ? table_->rows[index - 2] : AnimPropertyDesc{};
}

uint32_t AnimNodeTypeAcc::GetLinkCount() const {
  // The cast relies on the accessor having been built for an AnimTypedNode, which its constructor
  // assumes too.
  return static_cast<const AnimTypedNode*>(node_)->LinkCount();
}

const void* AnimNodeTypeAcc::GetLink(uint32_t index) const {
  return static_cast<const AnimTypedNode*>(node_)->LinkAt(index);
}

// The table is looked up once and its address kept, so EditorTable must return something that
// outlives the accessor. Each version below therefore returns a function-local static.
AnimNodeTypeAcc::AnimNodeTypeAcc(AnimAllocator& allocator, AnimNode& node)
    : AnimNodeEditorAcc(allocator, node), table_(&static_cast<AnimTypedNode&>(node).EditorTable()) {}

// One accessor class serves all typed nodes, and only the table it finds differs. The first call
// makes it and the node owns it from then on, so callers must not delete the result or keep it
// past the node.
AnimNodeEditorAcc* AnimTypedNode::GetEditorAcc() {
  return EditorAccOf<AnimNodeTypeAcc>();
}

// A template argument list passed to this macro needs parentheses around it, as in (&GetSource<N,
// &N::source>): the preprocessor would otherwise split it at the comma. The extra field is set to
// 0 and array stays null.
#define VORN_ROW(kind, name, category, getter, setter, flags) \
  AnimPropertyDesc { kind, name, category, getter, setter, 0, flags }

const AnimNodeTypeAcc::Table& AnimNodeSource::EditorTable() const {
  using N = AnimNodeSource;
  // Row order is the editor's property order: "Source" answers index 2 and "Loop" index 3.
  // Inserting a row moves the indices of those after it.
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertySource, "Source", "Source", (&anim_node_catalogue::GetSource<N, &N::source>),
               (&anim_node_catalogue::SetSource<N, &N::source>), 0),
      VORN_ROW(kAnimPropertyLoopType, "Loop", "Source",
               (&anim_node_catalogue::GetEnum<N, AnimLoopType, &N::loop>),
               (&anim_node_catalogue::SetEnum<N, AnimLoopType, &N::loop>), 0),
  };
  // The row count is written by hand and is the bound GetProperty checks. It has to change with
  // the rows: too small hides the last ones, too large reads past the array. The same holds for
  // each table below.
  static const AnimNodeTypeAcc::Table table{"Node Source", rows, 2};
  return table;
}

// The two events are plain name ids, so setting them stores the id without a lookup, while the out
// expression goes through its holder's SetText.
const AnimNodeTypeAcc::Table& AnimNodeSourceInLoopOut::EditorTable() const {
  using N = AnimNodeSourceInLoopOut;
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertySource, "Source", "SourceILO", (&anim_node_catalogue::GetSource<N, &N::source>),
               (&anim_node_catalogue::SetSource<N, &N::source>), 0),
      VORN_ROW(kAnimPropertyNameId, "In Event", "SourceILO", (&anim_node_catalogue::GetNameId<N, &N::inEvent>),
               (&anim_node_catalogue::SetNameId<N, &N::inEvent>), 0),
      VORN_ROW(kAnimPropertyNameId, "Out Event", "SourceILO", (&anim_node_catalogue::GetNameId<N, &N::outEvent>),
               (&anim_node_catalogue::SetNameId<N, &N::outEvent>), 0),
      VORN_ROW(kAnimPropertyExpression, "Out Expression", "SourceILO",
               (&anim_node_catalogue::GetExpression<N, &N::outExpression>),
               (&anim_node_catalogue::SetExpression<N, &N::outExpression>), 0),
  };
  static const AnimNodeTypeAcc::Table table{"Node Source ILO", rows, 4};
  return table;
}

// The sync row has functions of its own because a write must also find the line's index in the
// graph's sync table, which the generic name id setter would not do.
const AnimNodeTypeAcc::Table& AnimNodeSourceSync::EditorTable() const {
  using N = AnimNodeSourceSync;
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertySource, "Source", "Source Sync", (&anim_node_catalogue::GetSource<N, &N::source>),
               (&anim_node_catalogue::SetSource<N, &N::source>), 0),
      VORN_ROW(kAnimPropertyLoopType, "Loop", "Source Sync",
               (&anim_node_catalogue::GetEnum<N, AnimLoopType, &N::loop>),
               (&anim_node_catalogue::SetEnum<N, AnimLoopType, &N::loop>), 0),
      VORN_ROW(kAnimPropertySyncLine, "Sync", "Source Sync", &anim_node_catalogue::GetSyncLine,
               &anim_node_catalogue::SetSyncLine, 0),
  };
  static const AnimNodeTypeAcc::Table table{"Node Source SYNC", rows, 3};
  return table;
}

// These rows come after "Name" and "Tag", and for this type GetProperty gives "Name" a getter and
// setter of the state's own.
const AnimNodeTypeAcc::Table& AnimNodeState::EditorTable() const {
  using N = AnimNodeState;
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertyNodeLink, "Link", "State", (&anim_node_catalogue::GetLink<N, &N::link>),
               (&anim_node_catalogue::SetLink<N, &N::link>), 0),
      VORN_ROW(kAnimPropertyExpression, "Start Condition", "State",
               (&anim_node_catalogue::GetExpression<N, &N::startCondition>),
               (&anim_node_catalogue::SetExpression<N, &N::startCondition>), 0),
      VORN_ROW(kAnimPropertyTimeStorage, "Time", "State",
               (&anim_node_catalogue::GetEnum<N, AnimTimeStorage, &N::storage>),
               (&anim_node_catalogue::SetEnum<N, AnimTimeStorage, &N::storage>), 0),
      VORN_ROW(kAnimPropertyBool, "Exit", "State", (&anim_node_catalogue::GetFlag<N, &N::exit>),
               (&anim_node_catalogue::SetFlag<N, &N::exit>), 0),
  };
  static const AnimNodeTypeAcc::Table table{"State", rows, 4};
  return table;
}

const AnimNodeTypeAcc::Table& AnimNodeStateMachine::EditorTable() const {
  // Transitions have neither getter nor setter, so code that walks the properties must test both
  // pointers before calling them and go by the kind instead.
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertyTransitions, "Transitions", "State Machine", nullptr, nullptr, 0),
  };
  static const AnimNodeTypeAcc::Table table{"State Machine", rows, 1};
  return table;
}

// Setting either node link also resolves its target in the graph, whereas the two optimize flags
// are stored as they come.
const AnimNodeTypeAcc::Table& AnimNodeBlend::EditorTable() const {
  using N = AnimNodeBlend;
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertyNodeLink, "1st node", "Blend", (&anim_node_catalogue::GetLink<N, &N::first>),
               (&anim_node_catalogue::SetLink<N, &N::first>), 0),
      VORN_ROW(kAnimPropertyNodeLink, "2nd node", "Blend", (&anim_node_catalogue::GetLink<N, &N::second>),
               (&anim_node_catalogue::SetLink<N, &N::second>), 0),
      VORN_ROW(kAnimPropertyExpression, "Weight", "Blend", (&anim_node_catalogue::GetExpression<N, &N::weight>),
               (&anim_node_catalogue::SetExpression<N, &N::weight>), 0),
      VORN_ROW(kAnimPropertyBool, "Optimize Min", "Blend", (&anim_node_catalogue::GetFlag<N, &N::optimizeMin>),
               (&anim_node_catalogue::SetFlag<N, &N::optimizeMin>), 0),
      VORN_ROW(kAnimPropertyBool, "Optimize Max", "Blend", (&anim_node_catalogue::GetFlag<N, &N::optimizeMax>),
               (&anim_node_catalogue::SetFlag<N, &N::optimizeMax>), 0),
  };
  static const AnimNodeTypeAcc::Table table{"Blend 2", rows, 5};
  return table;
}

const AnimNodeTypeAcc::Table& AnimNodeBlendN::EditorTable() const {
  using N = AnimNodeBlendN;
  // The last two rows are written out in full because the macro has no place for an array object.
  // Their getter and setter are null, and the items are reached through the array pointer with the
  // node passed in.
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertyExpression, "Expression", "Blend", (&anim_node_catalogue::GetExpression<N, &N::value>),
               (&anim_node_catalogue::SetExpression<N, &N::value>), 0),
      VORN_ROW(kAnimPropertyBool, "Cyclic", "Blend", (&anim_node_catalogue::GetFlag<N, &N::cyclic>),
               (&anim_node_catalogue::SetFlag<N, &N::cyclic>), anim_node_catalogue::kFlagEditorHint),
      VORN_ROW(kAnimPropertyBlendFunction, "Blend Fn", "Blend",
               (&anim_node_catalogue::GetEnum<N, AnimBlendFunction, &N::blend>),
               (&anim_node_catalogue::SetEnum<N, AnimBlendFunction, &N::blend>), 0),
      VORN_ROW(kAnimPropertyInt, "N Inputs", "Blend", &anim_node_catalogue::GetInputCount,
               &anim_node_catalogue::SetInputCount, anim_node_catalogue::kFlagEditorHint),
      AnimPropertyDesc{kAnimPropertyArray, "Inputs", "Blend", nullptr, nullptr, 0, 0,
                       &anim_node_catalogue::kBlendNInputsArray},
      AnimPropertyDesc{kAnimPropertyArray, "Thresholds", "Blend", nullptr, nullptr, 0, 0,
                       &anim_node_catalogue::kBlendNThresholdsArray},
  };
  // Six rows: four from the macro and two arrays.
  static const AnimNodeTypeAcc::Table table{"Blend N", rows, 6};
  return table;
}

// The source is a fixed id resolved with the set template, while the time is an expression text.
const AnimNodeTypeAcc::Table& AnimNodePose::EditorTable() const {
  using N = AnimNodePose;
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertySource, "Source", "Pose", (&anim_node_catalogue::GetSource<N, &N::source>),
               (&anim_node_catalogue::SetSource<N, &N::source>), 0),
      VORN_ROW(kAnimPropertyExpression, "Time", "Pose", (&anim_node_catalogue::GetExpression<N, &N::time>),
               (&anim_node_catalogue::SetExpression<N, &N::time>), 0),
  };
  static const AnimNodeTypeAcc::Table table{"Pose", rows, 2};
  return table;
}

const AnimNodeTypeAcc::Table& AnimNodePose2::EditorTable() const {
  using N = AnimNodePose2;
  // "Value Y" precedes "Value X", at indices 3 and 4, so code that goes by position must not
  // assume the usual x, y order. The table text has its own functions because hasTableText has to
  // be honoured.
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertySource, "Source", "Pose2", (&anim_node_catalogue::GetSource<N, &N::source>),
               (&anim_node_catalogue::SetSource<N, &N::source>), 0),
      VORN_ROW(kAnimPropertyExpression, "Value Y", "Pose2", (&anim_node_catalogue::GetExpression<N, &N::valueY>),
               (&anim_node_catalogue::SetExpression<N, &N::valueY>), 0),
      VORN_ROW(kAnimPropertyExpression, "Value X", "Pose2", (&anim_node_catalogue::GetExpression<N, &N::valueX>),
               (&anim_node_catalogue::SetExpression<N, &N::valueX>), 0),
      VORN_ROW(kAnimPropertyText, "Table", "Pose2", &anim_node_catalogue::GetPoseTable,
               &anim_node_catalogue::SetPoseTable, 0),
  };
  static const AnimNodeTypeAcc::Table table{"Pose 2", rows, 4};
  return table;
}

// N names the shared AnimBufferNode and not this class: the members are declared there, and a
// pointer to a base's member is not converted to the derived type when used as a template
// argument.
const AnimNodeTypeAcc::Table& AnimNodeBufferSave::EditorTable() const {
  using N = AnimBufferNode;
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertyNodeLink, "Link", "Buffer Save", (&anim_node_catalogue::GetLink<N, &N::link>),
               (&anim_node_catalogue::SetLink<N, &N::link>), 0),
      VORN_ROW(kAnimPropertyNameId, "Buffer Name", "Buffer Save",
               (&anim_node_catalogue::GetNameId<N, &N::bufferName>),
               (&anim_node_catalogue::SetNameId<N, &N::bufferName>), 0),
  };
  static const AnimNodeTypeAcc::Table table{"Buffer Save", rows, 2};
  return table;
}

// Uses the same getters and setters as the save node, through the same N; the label and category
// are what differ.
const AnimNodeTypeAcc::Table& AnimNodeBufferUse::EditorTable() const {
  using N = AnimBufferNode;
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertyNodeLink, "Link", "Buffer Use", (&anim_node_catalogue::GetLink<N, &N::link>),
               (&anim_node_catalogue::SetLink<N, &N::link>), 0),
      VORN_ROW(kAnimPropertyNameId, "Buffer Name", "Buffer Use",
               (&anim_node_catalogue::GetNameId<N, &N::bufferName>),
               (&anim_node_catalogue::SetNameId<N, &N::bufferName>), 0),
  };
  static const AnimNodeTypeAcc::Table table{"Buffer Use", rows, 2};
  return table;
}

// Group and column are stored as text only. Setting them performs no lookup here, so a name that
// matches nothing is accepted without an error.
const AnimNodeTypeAcc::Table& AnimNodeGroupSelect::EditorTable() const {
  using N = AnimNodeGroupSelect;
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertyNodeLink, "Link", "Group Select", (&anim_node_catalogue::GetLink<N, &N::link>),
               (&anim_node_catalogue::SetLink<N, &N::link>), 0),
      VORN_ROW(kAnimPropertyText, "Group", "Group Select", (&anim_node_catalogue::GetText<N, &N::groupName>),
               (&anim_node_catalogue::SetText<N, &N::groupName>), 0),
      VORN_ROW(kAnimPropertyText, "Column", "Group Select", (&anim_node_catalogue::GetText<N, &N::columnName>),
               (&anim_node_catalogue::SetText<N, &N::columnName>), 0),
  };
  static const AnimNodeTypeAcc::Table table{"Group Select", rows, 3};
  return table;
}

// The variables row has null functions and serves to announce its kind; the link row can be read
// and written in the usual way.
const AnimNodeTypeAcc::Table& AnimNodeVarUpdate::EditorTable() const {
  using N = AnimNodeVarUpdate;
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertyNodeLink, "Link", "Var Update", (&anim_node_catalogue::GetLink<N, &N::link>),
               (&anim_node_catalogue::SetLink<N, &N::link>), 0),
      VORN_ROW(kAnimPropertyVariables, "Variables", "Var Update", nullptr, nullptr, 0),
  };
  static const AnimNodeTypeAcc::Table table{"Var Update", rows, 2};
  return table;
}

// As with the variables above, the items row can't be edited through a getter or setter, only the
// main link can.
const AnimNodeTypeAcc::Table& AnimNodeQueue::EditorTable() const {
  using N = AnimNodeQueue;
  static const AnimPropertyDesc rows[] = {
      VORN_ROW(kAnimPropertyNodeLink, "Main Link", "Queue", (&anim_node_catalogue::GetLink<N, &N::mainLink>),
               (&anim_node_catalogue::SetLink<N, &N::mainLink>), 0),
      VORN_ROW(kAnimPropertyQueueItems, "Items", "Queue", nullptr, nullptr, 0),
  };
  static const AnimNodeTypeAcc::Table table{"Queue", rows, 2};
  return table;
}

#undef VORN_ROW

// Gives the factory table a type name and a create function for each type listed. Every type with
// an editor table above is included except AnimNodeState.
void RegisterAnimNodeTypes() {
  static const AnimNodeFactoryImplement_AnimNodeBlend blend;
  static const AnimNodeFactoryImplement_AnimNodeBlendN blendN;
  static const AnimNodeFactoryImplement_AnimNodeBufferSave bufferSave;
  static const AnimNodeFactoryImplement_AnimNodeBufferUse bufferUse;
  static const AnimNodeFactoryImplement_AnimNodeGroupSelect groupSelect;
  static const AnimNodeFactoryImplement_AnimNodePose pose;
  static const AnimNodeFactoryImplement_AnimNodePose2 pose2;
  static const AnimNodeFactoryImplement_AnimNodeQueue queue;
  static const AnimNodeFactoryImplement_AnimNodeSource source;
  static const AnimNodeFactoryImplement_AnimNodeSourceInLoopOut sourceInLoopOut;
  static const AnimNodeFactoryImplement_AnimNodeSourceSync sourceSync;
  static const AnimNodeFactoryImplement_AnimNodeStateMachine stateMachine;
  static const AnimNodeFactoryImplement_AnimNodeVarUpdate varUpdate;
  // A new node type needs both a static factory above and an entry here; with the static alone it
  // would not be registered.
  const AnimNodeFactoryImplement* const factories[] = {
      &blend,  &blendN,     &bufferSave,      &bufferUse,   &groupSelect, &pose,
      &pose2,  &source,     &sourceSync,      &sourceInLoopOut, &stateMachine, &varUpdate, &queue};
  for (const AnimNodeFactoryImplement* factory : factories)
    AnimNodeFactoryTable::Instance().Register(factory->GetTypeName(), factory->GetCreateFunction());
}

}  // namespace zrn
