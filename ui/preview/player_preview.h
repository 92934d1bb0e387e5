#pragma once
// The player preview's character: a new character of the source's type
// that shares the source's model, a link to the source through the
// source's own link tracker, the model's pose and the nine face bones the
// preview animates, all set up from the inventory display's "Soldier"
// configuration. What the preview draws belongs to the widget.
//
// Invariants: with no character set, the model, the pose and the bones are
// empty and a move changes nothing; the pose holds one use of the model's
// skeleton while it has one.

#include <array>
#include <cstdint>

#include "bindings/scripting/small_class_natives.h"
#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "models/lod_shape.h"
#include "network/messages/soft_link_tracker.h"

class EntityAI;

// The face bones in the configuration's order.
enum class PreviewBone : int32_t {
  Head,
  LeftEye,
  RightEye,
  LeftEyelidUp,
  RightEyelidUp,
  LeftEyelidDown,
  RightEyelidDown,
  LeftPupil,
  RightPupil,
  Count
};

class PlayerPreview : public game::PlayerPreviewObject {
 public:
  PlayerPreview() = default;
  PlayerPreview(const PlayerPreview&) = delete;
  PlayerPreview& operator=(const PlayerPreview&) = delete;
  ~PlayerPreview() override;

  void SetPlayer(EntityAI* source) override;
  void SwitchMove(const char* move) override;

  EntityAI* Character() const;
  // The source while it lives; null once it is gone.
  NetworkObject* Source() const;
  LODShape* Model() const { return model_.Get(); }
  float AnimationSpeed() const { return animationSpeed_; }
  float AnimationTime() const { return animationTime_; }
  // The bone's index in the model's skeleton; -1 without one.
  int32_t Bone(PreviewBone bone) const { return bones_[static_cast<size_t>(bone)]; }
  const AutoArray<Matrix4>& Pose() const { return pose_; }

 private:
  void ReleaseModel();
  void BindPose();

  Ref<EntityAI> character_;
  Ref<TrackSoftLinks> source_;
  Ref<LODShape> model_;
  bool holdsSkeleton_ = false;
  AutoArray<Matrix4> pose_;
  float animationSpeed_ = 0.0f;
  float animationTime_ = 0.0f;
  std::array<int32_t, static_cast<size_t>(PreviewBone::Count)> bones_ = {-1, -1, -1, -1, -1,
                                                                         -1, -1, -1, -1};
};
