// The running server's character mesh objects and graphs, read from the
// sample's engine pack through a resource manager: the figure's bones as a
// character type binds them, the infected graph posing them, and the
// misses said by name.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "animation/anim_core.h"
#include "animation/animation_start_up.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_system.h"
#include "game/characters/man/resource_character_anim.h"
#include "resources/animation_link.h"
#include "resources/meshes/mesh_object.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "tests/support/source_tree.h"

namespace {

// This path starts at the source tree; the two names below are resource names looked up inside the
// pack.
constexpr const char* kSamplePack = "data/sample/source/engine_pack";
constexpr const char* kFigure = "meshes/figure.xob";
constexpr const char* kInfectedGraph = "Anims/infected/infected.ag";

class ResourceCharacterAnimTest : public ::testing::Test {
 protected:
  ResourceCharacterAnimTest() {
    // The order matters here. Bone names, the link, the file system and the loaders must be in
    // place before the manager is built and made current. The loader hooks are cleared straight
    // after, and lookups in the tests still work, so the hooks are needed only during that step.
    bones_.LoadSkeletonsFromText("skeletons.anim.xml",
                                 vorn::test::ReadSourceFile(std::string(kSamplePack) + "/Anims/cfg/skeletons.anim.xml"));
    zrn::SetCurrentAnimationSystem(&bones_);
    zrn::InstallAnimationLink(&zrn::AnimationLayerLink());
    fileSystem_.AddPath((vorn::test::SourceTree() / kSamplePack).c_str(), 0, "engine", 10, 0);
    zrn::SetFileSystem(&fileSystem_);
    zrn::InstallAnimationResourceLoaders(&zrn::MakeAnimationResourceLoader, &zrn::MakeCompiledAnimationResourceLoader);
    zrn::InstallMeshResourceLoader(&zrn::MakeMeshResourceLoader);
    manager_ = std::make_unique<zrn::IResourceManager>();
    manager_->MakeCurrent();
    zrn::InstallAnimationResourceLoaders(nullptr, nullptr);
    zrn::InstallMeshResourceLoader(nullptr);
  }
  ~ResourceCharacterAnimTest() override {
    // The core and the manager go while the file system, link and animation system are still
    // installed. Those globals point at members of this fixture or at state set up for it, so they
    // are reset here, before the members themselves are destroyed.
    core_.reset();
    manager_.reset();
    zrn::SetFileSystem(nullptr);
    zrn::InstallAnimationLink(nullptr);
    zrn::SetCurrentAnimationSystem(nullptr);
  }

  // The figure as the resource layer itself holds it.
  zrn::CountedRef<zrn::MeshObject> LoadedFigure() {
    // The lookup answers with the base resource type, so the kind is tested before the
    // static_cast. A missing resource or one of another kind gives an empty reference, which the
    // caller asserts on.
    zrn::ResourceObject* const object = manager_->GetObject(std::string_view(kFigure), 0);
    if (object == nullptr || !object->IsKindOf(&zrn::MeshObject::kTypeInfo)) return {};
    return zrn::CountedRef<zrn::MeshObject>::Adopt(static_cast<zrn::MeshObject*>(object));
  }

