// The scripts' faces of a player's native objects: the type handed to
// "VornPlayerTypeCreate", whose natives fill its item-in-hands profiles and
// camera creators (a class that is no camera, or an index outside the
// table, refused with a line), and which a script's reference reads as
// null once the type is gone; and the input controller, whose three
// natives answer the frame's input.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/entity_type_links.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/input_actions.h"
#include "game/characters/player/vorn_player_input_controller.h"
#include "game/characters/player/vorn_player_type.h"
#include "bindings/scripting/object_script_links.h"
#include "bindings/scripting/vorn_player_script_calls.h"
#include "network/manager/network_input.h"
#include "objects/object_scripts.h"
#include "src/script/vm/script_context.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace vorn_player_natives_test {

using ::testing::PrintToString;

// Script classes and helper functions are compiled as the game module, and the tests drive them
// from native code while checking the native objects behind them. Building the native type runs
// "VornPlayerTypeCreate", which keeps the type in g_Type and registers cameras and item profiles
// on it; small script functions then report or change that shared state. The type tests need the
// module loaded before the type is made, because the type's constructor calls into the script. The
// controller test needs only the module: it passes a controller's script instance to functions
// that call the natives and return plain numbers.
constexpr const char* kPlayerClasses =
    "class Object : Managed {}\n"
    "class HumanItemBehaviorCfg { int m_iStanceMask; int m_StanceMovements[6];\n"
    "  float m_StanceRaisedXAimOffsets[6]; float m_StanceRaisedYAimOffsets[6]; int m_iPerItemCameraUserData; }\n"
    "class VornPlayerType : Managed {\n"
    "  proto native int AddItemInHandsProfile(string itemClass, string animInstance, HumanItemBehaviorCfg cfg);\n"
    "  proto native void ResetItemInHandsProfiles();\n"
    "  proto native void SetDefaultItemInHandsProfile(string animInstance, HumanItemBehaviorCfg cfg);\n"
    "  proto native void RegisterCameraCreator(int index, typename cameraClass);\n"
    "  proto native void ResetCameraCreators();\n"
    "}\n"
    "class HumanInputController : Managed {\n"
    "  proto native vector GetAimChange();\n"
    "  proto native bool CameraIsFreeLook();\n"
    "  proto native bool Camera3rdIsRightShoulder();\n"
    "}\n"
    "class VornPlayerCameraResult {}\n"
    "class VornPlayerCamera : Managed {}\n"
    "class OverShoulder extends VornPlayerCamera {\n"
    "  void OnActivate(VornPlayerCamera previous, VornPlayerCameraResult result) {}\n"
    "  void OnUpdate(float dt, VornPlayerCameraResult result) {}\n"
    "}\n"
    "class NotACamera : Managed {}\n"
    "VornPlayerType g_Type;\n"
    "int g_TypesCreated;\n"
    "int g_RifleEntry;\n"
    "void VornPlayerTypeCreate(VornPlayerType pType) {\n"
    "  g_TypesCreated++; g_Type = pType;\n"
    "  if (!pType) return;\n"
    "  pType.RegisterCameraCreator(3, OverShoulder);\n"
    "  pType.RegisterCameraCreator(4, NotACamera);\n"
    "  pType.RegisterCameraCreator(64, OverShoulder);\n"
    "  HumanItemBehaviorCfg rifle = new HumanItemBehaviorCfg();\n"
    "  rifle.m_iStanceMask = 5; rifle.m_StanceMovements[2] = 4; rifle.m_StanceRaisedXAimOffsets[1] = 0.25;\n"
    "  rifle.m_iPerItemCameraUserData = 12;\n"
    "  g_RifleEntry = pType.AddItemInHandsProfile(\"TestRifle\", \"rifle.asi\", rifle);\n"
    "  rifle.m_iPerItemCameraUserData = 3;\n"
    "  pType.SetDefaultItemInHandsProfile(\"empty.asi\", rifle);\n"
    "  delete rifle;\n"
    "}\n"
    "int Created() { return g_TypesCreated; }\n"
    "int RifleEntry() { return g_RifleEntry; }\n"
    "int TypeHeld() { if (g_Type) return 1; return 0; }\n"
    "void ResetType() { g_Type.ResetCameraCreators(); g_Type.ResetItemInHandsProfiles(); }\n"
    "void DeleteType() { delete g_Type; }\n"
    // A type a script makes itself stands for no player type.
    "int OwnType() { VornPlayerType own = new VornPlayerType(); HumanItemBehaviorCfg c = new HumanItemBehaviorCfg();\n"
    "  int entry = own.AddItemInHandsProfile(\"TestRifle\", \"rifle.asi\", c); own.RegisterCameraCreator(5, OverShoulder);\n"
    "  delete c; delete own; return entry; }\n"
    "float AimYaw(HumanInputController c) { vector v = c.GetAimChange(); return v[0]; }\n"
    "float AimPitch(HumanInputController c) { vector v = c.GetAimChange(); return v[1]; }\n"
    "int FreeLook(HumanInputController c) { return c.CameraIsFreeLook(); }\n"
    "int RightShoulder(HumanInputController c) { return c.Camera3rdIsRightShoulder(); }\n";

