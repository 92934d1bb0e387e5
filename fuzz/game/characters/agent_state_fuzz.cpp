// Arbitrary bytes as the saved state of an animation-physics agent on the
// sample's player graph, as peers and saves carry it: the load is bounded
// by the bytes, refuses what does not fit and changes nothing when it
// fails; a loaded agent steps and saves again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_start_up.h"
#include "animation/animation_system.h"
#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/animphys/anim_phys_human_commands.h"
#include "resources/animation_link.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/base_world/entity.h"
#include "src/system/byte_buffer.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "src/system/streams.h"

namespace agent_state_fuzz {
namespace {

// Aborts in every build, where an assert would vanish under NDEBUG.
void Require(bool holds) {
  if (!holds) std::abort();
}

std::string PackFolder() { return std::string(VORN_SAMPLE_MODEL_DIR) + "/../source/engine_pack"; }

// A file that cannot be opened yields an empty string here, not an error.
std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Starts at the identity transform and keeps whatever world matrix it was last given, so a new one
// puts its agent at the origin.
class StandingEntity final : public zrn::Entity {
 public:
  Matrix4 GetTransform() const override { return world_; }
  void SetWorldTransform(const Matrix4& world) override { world_ = world; }

 private:
  Matrix4 world_ = kIdentityMatrix4;
};

struct Scene {
  Scene() {
    bones.LoadSkeletonsFromText("skeletons.anim.xml", ReadWhole(PackFolder() + "/Anims/cfg/skeletons.anim.xml"));
    zrn::SetCurrentAnimationSystem(&bones);
    zrn::InstallAnimationLink(&zrn::AnimationLayerLink());
    fileSystem.AddPath(PackFolder().c_str(), 0, "engine", 10, 0);
    zrn::SetFileSystem(&fileSystem);
    zrn::InstallAnimationResourceLoaders(&zrn::MakeANMResourceLoader, nullptr);
    zrn::InstallMeshResourceLoader(&zrn::MakeMeshResourceLoader);
    manager = std::make_unique<zrn::IResourceManager>();
    manager->MakeCurrent();
    core = std::make_unique<zrn::AnimCore>(nullptr, 0);
    // Loading the type comes last, once the skeletons, file system, loaders and current manager
    // are in place; a failed load aborts before any input runs.
    Require(type.Load("player.agr", "Player", "Anims/human/player.asi", "meshes/figure.xob"));
  }
  // Members are destroyed in reverse order, so the type goes first and the skeletons it was loaded
  // with go last.
  zrn::AnimationSystem bones;
  zrn::IFileSystemPosix fileSystem{false};
  std::unique_ptr<zrn::IResourceManager> manager;
  std::unique_ptr<zrn::AnimCore> core;
  gamelib::AnimPhysAgentType type;
};

void QuietLog(uint32_t, uint32_t, const char*) {}

// Built on the first call and shared by all later inputs, so only the agent and its owner start
// afresh each time.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

struct NoCommands final : gamelib::AnimPhysAgent::SLoadStateCommandCreator {};

}  // namespace
}  // namespace agent_state_fuzz

extern "C" int VORN_FUZZ_ENTRY(agent_state_fuzz, Initialize)(int*, char***) {
  zrn::SetEngineLogSink(&agent_state_fuzz::QuietLog);
  agent_state_fuzz::TheScene();
  return 0;
}

extern "C" int VORN_FUZZ_ENTRY(agent_state_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace agent_state_fuzz;
  // Set again here, so that this entry also works when Initialize was not run before it.
  zrn::SetEngineLogSink(&QuietLog);
  Scene& scene = TheScene();
  // Declared before the agent, which takes its address, so the owner outlives it.
  StandingEntity owner;
  gamelib::AnimPhysAgent agent(scene.type, &owner);
  gamelib::AnimPhysCommandHumanMove move(&agent);
  agent.SetMainCommand(&move);
  // A copy taken before the load; a reference would compare the graph's values with themselves.
  const std::vector<int32_t> valuesBefore = agent.GraphControl()->Values();
  zrn::CBufferInputStream in(data, size);
  // Overrides nothing, so commands named in the bytes get only the base class's answer.
  NoCommands creator;
  const bool loaded = agent.LoadState(in, creator);
  // A refused load must leave no partial state: graph values as copied, position still exactly
  // zero, no flags on the move and the same main command.
  if (!loaded) {
    Require(agent.GraphControl()->Values() == valuesBefore);
    Require(agent.Position().x == 0.0f && agent.Position().y == 0.0f && agent.Position().z == 0.0f);
    Require(move.Flags() == 0);
    Require(agent.MainCommand() == &move);
    return 0;
  }
  // Checked before stepping, so a non-finite number here is blamed on the load and not on
  // Simulate.
  Require(std::isfinite(agent.Position().x) && std::isfinite(agent.Orientation().w));
  agent.Simulate(1.0f / 30.0f, true, nullptr);
  zrn::ByteBuffer bytes;
  zrn::CMemoryOutputStream out(&bytes);
  // The saved bytes are not compared with the input; the check is that saving a loaded and stepped
  // agent runs through.
  agent.SaveState(out, gamelib::kAnimPhysStateGraph | gamelib::kAnimPhysStatePlacement |
                           gamelib::kAnimPhysStateMainCommand | gamelib::kAnimPhysStateCommandList);
  return 0;
}
