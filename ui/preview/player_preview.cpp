/*
 * Builds a second character of a source's type and takes the source's model, with a pose and
 * face-bone indices of its own. SetPlayer does the whole set-up, and its order matters: the old
 * model's skeleton use is given back before the new model is stored, and the bones are looked up
 * after the pose is bound. holdsSkeleton_ records whether there is a use to give back.
 */
#include "ui/preview/player_preview.h"

#include "config/global_config.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "config/readers/float_readers.h"
#include "entities/entity_ai.h"
#include "game/characters/man/man.h"

namespace {

constexpr const char* kBoneKeys[] = {"boneHead",        "boneLEye",      "boneREye",
                                     "boneLEyelidUp",   "boneREyelidUp", "boneLEyelidDown",
                                     "boneREyelidDown", "boneLPupil",    "boneRPupil"};
// Keys and enum share their index, so key 3, "boneLEyelidUp", fills PreviewBone::LeftEyelidUp.
// This catches a differing count but not a differing order.
static_assert(std::size(kBoneKeys) == static_cast<size_t>(PreviewBone::Count));

ParamEntryPtr SoldierClass() {
  return GlobalConfig().GetEntry("RscDisplayInventory").GetEntry("Objects").GetEntry("Soldier");
}

RString TextOf(const ParamEntryPtr& owner, const char* key) {
  if (!owner) return RString();
  const ParamEntryPtr entry = owner.GetEntry(key);
  return entry && entry->IsTextValue() ? entry->GetValueText() : RString();
}

}  // namespace

PlayerPreview::~PlayerPreview() {
  ReleaseModel();
}

EntityAI* PlayerPreview::Character() const {
  return character_.Get();
}

NetworkObject* PlayerPreview::Source() const {
  return source_ != nullptr ? source_->Target() : nullptr;
}

void PlayerPreview::SetPlayer(EntityAI* source) {
  // A null source leaves the previous preview as it was.
  if (source == nullptr) return;
  const ParamEntryPtr soldier = SoldierClass();
  // A character of the source's type; a type that makes no AI entity gives
  // the preview none.
  Ref<EntityAI> made;
  if (EntityType* const type = source->GetEntityType()) {
    Object* const object = type->CreateEntity(false);
    // Holds the new object through the kind test; one that is no AI entity loses this reference at
    // the end of the block.
    const Ref<Object> held(object);
    if (object != nullptr && object->IsKindOf(NetworkObjectKind::EntityAI))
      made = Ref<EntityAI>(static_cast<EntityAI*>(object));
  }
  character_ = made;
  // The source's own tracker, made and kept by the source on first need.
  source_ = source->GetTracker();
  // Must run while model_ is still the old model, whose skeleton use it returns.
  ReleaseModel();
  model_ = Ref<LODShape>(source->GetShape());
  animationSpeed_ = soldier ? FloatOr(soldier, "animSpeed", 0.0f) : 0.0f;
  animationTime_ = 0.0f;
  BindPose();
  for (size_t i = 0; i < bones_.size(); ++i) {
    const RString name = TextOf(soldier, kBoneKeys[i]);
    // -1 marks a bone without a skeleton or without a configured name.
    bones_[i] = holdsSkeleton_ && !name.IsEmpty() ? model_->FindSkeletonBone(name) : -1;
  }
}

void PlayerPreview::SwitchMove(const char* move) {
  if (character_ == nullptr || move == nullptr) return;
  if (character_->IsKindOf(NetworkObjectKind::Man))
    static_cast<Man*>(character_.Get())->SwitchMoveByName(RString(move));
}

void PlayerPreview::ReleaseModel() {
  if (holdsSkeleton_ && model_ != nullptr) model_->ReleaseSkeletonRef();
  // Clearing the flag keeps a second call, such as the destructor's, from releasing the same use
  // twice.
  holdsSkeleton_ = false;
  pose_.Clear();
}

void PlayerPreview::BindPose() {
  if (model_ == nullptr) return;
  holdsSkeleton_ = model_->AddRefSkeleton() != nullptr;
  if (holdsSkeleton_) model_->InitBoneTransforms(0, pose_);
}
