// The script class "Human" makes characters on the animation graph, and its
// bone natives answer from the graph's pose: the bone index of a name, and
// a bone's position, rotation and transform in the model and the world. A
// bone the mesh lacks answers the zero vector and leaves the out arguments
// alone.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "config/param_entry_ptr.h"
#include "core/math/matrix4.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/human/human_temp.h"
#include "game/characters/human/human_type.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/game_descriptors.h"
#include "bindings/scripting/human_script_factory.h"
#include "src/script/vm/script_context.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace human_bone_natives {

using ::testing::PrintToString;

// Checks the bone natives by asking each question twice, once through a compiled script and once
// through the C++ character behind it. The script text wraps the natives in free functions with
// plain arguments and results, which the test calls by name. The fixture compiles that text, loads
// the character's type from a sample scene and lets Make build the character; the test then
// compares the script's answers with GetGraphBoneTransform. The scripts compile before the scene
// exists, and the script object is deleted before the type and the scene go.
constexpr const char* kHumanClasses =
    "class Object : Managed {}\n"
    "class EntityAI extends Object {}\n"
    "class Man extends EntityAI {}\n"
    "class Human extends Man {\n"
    "  proto native int GetBoneIndexByName(string name);\n"
    "  proto native vector GetBonePositionLS(int bone);\n"
    "  proto native vector GetBonePositionMS(int bone);\n"
    "  proto native vector GetBonePositionWS(int bone);\n"
    "  proto native void GetBoneRotationMS(int bone, out float q[4]);\n"
    "  proto native void GetBoneTransformMS(int bone, out vector m[4]);\n"
    "  proto native void GetBoneTransformWS(int bone, out vector m[4]);\n"
    "}\n"
    "class Survivor extends Human {}\n"
    "Human g_Human;\n"
    "void Make() { g_Human = new Survivor(); }\n"
    "void Forget() { delete g_Human; }\n"
    "int Bone(string name) { return g_Human.GetBoneIndexByName(name); }\n"
    "vector PositionLS(int bone) { return g_Human.GetBonePositionLS(bone); }\n"
    "vector PositionMS(int bone) { return g_Human.GetBonePositionMS(bone); }\n"
    "vector PositionWS(int bone) { return g_Human.GetBonePositionWS(bone); }\n"
    "float RotationMS(int bone, int n) {\n"
    "  float q[4]; q[0] = 9; q[1] = 9; q[2] = 9; q[3] = 9;\n"
    "  g_Human.GetBoneRotationMS(bone, q);\n"
    "  return q[n];\n"
    "}\n"
    "float TransformMS(int bone, int row, int axis) {\n"
    "  vector m[4]; m[row][axis] = 9;\n"
    "  g_Human.GetBoneTransformMS(bone, m);\n"
    "  return m[row][axis];\n"
    "}\n"
    "float TransformWS(int bone, int row, int axis) {\n"
    "  vector m[4]; m[row][axis] = 9;\n"
    "  g_Human.GetBoneTransformWS(bone, m);\n"
    "  return m[row][axis];\n"
    "}\n";

class HumanBoneNatives : public GameScriptsTest {
 protected:
  // Forget runs first, while the script module, the type and the scene still exist for the
  // character it deletes. The module is null when the scripts did not load, and then there is no
  // character to delete.
  ~HumanBoneNatives() override {
    if (GetGameScriptModule() != nullptr) GetGameScriptModule()->CallFunction("Forget");
    // The type holds the scene's resources: it goes, out of the type
    // bank's cache too, before the scene.
    type_ = nullptr;
    GVehicleTypeBank().ReleaseCache();
    scene_.reset();
    // This body runs before the base class destructor, so the base tears down with its own file
    // system current again.
    zrn::SetFileSystem(&fileSystem_);
  }
  // The sample's graph type, loaded once the scripts have compiled from the
  // fixture's own data folder.
  void LoadType() {
    // The warm type is a local that ends with this function; the type the character uses is the
    // one built from the config text below.
    scene_ = std::make_unique<gamelib::anim_phys_test::AnimPhysSampleScene>();
    gamelib::AnimPhysAgentType warm;
    EXPECT_TRUE(scene_->LoadPlayerType(warm));
    // The config class carries the same name as the script class that Make instantiates. The text
    // is declared before the stream that reads it, so it outlives the stream.
    const std::string text =
        "class Survivor { class ZRNAnimSys { graphName = \"player.agr\"; startNode = \"Player\"; "
        "defaultInstance = \"Anims/human/player.asi\"; meshObject = \"meshes/figure.xob\"; }; };";
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    type_ = new HumanType(config_.FindEntry("Survivor"));
  }
  // The native factory has to be in place before the scripts compile and until Make has run; it is
  // taken out again at the end so that it does not stay installed for other tests. A failed ASSERT
  // here leaves only this function, which is why the test wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  void Load() {
    InstallNativeEntityFactory("HumanClass", &ScriptHumanFactory());
    WriteSources(kCoreSource, kGameLibSource, GameWith("", kHumanClasses), kWorldSource, kMissionSource);
    SetupProjects();
    const bool loaded = LoadGame();
    ASSERT_TRUE(loaded) << PrintToString(Errors());
    LoadType();
    // The script's "new Survivor()" takes no arguments, so the type reaches the native constructor
    // through this scope, which must still be open when Make runs.
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    const ScriptConstructScope scope(params);
    GetGameScriptModule()->CallFunction("Make");
    InstallNativeEntityFactory("HumanClass", nullptr);
  }
  // The script variable holds a tracker, not the character itself, so the pointer goes through
  // Target(). A missing global, an empty variable or an object of another class gives null.
  HumanTemp* Human() const {
    const zrn::Variable* const made = GameGlobal("g_Human");
    if (made == nullptr || made->value.p == nullptr) return nullptr;
    return dynamic_cast<HumanTemp*>(static_cast<zrn::WeakPtrTracker*>(made->value.p)->Target());
  }
  // Copies the three floats out of the script's result. A call without a result gives -1234 on
  // each axis, a length of about 2137, so it cannot pass for the zero vector that a missing bone
  // answers.
  static Vector3 CallVector(const char* function, int32_t bone) {
    const zrn::Variable* const result = GetGameScriptModule()->CallFunction(function, {zrn::ScriptArg(bone)});
    const auto* const xyz = result != nullptr ? static_cast<const float*>(result->value.p) : nullptr;
    return xyz != nullptr ? Vector3(xyz[0], xyz[1], xyz[2]) : Vector3(-1234, -1234, -1234);
  }
  // The fallback of -1234 also differs from the 9 that the script functions write before they call
  // a native.
  static float CallFloat(const char* function, zrn::ScriptArgs args) {
    const zrn::Variable* const result = GetGameScriptModule()->CallFunction(function, args);
    return result != nullptr ? result->value.f : -1234.0f;
  }

  std::unique_ptr<gamelib::anim_phys_test::AnimPhysSampleScene> scene_;
  ParamFile config_;
  Ref<HumanType> type_;
};

