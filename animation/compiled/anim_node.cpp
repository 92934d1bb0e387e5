/*
 * Builds the tree of node templates from a versioned block stream and gives node instances their
 * shared clock and saved state. A child reference reads its ids and a kind, makes the matching
 * empty template and lets it load itself, so composites recurse through here until the depth
 * limit. An instance holds its template by reference, so the template has to outlive it. State by
 * id is written as nested blocks, and loading matches those blocks by node id before it touches a
 * child, which lets state cross a reload that changed the graph.
 */
#include "animation/compiled/anim_node.h"

#include "animation/compiled/anim_ik_node.h"
#include "animation/compiled/anim_layer_nodes.h"
#include "animation/compiled/anim_source_node.h"
#include "animation/compiled/anim_state_machine.h"
#include "animation/compiled/anim_void_node.h"
#include "core/random/random_generator.h"

namespace zrn {
namespace anim_node {

// The smallest event: its kind, time and mode.
constexpr size_t kSmallestEvent = 3 * sizeof(uint32_t);

// A 32-bit id is widened with zero high bits, so later id comparisons work on 64 bits whatever the
// version.
bool ReadNodeId(AnimBlockReader& reader, uint32_t version, uint64_t& id) {
  if (version < 2) {
    uint32_t narrow = 0;
    if (!reader.ReadValue(narrow)) return false;
    id = narrow;
    return true;
  }
  return reader.ReadValue(id);
}

}  // namespace anim_node

uint32_t AnimNewInstanceSeed() {
  return static_cast<uint32_t>(RandomFloat() * 2147483648.0f);
}

std::unique_ptr<AnimNodeTemplate> AnimNodeTemplate::Create(uint32_t kind) {
  switch (kind) {
    case kAnimNodeSource:
      return std::make_unique<AnimSourceTemplate>();
    case kAnimNodeStateMachine:
      return std::make_unique<AnimStateMachineTemplate>();
    case kAnimNodeMixer:
      return std::make_unique<AnimMixerNodeTemplate>();
    case kAnimNodeLayerSystem:
      return std::make_unique<AnimLayerSystemTemplate>();
    case kAnimNodeVoid:
      return std::make_unique<AnimVoidNodeTemplate>();
    case kAnimNodeIK:
      return std::make_unique<AnimIKTemplate>();
    default:
      return nullptr;
  }
}

bool AnimNodeTemplate::Load(AnimBlockReader& reader, const AnimLoadContext& context) {
  if (!anim_node::ReadNodeId(reader, context.version, nodeId)) return false;
  events.clear();
  if (context.version < 3) return true;
  uint32_t count = 0;
  // Bounding the count by the bytes left comes before the reserve, so a corrupt count cannot ask
  // for a huge allocation. With 100 bytes left and 12 per event, at most 8 pass.
  if (!reader.ReadValue(count) || count > reader.Remaining() / anim_node::kSmallestEvent) return false;
  events.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t kind = 0;
    if (!reader.ReadValue(kind)) return false;
    std::unique_ptr<AnimEvent> event = AnimEvent::Create(kind);
    if (event == nullptr || !event->Load(reader, context)) return false;
    events.push_back(std::move(event));
  }
  return true;
}

void AnimNodeTemplate::FireEvents(AnimGraphContext& graph, float previousTime, float currentTime, float length,
                                  float previousTotal, float currentTotal, uint32_t seed) const {
  for (const std::unique_ptr<AnimEvent>& event : events)
    event->Check(previousTime, currentTime, length, previousTotal, currentTotal, seed, graph);
}

// The old child is dropped first, so an early failure leaves null. A failure inside the child's
// own load leaves a partly read child in place, so callers must go by the result.
bool AnimChildRef::Load(AnimBlockReader& reader, const AnimLoadContext& context) {
  child.reset();
  if (context.depth >= kAnimMaxTemplateDepth) return false;
  key = 0;
  if (!anim_node::ReadNodeId(reader, context.version, nodeId)) return false;
  if (context.version >= 34 && !reader.ReadValue(key)) return false;
  uint32_t kind = 0;
  if (!reader.ReadValue(kind)) return false;
  child = AnimNodeTemplate::Create(kind);
  if (child == nullptr) return false;
  // The context is copied so that the deeper level counts for this subtree alone; siblings still
  // load at the caller's depth.
  AnimLoadContext inner = context;
  inner.depth = context.depth + 1;
  return child->Load(reader, inner);
}

