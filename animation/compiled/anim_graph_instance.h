#pragma once
// The runtime state of one character's compiled animation system: the
// values of every variable and expression, the root node instance with its
// tree, the functions the game registered and the evaluation stamp. Every
// step the game writes variables (commands as a Bool true), calls Update,
// writes the pose commands and takes the root motion.

#include <cstdint>
#include <memory>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_graph_context.h"
#include "animation/compiled/anim_node.h"
#include "animation/compiled/anim_system.h"

namespace zrn {

class AnimGraphInstance final : public AnimGraphContext {
 public:
  // The system must outlive the instance.
  explicit AnimGraphInstance(const AnimSystem& system);
  ~AnimGraphInstance() override;
  AnimGraphInstance(const AnimGraphInstance&) = delete;
  AnimGraphInstance& operator=(const AnimGraphInstance&) = delete;

  // Raises the stamp, ages the commands (one set lives for one update) and
  // updates the root.
  void Update(float step);
  // Below the variable count and not pinned: stores the value with age 2.
  // Every call raises the stamp.
  void SetBool(int32_t index, bool value);
  void SetInt(int32_t index, int32_t value);
  void SetFloat(int32_t index, float value);
  // The root's commands; without a root one command of kind 7.
  void WritePoseCommands(AnimBlockWriter& writer) const;
  // The root's motion of the last update; identity without a root.
  void GetRootMotion(float (&rotation)[4], float (&translation)[3]) const;

  // The compact state: the variables' raw values, a byte, then the root's.
  void SaveState(AnimBlockWriter& writer) const;
  bool LoadState(AnimBlockReader& reader);
  // The state across a reload: each value in a block by id and type.
  void SaveStateById(AnimBlockWriter& writer);
  bool LoadStateById(AnimBlockReader& reader);
  // A new root instance and every value at rest; the stamp stays.
  void Reset();

  int32_t FindValueByDef(const AnimGraphValueDef& definition) const;
  // The instance whose child reference has the key: the root, or one its
  // tree finds; null without a root.
  AnimNodeInstance* FindInstance(int32_t key);
  void ClearPins();
  bool RegisterFunction(uint32_t key, AnimFunctionHandler* handler) { return functions_.Register(key, handler); }

  const AnimSystem& System() const { return system_; }
  void* Owner() const { return owner_; }
  void SetOwner(void* owner) { owner_ = owner; }

  // What nodes and expressions see.
  AnimGraphVars& Values() override { return *values_; }
  int64_t Stamp() const override { return stamp_; }
  bool FindNodeTimes(int32_t key, float& previousTime, float& time, float& length) override;
  size_t VariableCount() const override { return system_.VariableCount(); }
  void RaiseStamp() override { ++stamp_; }
  AnimFunctionTable& Functions() override { return functions_; }

 private:
  void MakeRoot();
  AnimGraphValue* Settable(int32_t index);

  const AnimSystem& system_;
  AnimNodeOwnerInstance root_;
  AnimFunctionTable functions_;
  std::unique_ptr<AnimGraphVars> values_;
  uint32_t stamp_ = 0;
  void* owner_ = nullptr;
};

}  // namespace zrn
