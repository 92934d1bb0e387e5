#pragma once
// The animation-physics tests' scene: the sample's player graph, its anim
// set instance and the figure mesh, served by a resource manager over the
// sample's engine pack, with the animation core the agents evaluate on.

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_start_up.h"
#include "animation/animation_system.h"
#include "animation/authored/anim_set.h"
#include "core/clock.h"
#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/animphys/anim_phys_agent_type.h"
#include "resources/animation_link.h"
#include "resources/meshes/mesh_object.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/support/source_tree.h"

namespace gamelib::anim_phys_test {

inline constexpr const char* kSamplePack = "data/sample/source/engine_pack";

class AnimPhysSampleScene {
 public:
  AnimPhysSampleScene() {
    bones_.LoadSkeletonsFromText("skeletons.anim.xml",
                                 vorn::test::ReadSourceFile(std::string(kSamplePack) + "/Anims/cfg/skeletons.anim.xml"));
    zrn::SetCurrentAnimationSystem(&bones_);
    zrn::InstallAnimationLink(&zrn::AnimationLayerLink());
    fileSystem_.AddPath((vorn::test::SourceTree() / kSamplePack).c_str(), 0, "engine", 10, 0);
    zrn::SetFileSystem(&fileSystem_);
    zrn::InstallAnimationResourceLoaders(&zrn::MakeANMResourceLoader, nullptr);
    zrn::InstallMeshResourceLoader(&zrn::MakeMeshResourceLoader);
    manager_ = std::make_unique<zrn::IResourceManager>();
    manager_->MakeCurrent();
    zrn::InstallAnimationResourceLoaders(nullptr, nullptr);
    zrn::InstallMeshResourceLoader(nullptr);
    core_ = std::make_unique<zrn::AnimCore>(nullptr, 0);
  }
  ~AnimPhysSampleScene() {
    // The manager goes first: it stops its loader thread, whose loads
    // intern their names in the current core. The core then keeps its
    // loaders off a manager that is gone.
    manager_.reset();
    core_.reset();
    zrn::SetFileSystem(nullptr);
    zrn::InstallAnimationLink(nullptr);
    zrn::SetCurrentAnimationSystem(nullptr);
  }
  AnimPhysSampleScene(const AnimPhysSampleScene&) = delete;
  AnimPhysSampleScene& operator=(const AnimPhysSampleScene&) = delete;

  // The player's type; its clips are waited for, so that the graph
  // evaluates them.
  bool LoadPlayerType(AnimPhysAgentType& type) {
    if (!type.Load("player.agr", "Player", "Anims/human/player.asi", "meshes/figure.xob")) return false;
    WaitForClips(type, {"action", "idle", "run", "turn", "walk"});
    return true;
  }

  // Until the named sources of the type's default instance have loaded
  // (a minute at most).
  void WaitForClips(const AnimPhysAgentType& type, std::initializer_list<const char*> sources) {
    zrn::IAnimSetInstance* const instance = type.DefaultInstance();
    if (instance == nullptr) return;
    for (const char* source : sources) {
      const zrn::Animation* const clip =
          instance->GetAnimation(instance->ResolveSource(instance->Template()->FindSource(source), {}));
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (clip != nullptr && (manager_->GetPendingLoadCount() != 0 || clip->PendingLoad() != nullptr) &&
             std::chrono::steady_clock::now() < deadline) {
        manager_->Update(::GetPerformanceTicks(), 15.0);
        std::this_thread::yield();
      }
    }
  }

  zrn::AnimCore& Core() { return *core_; }

 private:
  zrn::AnimationSystem bones_;
  zrn::IFileSystemPosix fileSystem_{false};
  std::unique_ptr<zrn::IResourceManager> manager_;
  std::unique_ptr<zrn::AnimCore> core_;
};

}  // namespace gamelib::anim_phys_test