  vorn::test::ReportLogOpen reportOpen_;
  vorn::test::RecordingFrameFunctions log_;
  zrn::AnimationSystem bones_;
  zrn::IFileSystemPosix fileSystem_{false};
  std::unique_ptr<zrn::IResourceManager> manager_;
  // Built by its initializer, before the constructor body installs any of the globals.
  std::unique_ptr<zrn::AnimCore> core_ = std::make_unique<zrn::AnimCore>(nullptr, 0);
  ResourceCharacterAnimResources resources_;
};

// Finds a bone by walking the mesh's own numbering and gives -1 when no name matches, so callers
// check the result before using it as an index.
int32_t BoneNamed(const CharacterMeshObject& mesh, const char* name) {
  for (int32_t bone = 0; bone < mesh.BoneCount(); ++bone) {
    if (mesh.BoneName(bone) == name) return bone;
  }
  return -1;
}

TEST_F(ResourceCharacterAnimTest, TheFiguresBonesKeepTheirNamesParentsNumbersAndBindPoses) {
  const Ref<CharacterMeshObject> mesh = resources_.FindMeshObject(kFigure);
  ASSERT_TRUE(mesh);
  // The same figure is fetched a second time, directly from the resource layer, to give the
  // expected values a source other than the object under test.
  const zrn::CountedRef<zrn::MeshObject> figure = LoadedFigure();
  ASSERT_TRUE(figure);
  // A lower bound on the bone count keeps the loop below from passing on an empty or nearly empty
  // mesh.
  ASSERT_GT(figure->BoneCount(), 20u);
  ASSERT_EQ(mesh->BoneCount(), static_cast<int32_t>(figure->BoneCount()));
  for (int32_t bone = 0; bone < mesh->BoneCount(); ++bone) {
    const zrn::MeshBone& source = figure->Bone(static_cast<uint32_t>(bone));
    EXPECT_STREQ(mesh->BoneName(bone).CStr(), source.name.c_str());
    // The global number is the bone's place in the animation system's table, found by name. It is
    // separate from the mesh index that the loop counts.
    EXPECT_EQ(mesh->GlobalBoneIndex(bone), bones_.FindBoneIndex(source.name)) << source.name;
    const zrn::MeshBonePose& pose = figure->GetBindPose(static_cast<uint32_t>(bone));
    const BonePose bind = mesh->BindPose(bone);
    // Compared exactly and without a tolerance, because a bind pose is handed on as it is and not
    // recomputed. One component of the position and one of the rotation, w at index 3, stand for
    // the rest.
    EXPECT_EQ(bind.translation[1], pose.position.y) << source.name;
    EXPECT_EQ(bind.rotation[3], pose.rotation.w) << source.name;
  }
  // The figure's hierarchy as its skeleton description writes it.
  const struct {
    const char* bone;
    const char* parent;
  } kParents[] = {{"spine", "pelvis"}, {"head", "neck"}, {"leftarm", "leftshoulder"}, {"leftshoulder", "spine3"}};
  for (const auto& row : kParents) {
    const int32_t bone = BoneNamed(*mesh, row.bone);
    ASSERT_GE(bone, 0) << row.bone;
    // Parents are mesh indices and not global numbers, so the result can be turned back into a
    // name through the same mesh.
    const int32_t parent = mesh->BoneParent(bone);
    ASSERT_GE(parent, 0) << row.bone;
    EXPECT_STREQ(mesh->BoneName(parent).CStr(), row.parent) << row.bone;
  }
  // The pelvis is the root of this hierarchy, and a root's parent is -1.
  EXPECT_EQ(mesh->BoneParent(BoneNamed(*mesh, "pelvis")), -1);
  // Out of range asks the neutral answers.
  EXPECT_EQ(mesh->BoneParent(mesh->BoneCount()), -1);
  EXPECT_EQ(mesh->GlobalBoneIndex(-1), -1);
  EXPECT_TRUE(mesh->BoneName(mesh->BoneCount()).IsEmpty());
}

TEST_F(ResourceCharacterAnimTest, TheInfectedGraphPosesTheFigureOverItsBonesAndBindPoses) {
  const Ref<CharacterMeshObject> mesh = resources_.FindMeshObject(kFigure);
  ASSERT_TRUE(mesh);
  // Passing the mesh makes the graph lay its skeleton out over the mesh's bones, in the mesh's
  // order. The last test passes null and gets the graph's own bones.
  const Ref<CharacterAnimGraph> graph = resources_.FindAnimGraph(kInfectedGraph, mesh.Get());
  ASSERT_TRUE(graph);
  ASSERT_NE(graph->System(), nullptr);
  EXPECT_TRUE(graph->System()->HasRoot());

  const zrn::AnimPoseSkeleton skeleton = graph->PoseSkeleton();
  // The sizes are asserted first because the loop indexes both lists by mesh bone.
  ASSERT_EQ(skeleton.bones.size(), static_cast<size_t>(mesh->BoneCount()));
  ASSERT_EQ(skeleton.parents.size(), skeleton.bones.size());
  for (int32_t bone = 0; bone < mesh->BoneCount(); ++bone) {
    EXPECT_EQ(skeleton.bones[static_cast<size_t>(bone)], mesh->GlobalBoneIndex(bone));
    EXPECT_EQ(skeleton.parents[static_cast<size_t>(bone)], mesh->BoneParent(bone));
  }
  const int32_t head = BoneNamed(*mesh, "head");
  ASSERT_GE(head, 0);
  // The reference pose is indexed by global bone number, unlike bones and parents, which go by
  // mesh bone. The head therefore needs its global number, checked against both ends of the list
  // before use.
  const int32_t headGlobal = mesh->GlobalBoneIndex(head);
  ASSERT_GE(headGlobal, 0);
  ASSERT_LT(static_cast<size_t>(headGlobal), skeleton.reference.size());
  EXPECT_EQ(skeleton.reference[static_cast<size_t>(headGlobal)].position[1], mesh->BindPose(head).translation[1]);

  // An instance's delivered pose decodes to one entry per figure bone.
  zrn::AnimGraphInstance instance(*graph->System());
  // The instance is advanced by a tenth of a second before its pose is written as commands; the
  // program then decodes those commands over the skeleton.
  instance.Update(0.1f);
  zrn::AnimBlockWriter record;
  instance.WritePoseCommands(record);
  ASSERT_GT(record.Size(), 0u);
  // The output is sized by the caller to one entry per skeleton bone, which is the span the
  // program fills.
  std::vector<zrn::AnimPoseEntry> pose(skeleton.bones.size());
  zrn::AnimPoseProgram program;
  program.Run(std::span<const uint8_t>(record.Data(), record.Size()), skeleton, pose);
  for (const zrn::AnimPoseEntry& entry : pose) {
    // A valid rotation is a unit quaternion, so its length says whether the entry is usable
    // without fixing the exact pose. The identity (0, 0, 0, 1) gives 1; sums left unnormalised by
    // blending would drift from it.
    const float length = std::sqrt(entry.rotation[0] * entry.rotation[0] + entry.rotation[1] * entry.rotation[1] +
                                   entry.rotation[2] * entry.rotation[2] + entry.rotation[3] * entry.rotation[3]);
    EXPECT_NEAR(length, 1.0f, 1e-3f);
  }
}

TEST_F(ResourceCharacterAnimTest, AGraphWithoutMeshRunsOverItsOwnBonesEachARoot) {
  const Ref<CharacterAnimGraph> graph = resources_.FindAnimGraph(kInfectedGraph, nullptr);
  ASSERT_TRUE(graph);
  const zrn::AnimPoseSkeleton skeleton = graph->PoseSkeleton();
  // Without a mesh there is no hierarchy to take parents from, so the skeleton lists the graph's
  // own bone ids in their order and marks each as a root with -1.
  const std::vector<int32_t>& own = graph->System()->BoneIds();
  ASSERT_EQ(skeleton.bones.size(), own.size());
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(skeleton.bones[i], own[i]);
    EXPECT_EQ(skeleton.parents[i], -1);
  }
}