AnimNodeInstance::AnimNodeInstance(const AnimNodeTemplate& nodeTemplate, uint32_t seed)
    : template_(nodeTemplate), seed_(seed) {}

// Events get the window between the old and new time, so the old values are taken before the step
// is added. A step of 0.25 from 0.5 checks 0.5 to 0.75. The time is not wrapped at the length
// here.
void AnimNodeInstance::Update(AnimGraphContext& graph, float step) {
  previousTime_ = time_;
  time_ += step;
  const float previousTotal = totalTime_;
  totalTime_ += step;
  template_.FireEvents(graph, previousTime_, time_, length_, previousTotal, totalTime_, seed_);
}

void AnimNodeInstance::SaveStateById(AnimBlockWriter& writer) const {
  writer.WriteValue(time_);
  writer.WriteValue(length_);
  writer.WriteValue(totalTime_);
}

bool AnimNodeInstance::LoadStateById(AnimBlockReader& reader) {
  float time = 0.0f;
  float length = 0.0f;
  float total = 0.0f;
  // The values read so far stay, as a cut state leaves them.
  if (!reader.ReadValue(time)) return false;
  time_ = time;
  if (!reader.ReadValue(length)) return false;
  length_ = length;
  if (!reader.ReadValue(total)) return false;
  totalTime_ = total;
  return true;
}

// The weight follows the inner block, so a reader can pass over the state of a different template
// and still find it.
void AnimNodeOwnerInstance::SaveStateById(AnimBlockWriter& writer, bool withWeight) const {
  writer.BeginBlock();
  writer.WriteValue(reference != nullptr ? reference->nodeId : uint64_t{0});
  writer.BeginBlock();
  writer.WriteValue(instance != nullptr ? instance->Template().nodeId : uint64_t{0});
  if (instance != nullptr) instance->SaveStateById(writer);
  writer.EndBlock();
  if (withWeight) writer.WriteValue(weight);
  writer.EndBlock();
}

void AnimSaveChildrenById(AnimBlockWriter& writer, std::span<const AnimNodeOwnerInstance> children,
                          bool withWeights) {
  writer.WriteValue(static_cast<uint32_t>(children.size()));
  for (const AnimNodeOwnerInstance& child : children) child.SaveStateById(writer, withWeights);
}

bool AnimNodeOwnerInstance::LoadMatchedStateById(AnimBlockReader& reader, bool withWeight) {
  uint64_t templateId = 0;
  if (!reader.BeginBlock() || !reader.ReadValue(templateId)) return false;
  bool loaded = true;
  // A changed template skips the child's state but still takes the weight below, and counts as
  // loaded.
  if (instance != nullptr && templateId == instance->Template().nodeId) loaded = instance->LoadStateById(reader);
  if (!reader.EndBlock()) return false;
  if (withWeight && !reader.ReadValue(weight)) return false;
  return loaded;
}

bool AnimNodeOwnerInstance::LoadStateById(AnimBlockReader& reader, bool withWeight) {
  uint64_t id = 0;
  if (!reader.BeginBlock() || !reader.ReadValue(id)) return false;
  bool loaded = true;
  if (reference != nullptr && reference->nodeId == id && instance != nullptr)
    loaded = LoadMatchedStateById(reader, withWeight);
  // EndBlock is called before the flag is tested, so the block is closed even when the child's
  // state failed.
  return reader.EndBlock() && loaded;
}

bool AnimLoadChildrenById(AnimBlockReader& reader, std::span<AnimNodeOwnerInstance> children, bool withWeights) {
  uint32_t count = 0;
  if (!reader.ReadValue(count)) return false;
  // Each block takes at least its size.
  if (count > reader.Remaining() / sizeof(uint32_t)) return false;
  bool loaded = true;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t id = 0;
    if (!reader.BeginBlock() || !reader.ReadValue(id)) return false;
    // The search does not stop at a match: if several children share the id, the last one takes
    // the block.
    AnimNodeOwnerInstance* found = nullptr;
    for (AnimNodeOwnerInstance& child : children)
      if (child.reference != nullptr && child.reference->nodeId == id) found = &child;
    // The load stands left of the && so that one child's failure does not keep later children from
    // loading.
    if (found != nullptr && found->instance != nullptr) loaded = found->LoadMatchedStateById(reader, withWeights) && loaded;
    if (!reader.EndBlock()) return false;
  }
  return loaded;
}

}  // namespace zrn