// Holds what a test shares: the scene, the parsed config and a reference to the type. Load comes
// first and MakeType second; a test that needs no type calls Load alone.
class VornPlayerNatives : public GameScriptsTest {
 protected:
  VornPlayerNatives() { InstallGameObjectScripts(); }
  ~VornPlayerNatives() override {
    // The type goes first, while the scene and the script hooks are still in place. Dropping this
    // reference is only half of it: the bank's cache is released too, the same pair of steps the
    // lifetime test uses to end the type.
    type_ = nullptr;
    GVehicleTypeBank().ReleaseCache();
    scene_.reset();
    InstallVornPlayerTypeScripts(nullptr);
    InstallObjectScripts(nullptr);
    InstallEntityHostLinks(nullptr);
    // The fixture's own file system is made current again before the base destructor runs.
    zrn::SetFileSystem(&fileSystem_);
  }
  void Load() {
    WriteSources(kCoreSource, kGameLibSource, GameWith("", kPlayerClasses), kWorldSource, kMissionSource);
    SetupProjects();
    const bool loaded = LoadGame();
    // A failed ASSERT returns from this helper only, not from the test, so callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE to stop there as well.
    ASSERT_TRUE(loaded) << PrintToString(Errors());
  }
  // The type as the type bank reads it, the scripts' creation function run.
  void MakeType() {
    scene_ = std::make_unique<gamelib::anim_phys_test::AnimPhysSampleScene>();
    gamelib::AnimPhysAgentType warm;
    EXPECT_TRUE(scene_->LoadPlayerType(warm));
    const std::string text =
        "class SurvivorPlayer { class ZRNAnimSys { graphName = \"player.agr\"; "
        "startNode = \"Player\"; defaultInstance = \"Anims/human/player.asi\"; meshObject = \"meshes/figure.xob\"; "
        "}; };";
    // The stream is given a pointer and a length into text, so text has to outlive it; being
    // declared earlier, it is destroyed later.
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    // Must precede the constructor below: with the hook installed, constructing the type runs
    // "VornPlayerTypeCreate" once, so the registrations are already there when MakeType returns.
    InstallVornPlayerTypeScripts(&ScriptVornPlayerTypeScripts());
    type_ = new VornPlayerType(config_.FindEntry("SurvivorPlayer"));
  }
  int32_t CallInt(const char* function, zrn::ScriptArgs args = {}) const {
    const zrn::Variable* const result = GetGameScriptModule()->CallFunction(function, args);
    // Reads the integer slot without checking the type, so the function has to return an int. A
    // missing result gives -1234, which differs from the -1, 0 and 1 the tests expect. For void
    // functions such as "ResetType" the return value is ignored.
    return result != nullptr ? result->value.i : -1234;
  }
  float CallFloat(const char* function, zrn::ScriptArgs args = {}) const {
    const zrn::Variable* const result = GetGameScriptModule()->CallFunction(function, args);
    return result != nullptr ? result->value.f : -1234.0f;
  }