TEST_F(ResourceCharacterAnimTest, AMissingResourceOrOneOfAnotherKindIsNullWithALineNamingIt) {
  struct Case {
    const char* name;
    bool asGraph;
    const char* line;
  };
  // The first two names do not exist. The last two do, but each is asked for as the other kind, so
  // the line must name both the resource and the kind it turned out to be.
  const Case kCases[] = {
      {"meshes/nobody.xob", false, "Character AnimSystem: no mesh object \"meshes/nobody.xob\""},
      {"Anims/infected/nothing.ag", true, "Character AnimSystem: no animation graph \"Anims/infected/nothing.ag\""},
      {kInfectedGraph, false, "\"Anims/infected/infected.ag\" is no mesh object but a AnimSystem"},
      {kFigure, true, "\"meshes/figure.xob\" is no animation graph but a MeshObject"},
  };
  for (const Case& row : kCases) {
    // Cleared for each row so that a line logged by an earlier one cannot satisfy this check.
    log_.Clear();
    // The two lookups return references of different types, which the conditional cannot join, so
    // each is reduced to a bool first.
    const bool found = row.asGraph ? static_cast<bool>(resources_.FindAnimGraph(row.name, nullptr))
                                   : static_cast<bool>(resources_.FindMeshObject(row.name));
    EXPECT_FALSE(found) << row.name;
    EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF, row.line)) << row.name;
  }
}

}  // namespace
