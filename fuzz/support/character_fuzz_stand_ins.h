#pragma once
// What the character fuzz targets share: moves whose animations are the
// identity (no file is read), characters without capsule models, one
// skeleton for every skeleton name, and a character type bound to the
// sample's moves classes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "game/characters/man/man_type.h"
#include "game/characters/moves/collision_capsule_bank.h"
#include "game/characters/moves/moves_type_man.h"
#include "modelanim/moves/move_animations.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "modelanim/skeleton_link.h"

namespace character_fuzz {

inline void RequireStandIn(bool holds) {
  if (!holds) __builtin_trap();
}

class IdentityMoveAnimations final : public MoveAnimations {
 public:
  Ref<AnimationRT> New(const RString& name, const Ref<Skeleton>& skeleton, bool reversed, bool) override {
    Ref<AnimationRT> animation = new AnimationRT(skeleton, name, reversed);
    QIStrStream empty;
    animation->LoadOrFallBack(empty);
    return animation;
  }
  bool PreloadFile(int32_t, const RString&, bool) override { return true; }
};

class NoCapsuleModels final : public CapsuleModelSource {
 public:
  std::unique_ptr<AnimatedModelView> Load(const RString&) override { return nullptr; }
  bool IsReady(const RString&) override { return true; }
};

// Bone and parent pairs of a skeleton "human" of three bones.
inline constexpr const char* kSmallHumanBones = R"("pelvis", "", "spine", "pelvis", "head", "spine")";

// Every skeleton name gives one skeleton "human" of the bone and parent
// pairs given.
class OneSkeletonBank final : public SkeletonBankLink {
 public:
  explicit OneSkeletonBank(const std::string& bonePairs) {
    const std::string text =
        "class CfgSkeletons { class human { skeletonBones[] = {" + bonePairs + "}; isDiscrete = 0; }; };";
    RequireStandIn(
        entity_types_fuzz::ParseInput(config_, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    skeleton_ = new Skeleton(InternedString("human"),
                             new SkeletonSource(config_.FindEntry("CfgSkeletons").GetPointer(), RString("human")));
  }
  Ref<Skeleton> New(const char*) override { return skeleton_; }

 private:
  ParamFile config_{"skeletons.cfg"};
  Ref<Skeleton> skeleton_;
};

// The three stand-ins, installed while they live (for the whole fuzz run).
struct CharacterStandIns {
  explicit CharacterStandIns(const std::string& bonePairs = kSmallHumanBones) : skeletons(bonePairs) {
    InstallSkeletonBank(&skeletons);
    InstallCapsuleModels(&capsules);
    TheMovesTypeManBank().SetAnimations(&animations);
    TheMovesTypeGestureManBank().SetAnimations(&animations);
  }
  CharacterStandIns(const CharacterStandIns&) = delete;
  CharacterStandIns& operator=(const CharacterStandIns&) = delete;

  OneSkeletonBank skeletons;
  NoCapsuleModels capsules;
  IdentityMoveAnimations animations;
};

// Parses the sample's moves classes, cut from its model configuration at
// `modelConfigPath` (whose other classes derive from bases of other files),
// into the global configuration, then the class `className` of
// "CfgFuzzMen" in `menText` into `men`, and answers that class's character
// type bound to "CfgMovesHumanSample". The type stays bound for the whole
// run, so that no character's creation binds it afresh: it has no model to
// bind the moves from.
inline Ref<ManType> BindSampleMovesType(const char* modelConfigPath, ParamFile& men, const std::string& menText,
                                        const char* className) {
  std::ifstream file(modelConfigPath, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t from = text.find("class CfgMovesHumanSample");
  const size_t to = text.find("class CfgTalkTopics");
  RequireStandIn(from != std::string::npos && to != std::string::npos && from < to);
  // Its comment lines are left out: the plain parser reads no comments.
  std::string moves;
  const std::string cut = text.substr(from, to - from);
  for (size_t at = 0; at < cut.size();) {
    const size_t end = std::min(cut.find('\n', at), cut.size());
    const std::string line = cut.substr(at, end - at);
    if (line.find("//") == std::string::npos) moves += line + "\n";
    at = end + 1;
  }
  RequireStandIn(
      entity_types_fuzz::ParseInput(GlobalConfig(), reinterpret_cast<const uint8_t*>(moves.data()), moves.size()));
  RequireStandIn(
      entity_types_fuzz::ParseInput(men, reinterpret_cast<const uint8_t*>(menText.data()), menText.size()));
  Ref<ManType> type(new ManType(men.FindEntry("CfgFuzzMen")->FindEntry(className)));
  type->AddShapeUse();
  type->moveType = TheMovesTypeManBank().Get("CfgMovesHumanSample");
  RequireStandIn(type->moveType && type->moveType->MoveCount() > 0);
  type->gestureType = type->moveType->Gestures();
  return type;
}

}  // namespace character_fuzz