  std::unique_ptr<gamelib::anim_phys_test::AnimPhysSampleScene> scene_;
  ParamFile config_;
  // Declared after config_, so the entry the type was built from stays valid as long as this
  // reference is held.
  Ref<VornPlayerType> type_;
};

TEST_F(VornPlayerNatives, TheTypeCreateFunctionFillsTheTypesProfilesAndCameraCreators) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(MakeType());
  EXPECT_EQ(CallInt("Created"), 1);
  ASSERT_EQ(CallInt("TypeHeld"), 1) << "the function was handed the type, not null";

  const VornPlayerCameraCreators::Record* const camera = type_->CameraCreators().Find(3);
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(camera->cameraClass, nullptr);
  EXPECT_STREQ(camera->cameraClass->Name(), "OverShoulder");
  EXPECT_NE(camera->onUpdate, VornPlayerCameraCreators::kNoMethod);
  // OverShoulder defines OnActivate and OnUpdate, and its base class is empty, so there is no
  // "GetBaseAngles" to inherit either.
  EXPECT_EQ(camera->getBaseAngles, VornPlayerCameraCreators::kNoMethod) << "the class has none";
  EXPECT_EQ(type_->CameraCreators().Find(4), nullptr) << "a class that is no camera is refused";
  EXPECT_EQ(CountLines("NotACamera is no VornPlayerCamera class"), 1u);
  // One line is for NotACamera at index 4 and the other for index 64, so the accepted registration
  // at index 3 logs nothing under this name.
  EXPECT_EQ(CountLines("RegisterCameraCreator"), 2u) << "and index 64 is outside the table";
  // Only index 3 was accepted, yet the count is 4: it reaches one past the highest filled index, 3
  // + 1. Had the refused index 4 been stored, it would be 5.
  EXPECT_EQ(type_->CameraCreators().Count(), 4);

  const HumanItemBehaviourEntry* const rifle = type_->Config().Items().FindClass("TestRifle");
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(CallInt("RifleEntry"), 0);
  EXPECT_EQ(rifle->animInstance, "rifle.asi");
  EXPECT_EQ(rifle->behaviour.m_iStanceMask, 5);
  EXPECT_EQ(rifle->behaviour.m_StanceMovements[2], 4);
  EXPECT_FLOAT_EQ(rifle->behaviour.m_StanceRaisedXAimOffsets[1], 0.25f);
  // The script changes this field to 3 on the same cfg object after adding the rifle, then deletes
  // the object. Still reading 12 here shows the profile took its own copy of the values at the
  // call.
  EXPECT_EQ(rifle->behaviour.m_iPerItemCameraUserData, 12);
  EXPECT_EQ(type_->Config().Items().Default().animInstance, "empty.asi");
  EXPECT_EQ(type_->Config().Items().Default().behaviour.m_iPerItemCameraUserData, 3);

  // Comes last because it empties both tables, through the reference the script kept in g_Type.
  CallInt("ResetType");
  EXPECT_EQ(type_->CameraCreators().Find(3), nullptr);
  EXPECT_EQ(type_->CameraCreators().Count(), 0);
  EXPECT_EQ(type_->Config().Items().FindClass("TestRifle"), nullptr);
}