TEST_F(HumanBoneNatives, TheBoneNativesAnswerFromTheGraphPose) {
  ASSERT_NO_FATAL_FAILURE(Load());
  HumanTemp* const human = Human();
  ASSERT_NE(human, nullptr) << PrintToString(Errors());
  ASSERT_NE(human->Agent(), nullptr);
  // A placement that is both turned and moved keeps world answers apart from model answers; with
  // the identity, a native that mixed up the two spaces would still pass.
  Matrix4 placed = kIdentityMatrix4;
  placed.orientation.SetRotationY(0.6f);
  placed.position = Vector3(100.0f, 12.0f, -40.0f);
  human->SetTransform(placed);

  const zrn::Variable* const bone = GetGameScriptModule()->CallFunction("Bone", {"head"});
  ASSERT_NE(bone, nullptr);
  const int32_t head = bone->value.i;
  EXPECT_EQ(head, zrn::CurrentAnimationSystem()->FindBoneIndex("head"));
  EXPECT_EQ(GetGameScriptModule()->CallFunction("Bone", {"no_such_bone"})->value.i, -1);

  Matrix4 model;
  ASSERT_TRUE(human->GetGraphBoneTransform(head, HumanTemp::BoneSpace::kModel, model));
  Matrix4 local;
  ASSERT_TRUE(human->GetGraphBoneTransform(head, HumanTemp::BoneSpace::kLocal, local));
  // The placement stands on the left, so a bone is first placed in the model and then carried into
  // the world.
  const Matrix4 world = placed * model;
  EXPECT_NEAR((CallVector("PositionMS", head) - model.position).Size(), 0.0f, 1e-4f);
  EXPECT_NEAR((CallVector("PositionLS", head) - local.position).Size(), 0.0f, 1e-4f);
  // World coordinates lie near 100, where neighbouring floats are about 7.6e-6 apart, so the
  // tolerance is ten times that of the model space.
  EXPECT_NEAR((CallVector("PositionWS", head) - world.position).Size(), 0.0f, 1e-3f);
  EXPECT_GT(model.position.y, 1.0f) << "the head stands high in the model";

  const Quaternion rotation = gamelib::AnimPhysRotationOf(model);
  // The script array holds x, y, z, w in that order. The comparison goes component by component,
  // so the sign of the quaternion has to agree too, although q and -q are the same rotation.
  const float expected[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
  for (int32_t n = 0; n < 4; ++n) EXPECT_NEAR(CallFloat("RotationMS", {zrn::ScriptArg(head), zrn::ScriptArg(n)}), expected[n], 1e-4f) << n;
  EXPECT_NEAR(CallFloat("TransformMS", {zrn::ScriptArg(head), zrn::ScriptArg(3), zrn::ScriptArg(1)}), model.position.y, 1e-4f) << "the fourth row is the position";
  EXPECT_NEAR(CallFloat("TransformWS", {zrn::ScriptArg(head), zrn::ScriptArg(3), zrn::ScriptArg(0)}), world.position.x, 1e-3f);
  EXPECT_NEAR(CallFloat("TransformWS", {zrn::ScriptArg(head), zrn::ScriptArg(2), zrn::ScriptArg(2)}), world.orientation.Direction().z, 1e-4f)
      << "the third row is the direction";

  // A bone the mesh lacks.
  EXPECT_EQ(CallVector("PositionMS", -1).Size(), 0.0f);
  EXPECT_EQ(CallFloat("RotationMS", {zrn::ScriptArg(-1), zrn::ScriptArg(0)}), 9.0f) << "the out argument is left alone";
  // TransformWS wrote 9 into m[3][0] before the call, so reading 9 back shows that the native did
  // not touch that cell.
  EXPECT_EQ(CallFloat("TransformWS", {zrn::ScriptArg(-1), zrn::ScriptArg(3), zrn::ScriptArg(0)}), 9.0f);
}

}  // namespace human_bone_natives
}  // namespace game::test
