#pragma once
// The sample infected's animation graph from the engine pack, its clips
// served by name over the pack's infected skeleton, as a character type's
// graph: its instances run the idle, walk, run and death with their
// function events and root motion.

#include <string>
#include <string_view>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_pose_program.h"
#include "animation/compiled/anim_system.h"
#include "game/characters/man/character_anim_system.h"
#include "resources/counted_ref.h"
#include "tests/support/source_tree.h"

namespace light_ai_graph_scene {

inline constexpr const char* kInfectedPack = "data/sample/source/engine_pack/Anims/";

// Clips by their file name, whatever folder the graph names.
class InfectedClips final : public zrn::AnimClipSource {
 public:
  zrn::ResourceObject* Open(std::string_view name) const override {
    const size_t slash = name.find_last_of("/\\");
    const std::string file(slash == std::string_view::npos ? name : name.substr(slash + 1));
    for (const auto& [clipName, clip] : clips) {
      if (clipName != file) continue;
      clip->AddRef();
      return clip.Get();
    }
    return nullptr;
  }
  std::vector<std::pair<std::string, zrn::CountedRef<zrn::Animation>>> clips;
};

class InfectedGraph final : public CharacterAnimGraph {
 public:
  InfectedGraph() {
    loaded_ = bones_.LoadSkeletonsFromText(
        "skeletons.anim.xml", vorn::test::ReadSourceFile(std::string(kInfectedPack) + "cfg/skeletons.anim.xml"));
    zrn::SetCurrentAnimationSystem(&bones_);
    for (const char* file : {"idle.anm", "walk.anm", "run.anm", "death.anm"}) {
      const std::string bytes = vorn::test::ReadSourceFile(std::string(kInfectedPack) + "infected/" + file);
      auto clip = zrn::CountedRef<zrn::Animation>::Adopt(new zrn::Animation());
      loaded_ = clip->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &bones_, &core_) && loaded_;
      clips_.clips.emplace_back(file, clip);
    }
    const std::string graph = vorn::test::ReadSourceFile(std::string(kInfectedPack) + "infected/infected.ag");
    system_ = zrn::CountedRef<zrn::AnimSystem>::Adopt(new zrn::AnimSystem());
    loaded_ = system_->Load(reinterpret_cast<const uint8_t*>(graph.data()), graph.size(), &bones_, &clips_) && loaded_;
    if (const zrn::AnimSkeleton* const skeleton = bones_.FindSkeleton("Infected")) {
      for (const zrn::AnimSkeletonBone& bone : skeleton->Bones()) {
        boneList_.push_back(bone.globalIndex);
        parents_.push_back(parents_.empty() ? -1 : 0);
      }
    }
    reference_.resize(zrn::kAnimGlobalBoneCount);
  }
  ~InfectedGraph() override { zrn::SetCurrentAnimationSystem(nullptr); }

  bool Loaded() const { return loaded_ && system_->HasRoot(); }
  // The reference pose's bone (by its place in the skeleton) stands this
  // high over its parent.
  void RaiseBone(size_t bone, float height) {
    reference_[static_cast<size_t>(boneList_[bone])].position[1] = height;
  }
  size_t BoneCount() const { return boneList_.size(); }
  const zrn::AnimSystem* System() const override { return system_.Get(); }
  zrn::AnimPoseSkeleton PoseSkeleton() const override { return {boneList_, parents_, reference_}; }

 private:
  zrn::AnimCore core_{nullptr, 0};
  zrn::AnimationSystem bones_;
  InfectedClips clips_;
  zrn::CountedRef<zrn::AnimSystem> system_;
  std::vector<int32_t> boneList_;
  std::vector<int32_t> parents_;
  std::vector<zrn::AnimPoseEntry> reference_;
  bool loaded_ = false;
};

}  // namespace light_ai_graph_scene