// The engine owns the type: a script's delete leaves it, a type a script
// made itself changes nothing, and once the type is gone a script's
// reference to it reads null.
TEST_F(VornPlayerNatives, TheTypeOutlivesAScriptsDeleteAndItsReferenceReadsNullOnceItGoes) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_NO_FATAL_FAILURE(MakeType());
  // The script's own instance gets -1 where the engine's type gave 0 for its first profile, and
  // its camera at index 5 must not appear on the engine's type.
  EXPECT_EQ(CallInt("OwnType"), -1) << "no type stands behind a script's own instance";
  ASSERT_NE(type_->CameraCreators().Find(3), nullptr);
  EXPECT_EQ(type_->CameraCreators().Find(5), nullptr);

  CallInt("DeleteType");
  // The delete clears the script's variable, while the native type keeps its script instance and
  // its cameras.
  EXPECT_EQ(CallInt("TypeHeld"), 0);
  ASSERT_NE(type_->ScriptInstance(), nullptr) << "the script's delete did not take the engine's type";
  EXPECT_NE(type_->CameraCreators().Find(3), nullptr);

  // Hands the same instance back so that g_Type is set again. Without this, the final 0 would
  // merely be left over from the delete above.
  GetGameScriptModule()->CallFunction("VornPlayerTypeCreate", {type_->ScriptInstance()});
  ASSERT_EQ(CallInt("TypeHeld"), 1);
  type_ = nullptr;
  // After both references are dropped, TypeHeld goes from 1 to 0 with no script code having
  // touched g_Type.
  GVehicleTypeBank().ReleaseCache();
  EXPECT_EQ(CallInt("TypeHeld"), 0) << "the reference reads null once the type is gone";
}

// The controller's natives read the frame's input as the commands do.
TEST_F(VornPlayerNatives, TheInputControllersNativesAnswerTheFramesInput) {
  ASSERT_NO_FATAL_FAILURE(Load());
  VornPlayerInputController controller;
  // Needs the loaded module, since the script instance is made from its HumanInputController
  // class.
  ASSERT_TRUE(controller.AttachScriptInstance());
  zrn::Instance* const face = controller.ScriptInstance();
  ASSERT_NE(face, nullptr);
  // The values before any input, so that the later ones are known to come from Update.
  EXPECT_EQ(CallInt("FreeLook", {face}), 0);
  EXPECT_FLOAT_EQ(CallFloat("AimYaw", {face}), 0.0f);

  NetworkInputRemote remote;
  InputBatch batch;
  batch.step = 1;
  InputRecord record;
  // Four inputs are set, and free look, the right shoulder and a non-zero aim yaw are expected
  // from them.
  record.analog[input_action::kLookAround] = 1.0f;
  record.quantized[input_action::kAimRight] = 3.0f;
  record.quantized[input_action::kAimUp] = 1.5f;
  record.digital[input_action::kLeanRight] = 1;
  batch.records.push_back(record);
  size_t cut = 0;
  // The batch is encoded and decoded again, so the remote receives it in the form that comes off
  // the wire. NextInput then has to succeed before the step and the controller's Update can use
  // it.
  remote.Receive(DecodeInputBatch(EncodeInputBatch(batch), 60, cut));
  ASSERT_TRUE(remote.NextInput());
  remote.StepInput(-1);
  controller.Update(remote, 4343, 0.5f);

  EXPECT_EQ(CallInt("FreeLook", {face}), 1);
  EXPECT_EQ(CallInt("RightShoulder", {face}), 1);
  // The script returns element 0 of the vector as yaw and element 1 as pitch. Both are compared
  // with the controller's own result, so this checks the order of the elements and not how 3.0 and
  // 1.5 are scaled.
  EXPECT_NEAR(CallFloat("AimYaw", {face}), controller.GetAimChange().yaw, 1e-6f);
  EXPECT_NEAR(CallFloat("AimPitch", {face}), controller.GetAimChange().pitch, 1e-6f);
  // Keeps the yaw comparison from passing merely because both sides are zero.
  EXPECT_NE(controller.GetAimChange().yaw, 0.0f);
}

}  // namespace vorn_player_natives_test
}  // namespace game::test
