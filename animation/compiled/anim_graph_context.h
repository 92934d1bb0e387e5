#pragma once
// What node templates, node instances and events of a compiled animation
// system see of the system they were loaded from and of the graph instance
// that runs them: the value definitions, the values table with its stamp,
// and the functions the game registered.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "animation/compiled/anim_expr_eval.h"
#include "animation/compiled/anim_graph_values.h"

namespace zrn {

class AnimGraphContext;
class ResourceObject;
struct AnimIKChain;

// A game function that animation events call with their argument slots.
class AnimFunctionHandler {
 public:
  virtual ~AnimFunctionHandler() = default;
  virtual void Call(AnimGraphContext& graph, std::span<const int32_t> arguments) = 0;
};

// The key of a function: CalcNameHash of its name plus, for each argument
// i, its value type times 4^i. The compiled file and the game's
// registration both use it, so overloads by argument types differ.
uint32_t AnimFunctionKey(std::string_view name, std::span<const AnimValueType> argumentTypes);
uint32_t AnimFunctionKey(uint32_t nameHash, std::span<const AnimValueType> argumentTypes);

// Handlers sorted by key; not owned.
class AnimFunctionTable {
 public:
  // A key present already leaves the table unchanged (false).
  bool Register(uint32_t key, AnimFunctionHandler* handler);
  AnimFunctionHandler* Find(uint32_t key) const;
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    uint32_t key;
    AnimFunctionHandler* handler;
  };
  std::vector<Entry> entries_;
};

// Where source nodes get their clips: the resource of a name with one new
// reference, or null.
class AnimClipSource {
 public:
  virtual ~AnimClipSource() = default;
  virtual ResourceObject* Open(std::string_view name) const = 0;
};

// What a template is loaded against: the value definitions (variables
// first), the file version, the graph's bone table (global bone index per
// bone number), its IK chains, where clips come from, the system's own
// resource name and the global index of "EntityPosition".
struct AnimLoadContext {
  std::span<const AnimGraphValueDef> definitions;
  size_t variableCount = 0;
  uint32_t version = 0;
  // Child references above the template being read.
  int32_t depth = 0;
  std::span<const int32_t> boneIds = {};
  const std::vector<AnimIKChain>* ikChains = nullptr;
  const AnimClipSource* clips = nullptr;
  std::string_view systemName = {};
  int32_t entityPositionBone = -1;
  // Layers not flagged for the server pass their input through.
  bool dedicatedServer = true;
};
inline constexpr int32_t kAnimMaxTemplateDepth = 64;

class AnimGraphContext : public AnimExprScope {
 public:
  virtual size_t VariableCount() const = 0;
  // Every write of a variable raises the stamp.
  virtual void RaiseStamp() = 0;
  virtual AnimFunctionTable& Functions() = 0;
};

}  // namespace zrn
