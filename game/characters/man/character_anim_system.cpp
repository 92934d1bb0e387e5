#include "game/characters/man/character_anim_system.h"

#include <atomic>

#include "animation/compiled/anim_pose_program.h"
#include "core/diagnostics.h"

namespace character_anim_system {
namespace {

class AbsentAnimResources final : public CharacterAnimResources {
 public:
  Ref<CharacterMeshObject> FindMeshObject(const RString& name) override {
    ReportOnce();
    return Ref<CharacterMeshObject>();
  }
  Ref<CharacterAnimGraph> FindAnimGraph(const RString& name, const CharacterMeshObject* posed) override {
    ReportOnce();
    return Ref<CharacterAnimGraph>();
  }

 private:
  void ReportOnce() {
    // The exchange returns the old value, so one caller logs even when several threads ask at
    // once.
    if (!reported_.exchange(true)) {
      LstF("Character AnimSystem: no mesh objects or animation graphs are present; such types load without them");
    }
  }
  std::atomic<bool> reported_{false};
};

AbsentAnimResources& StandIn() {
  static AbsentAnimResources resources;
  return resources;
}

std::atomic<CharacterAnimResources*> gInstalled{nullptr};

}  // namespace
}  // namespace character_anim_system

CharacterAnimResources& TheCharacterAnimResources() {
  CharacterAnimResources* const installed = character_anim_system::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : character_anim_system::StandIn();
}

CharacterAnimResources* InstallCharacterAnimResources(CharacterAnimResources* resources) {
  return character_anim_system::gInstalled.exchange(resources, std::memory_order_acq_rel);
}

// Defined here because the header only declares AnimPoseSkeleton, and returning it by value needs
// the full type.
zrn::AnimPoseSkeleton CharacterAnimGraph::PoseSkeleton() const { return {}; }
