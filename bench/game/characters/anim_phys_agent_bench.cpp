// The animation-physics agent's step for 1,000 characters on the sample's
// player graph, each with its controller on flat ground, beside the same
// evaluator calls and controller moves made directly; and the binder's
// recompute and model matrices for a 60-bone mesh beside a plain loop of
// the same products.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/authored/anim_evaluator.h"
#include "animation/authored/anim_graph_controls.h"
#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/animphys/anim_phys_human_commands.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/src/physics/support/character_scene.h"
#include "tests/support/temp_dir.h"
#include "tools/mesh_builder/mesh_builder.h"

namespace anim_phys_agent_bench {
namespace {

// Two comparisons are timed here. The first steps a shared crowd of agents through their own
// Simulate, then does the evaluation, pose write and controller move by hand on those same agents,
// so the difference is what the agent adds. The second poses a generated mesh through the binder,
// then repeats the matrix products in a bare loop over the same mesh. The crowd and the mesh are
// each built once, on first use, and stay alive between benchmarks; the crowd moves as it is
// timed, so Reset has to come before each timed loop.
constexpr int kCharacters = 1000;
constexpr float kStep = 1.0f / 30.0f;

struct AgentCrowd {
  AgentCrowd() {
    scene.LoadPlayerType(type);
    physics.Ground();
    for (int i = 0; i < kCharacters; ++i) {
      // Rows of 40, two units apart, 25 rows in all: character 41 is in column 1 of row 1, at x =
      // 2 - 40 = -38 and z = 2 - 25 = -23.
      starts.push_back(zrn::test::Placed(static_cast<float>(i % 40) * 2.0f - 40.0f, 0.0f,
                                         static_cast<float>(i / 40) * 2.0f - 25.0f));
      zrn::test::PlacedEntity& owner = physics.NewEntity(starts.back());
      auto agent = std::make_unique<gamelib::AnimPhysAgent>(type, &owner);
      agent->BindMesh(*type.GetMeshObject());
      agent->CreatePhysics(*physics.world, nullptr,
                           {Vector3(-0.3f, 0.4f, -0.3f), Vector3(0.3f, 1.8f, 0.3f)}, 80.0f, 16, false);
      auto move = std::make_unique<gamelib::AnimPhysCommandHumanMove>(agent.get());
      // The agent gets a bare pointer, while the command is owned by the moves list. Moving the
      // unique_ptr into that list leaves the command at the same address.
      agent->SetMainCommand(move.get());
      move->SetSpeedAndDirection(2.0f, 0.0f);
      agents.push_back(std::move(agent));
      moves.push_back(std::move(move));
    }
  }
  // Every character back where it started, so that each benchmark walks
  // the same stretch of the ground (a crowd walked off its edge would move
  // cheaper).
  void Reset() {
    // The agent and its owner are both written, because the direct benchmark moves the owner
    // without going through the agent.
    for (size_t i = 0; i < agents.size(); ++i) {
      agents[i]->SetTransform(starts[i]);
      agents[i]->Owner()->SetTransform(starts[i]);
    }
  }
  // The scene, the type and the physics world come before the agents built on them, so they are
  // constructed first and destroyed after them.
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType type;
  zrn::test::CharacterScene physics;
  std::vector<Matrix4> starts;
  std::vector<std::unique_ptr<gamelib::AnimPhysAgent>> agents;
  std::vector<std::unique_ptr<gamelib::AnimPhysCommandHumanMove>> moves;
};

// Built on the first call, which both benchmarks make before their timed loops, so the cost of
// building 1,000 agents is in neither figure.
AgentCrowd& Crowd() {
  static AgentCrowd crowd;
  return crowd;
}

void BM_AgentSimulate(benchmark::State& state) {
  AgentCrowd& crowd = Crowd();
  crowd.Reset();
  for (auto _ : state) {
    for (auto& agent : crowd.agents) agent->Simulate(kStep, true, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_AgentSimulate)->Unit(benchmark::kMillisecond);

// The same evaluator passes, pose writes and controller moves, made
// directly on each agent's parts.
void BM_EvaluatorAndMoveDirect(benchmark::State& state) {
  AgentCrowd& crowd = Crowd();
  crowd.Reset();
  zrn::AnimCore& core = crowd.scene.Core();
  float time = 0.0f;
  for (auto _ : state) {
    for (auto& agent : crowd.agents) {
      // Borrowed and given back for each agent, so the cost of acquiring an evaluator is part of
      // this figure.
      zrn::AnimEvaluator* const evaluator = core.AcquireEvaluator();
      zrn::AnimEvalInfo info;
      zrn::AnimPose* const pose = evaluator->Evaluate(time, kStep, agent->AnimationInstance(), agent->GraphControl(),
                                                      crowd.type.StartNode(), &info, nullptr);
      Vector3 step;
      // Evaluate may give no pose, and then there is nothing to write or release. Otherwise the
      // root translation is copied out before the pose goes back, and the pose goes back to its
      // evaluator before the evaluator goes back to the core.
      if (pose != nullptr) {
        zrn::WritePoseInto(*agent->Binder(), pose);
        if (pose->HasRootTranslation()) step = pose->rootTranslation;
        evaluator->ReleasePose(pose);
      }
      core.ReleaseEvaluator(evaluator);
      agent->GraphControl()->ClearCommands();
      Matrix4 transform = agent->Controller()->GetTransform();
      // The root step is in the character's own axes, so the orientation turns it into world axes
      // before it is added.
      transform.position += transform.orientation * step;
      agent->Controller()->Move(transform);
      // The owner gets the transform that was asked for, not one read back after the move; the
      // next round starts again from the controller's own transform.
      agent->Owner()->SetTransform(transform);
    }
    // Advanced once per round, not per agent, so the whole crowd is evaluated at the same time: 0,
    // then 1/30, then 2/30.
    time += kStep;
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_EvaluatorAndMoveDirect)->Unit(benchmark::kMillisecond);

// A model skeleton naming every mesh bone, one slot each.
class MeshNamedModel final : public gamelib::AnimPhysModelSkeleton {
 public:
  // Bone i gets slot i, so a matrix array with one entry per mesh bone is large enough for this
  // model.
  explicit MeshNamedModel(const zrn::Skeleton& mesh) {
    for (uint32_t i = 0; i < mesh.BoneCount(); ++i) {
      names_.push_back(mesh.Bone(i).name);
      slots_.push_back(static_cast<int32_t>(i));
    }
  }
  int32_t BoneCount() const override { return static_cast<int32_t>(names_.size()); }
  const char* BoneName(int32_t bone) const override { return names_[static_cast<size_t>(bone)].c_str(); }
  // The span points at one element of slots_, so it is valid only while this model lives. The
  // index is not checked and must be from 0 to BoneCount() - 1.
  std::span<const int32_t> MatrixSlots(int32_t bone) const override {
    return {&slots_[static_cast<size_t>(bone)], 1};
  }

 private:
  std::vector<std::string> names_;
  std::vector<int32_t> slots_;
};

constexpr int kWideBones = 60;

// A mesh of 60 bones, a binary tree of them each 10 cm from its parent,
// written by the mesh builder and read back through the resource manager
// over an animation system that knows their names.
class WideMesh {
 public:
  // The order matters: the mesh file and the bone names are made first, then the animation system,
  // file system and loader are installed, and only then does the manager read the mesh through
  // them.
  WideMesh() {
    std::string xml = "<?xml version=\"1.0\"?><skeletons><skeleton name=\"Wide\">";
    mesh_builder::MeshDescription mesh;
    mesh.box = {-1, 0, -1, 1, 2, 1};
    mesh.lodReferenceSize = 2;
    mesh.materials = {"meshes/wide_skin"};
    for (int i = 0; i < kWideBones; ++i) {
      mesh_builder::BoneDescription bone;
      bone.name = "bone" + std::to_string(i);
      // The same name goes into the skeleton text and the mesh, which is how the animation system
      // comes to know the mesh's bones.
      xml += "<bone name=\"" + bone.name + "\"/>";
      // Even bones go to +x and odd ones to -x, each also 0.1 up, so siblings part to either side
      // of their parent.
      bone.position = {i % 2 == 0 ? 0.1f : -0.1f, 0.1f, 0.0f};
      mesh.bones.push_back(bone);
    }
    // Children of bone p: 2p + 1, then 2p + 2 as its sibling.
    for (int p = 0; p < kWideBones; ++p) {
      // Bone 0 gets child 1, and bone 1 gets sibling 2. Bone 29 gets child 59, but 60 is out of
      // range, so 59 has no sibling; from bone 30 on there are no children. A parent's index is
      // always below its children's.
      const int first = 2 * p + 1;
      if (first < kWideBones) mesh.bones[static_cast<size_t>(p)].child = static_cast<uint16_t>(first);
      if (first + 1 < kWideBones) mesh.bones[static_cast<size_t>(first)].next = static_cast<uint16_t>(first + 1);
    }
    xml += "</skeleton></skeletons>";
    mesh_builder::LevelDescription level;
    level.parts.push_back(mesh_builder::BoxPart(0.3f, 0.9f, 0.2f, 0));
    mesh.levels = {level};
    temp_.Write("wide.xob", mesh_builder::WriteXob(mesh));

    bones_.LoadSkeletonsFromText("wide.anim.xml", xml);
    // The global keeps a pointer to a member of this object, as does the file system one below, so
    // the object must outlive their use.
    zrn::SetCurrentAnimationSystem(&bones_);
    zrn::InstallAnimationLink(&zrn::AnimationLayerLink());
    fileSystem_.AddPath(temp_.Path().c_str(), 0, "wide", 10, 0);
    zrn::SetFileSystem(&fileSystem_);
    zrn::InstallMeshResourceLoader(&zrn::MakeMeshResourceLoader);
    manager_ = std::make_unique<zrn::IResourceManager>();
    manager_->MakeCurrent();
    mesh_ = zrn::CountedRef<zrn::MeshObject>::Adopt(
        dynamic_cast<zrn::MeshObject*>(manager_->GetObject("wide.xob", 0)));
    // The mesh has been read by now, so the loader is taken out again; the animation system and
    // file system stay installed.
    zrn::InstallMeshResourceLoader(nullptr);
  }

  const zrn::MeshObject& Mesh() const { return *mesh_; }

 private:
  vorn::test::TempDir temp_;
  zrn::AnimationSystem bones_;
  zrn::IFileSystemPosix fileSystem_{false};
  std::unique_ptr<zrn::IResourceManager> manager_;
  zrn::CountedRef<zrn::MeshObject> mesh_;
};

const zrn::MeshObject& Wide() {
  // Kept for the run: the globals it installs serve only its mesh's reads.
  static WideMesh* const wide = new WideMesh();
  return wide->Mesh();
}

void BM_BinderRecomputeAndFill(benchmark::State& state) {
  const zrn::MeshObject& mesh = Wide();
  gamelib::AnimPhysAgentAnimBinderP3D binder(mesh);
  const MeshNamedModel model(mesh);
  std::vector<Matrix4> matrices(mesh.BoneCount());
  std::vector<zrn::AnimBoneTransform> pose(mesh.BoneCount());
  // The flags word carries the bone's shared index together with the rotation bit. No translation
  // is flagged, which matches the plain loop, where positions stay those of the bind pose.
  for (uint32_t i = 0; i < mesh.BoneCount(); ++i)
    pose[i].flags = static_cast<uint32_t>(mesh.GetBoneSharedIndex(i)) | zrn::kAnimBoneHasRotation;
  for (auto _ : state) {
    // Setting the pose is inside the timed loop along with the fill, just as the plain loop
    // rebuilds its local matrices every round.
    binder.SetPose(pose);
    binder.FillModelMatrices(matrices, model, &model);
    benchmark::DoNotOptimize(matrices.data());
  }
  state.counters["bones"] = static_cast<double>(binder.BoneCount());
}
BENCHMARK(BM_BinderRecomputeAndFill);

void BM_PlainMatrixLoop(benchmark::State& state) {
  const zrn::MeshObject& mesh = Wide();
  const size_t n = mesh.BoneCount();
  std::vector<int32_t> parent(n, -1);
  // The mesh stores first-child and next-sibling links, so parents are found by walking each
  // bone's list of children until a negative index. A bone that is in no list keeps -1 and counts
  // as a root.
  for (size_t p = 0; p < n; ++p)
    for (int32_t c = mesh.GetBoneChild(static_cast<uint32_t>(p)); c >= 0; c = mesh.GetBoneNext(static_cast<uint32_t>(c)))
      parent[static_cast<size_t>(c)] = static_cast<int32_t>(p);
  std::vector<Matrix4> local(n), model(n), inverseBind(n), matrices(n);
  std::vector<zrn::AnimBoneTransform> pose(n);
  for (size_t i = 0; i < n; ++i) {
    // Only the position from here lasts: the timed loop replaces the rotation with the pose's on
    // every round.
    local[i] = gamelib::AnimPhysTransformOf(mesh.GetBindPose(static_cast<uint32_t>(i)).rotation,
                                            mesh.GetBindPose(static_cast<uint32_t>(i)).position);
    inverseBind[i].SetInvertRotation(mesh.BindTransform(static_cast<uint32_t>(i)));
  }
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) local[i] = gamelib::AnimPhysTransformOf(pose[i].rotation, local[i].position);
    model[0] = local[0];
    // One forward pass is enough because a parent comes before its children: bone 5 needs
    // model[2], which is already done. An order with a child first would read its parent's matrix
    // from the round before.
    for (size_t i = 1; i < n; ++i) model[i] = parent[i] >= 0 ? model[static_cast<size_t>(parent[i])] * local[i] : local[i];
    // The inverse bind matrix takes a point from the bind pose into the bone's space, and the
    // model matrix then takes it to the posed place. It does not change with the pose, so it is
    // worked out once before timing.
    for (size_t i = 0; i < n; ++i) matrices[i] = model[i] * inverseBind[i];
    benchmark::DoNotOptimize(matrices.data());
  }
  state.counters["bones"] = static_cast<double>(n);
}
BENCHMARK(BM_PlainMatrixLoop);

}  // namespace
}  // namespace anim_phys_agent_bench
