#pragma once
// The animations of one model: its animation types in order and, for every
// loaded level, each skeleton bone's list of the animations that move it.
// A holder made from the model's "Animations" class binds each level as it
// loads; one read from a binarized model keeps the bindings it read.

#include <cstddef>
#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "modelanim/parts/animation_type.h"
#include "modelanim/parts/lod_shape_load_handler.h"

class AnimatedModelView;
class ParamEntry;
class SerializeBinStream;

class AnimationHolder : public LODShapeLoadHandler {
 public:
  // The cap on the animations of one model and on any count of its record.
  static constexpr int32_t kMaxAnimations = 65535;
  // Base classes of an animations class followed at most this deep.
  static constexpr int32_t kMaxBaseDepth = 64;

  AnimationHolder() = default;
  AnimationHolder(const AnimationHolder&) = delete;
  AnimationHolder& operator=(const AnimationHolder&) = delete;
  ~AnimationHolder() override = default;

  // Reads the animations class: the base classes' entries that no derived
  // class overrides first (the root base first), then the class's own. The
  // model's levels are bound through shape as they load.
  void Load(AnimatedModelView& shape, const ParamEntry& animations);

  // The model's load notices; the levels are bound through the view given
  // to Load (a holder read from a binarized model is never registered).
  void LevelLoaded(LODShape* model, int32_t level) override;
  void LevelUnloaded(LODShape* model, int32_t level) override;
  // Binds a level: every animation's InitLevel, then, with a skeleton, each
  // bone's list of the animations bound to it, in holder order.
  void BindLevel(AnimatedModelView& shape, int32_t level);
  void UnbindLevel(AnimatedModelView& shape, int32_t level);

  // The first animation of that name, case ignored; -1 when absent.
  int32_t FindAnimation(const char* name) const;
  // Removes the animation and lowers every index above it in every bone
  // list; the index itself must be in no list.
  void RemoveAnimation(int32_t index);

  // The holder's record, both ways; false (the stream failed) for a record
  // that does not fit the data left or names an unknown type.
  bool SerializeBin(SerializeBinStream& stream);
  // Every animation's record of one level, in animation order.
  bool SerializeBinLevel(SerializeBinStream& stream, int32_t level, int32_t version);
  size_t GetMemoryUsed() const;
  // Turns every animation by half a turn about the vertical axis.
  void Reverse(const AnimatedModelView& shape);

  // The animations of the level that move the skeleton bone; null when the
  // level has no list for it.
  const AutoArray<int32_t>* BoneAnimations(int32_t level, int32_t bone) const;

  AutoArray<Ref<AnimationType>> animations;
  // Per level, per skeleton bone, ascending animation indices; an empty
  // entry for a level not loaded or a model without animations.
  AutoArray<AutoArray<AutoArray<int32_t>>> levelTables;

 private:
  void LoadClass(const ParamEntry& derived, const ParamEntry& cls, int32_t depth);

  AnimatedModelView* shape_ = nullptr;
};
