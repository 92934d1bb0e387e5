// A player character's camera step over its script: "CameraHandler" names
// the camera by id, and the type's creators make it, a script class whose
// methods fill the camera result (seen by the script as
// "VornPlayerCameraResult") or a native camera with the profile of that id
// from the type's configuration. A script's delete of the current camera
// waits for the stack; an id without a class or without a profile pushes
// nothing and keeps the current camera.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/entity_type_links.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/player/vorn_player.h"
#include "game/characters/player/vorn_player_type.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/game_descriptors.h"
#include "bindings/scripting/object_script_links.h"
#include "bindings/scripting/script_player_camera.h"
#include "bindings/scripting/vorn_player_script_calls.h"
#include "bindings/scripting/vorn_player_script_factory.h"
#include "objects/object_scripts.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace vorn_player_cameras_test {

using ::testing::PrintToString;

constexpr const char* kCameraClasses =
    "class Object : Managed {}\n"
    "class EntityAI extends Object {}\n"
    "class Man extends EntityAI {}\n"
    "class Human extends Man {}\n"
    "class HumanInputController : Managed {}\n"
    "class VornPlayerCameraResult { vector m_CameraTM[4]; float m_fFov; }\n"
    "class VornPlayerCamera : Managed {}\n"
    "class VornPlayerCamera_Cam1st extends VornPlayerCamera {}\n"
    "class VornPlayerCamera_Cam3rd extends VornPlayerCamera {}\n"
    "class VornPlayer extends Human {\n"
    "  proto native VornPlayerCamera GetCurrentCamera();\n"
    "}\n"
    "class VornPlayerType : Managed {\n"
    "  proto native void RegisterCameraCreator(int index, typename cameraClass);\n"
    "}\n"
    "int g_Wanted; int g_Made; int g_Activations; int g_CameraUpdates; float g_HandlerFov;\n"
    "Human g_MadeFor;\n"
    "VornPlayerCamera g_Recording;\n"
    "class RecordingCamera extends VornPlayerCamera {\n"
    "  void RecordingCamera(Human player, HumanInputController input) { g_Made++; g_MadeFor = player; g_Recording = this; }\n"
    "  void OnActivate(VornPlayerCamera previous, VornPlayerCameraResult result) { g_Activations++; }\n"
    "  void OnUpdate(float dt, VornPlayerCameraResult result) {\n"
    "    g_CameraUpdates++; result.m_fFov = 0.75; result.m_CameraTM[3][1] = 1.5; }\n"
    "  vector GetBaseAngles() { vector angles; angles[0] = 0.25; angles[1] = 0.5; return angles; }\n"
    "}\n"
    "class TestPlayer extends VornPlayer {\n"
    "  int CameraHandler(float dt, int cameraType, VornPlayerCameraResult result) {\n"
    "    if (result) g_HandlerFov = result.m_fFov; return g_Wanted; }\n"
    "}\n"
    "void VornPlayerTypeCreate(VornPlayerType pType) {\n"
    "  pType.RegisterCameraCreator(0, VornPlayerCamera_Cam1st);\n"
    "  pType.RegisterCameraCreator(1, VornPlayerCamera_Cam3rd);\n"
    "  pType.RegisterCameraCreator(2, RecordingCamera);\n"
    "  pType.RegisterCameraCreator(3, VornPlayerCamera_Cam1st);\n"
    "}\n"
    "VornPlayer g_Player;\n"
    "void Make() { g_Player = new TestPlayer(); }\n"
    "void Forget() { delete g_Player; }\n"
    "void Want(int id) { g_Wanted = id; }\n"
    "int Made() { return g_Made; }\n"
    "int MadeForThePlayer() { if (g_MadeFor == g_Player) return 1; return 0; }\n"
    "int Activations() { return g_Activations; }\n"
    "int Updates() { return g_CameraUpdates; }\n"
    "float HandlerFov() { return g_HandlerFov; }\n"
    "int CurrentIsRecording() { VornPlayerCamera c = g_Player.GetCurrentCamera();\n"
    "  if (!c) return 0; if (c == g_Recording) return 1; return 2; }\n"
    "void DeleteCurrentCamera() { VornPlayerCamera c = g_Player.GetCurrentCamera(); delete c; }\n";

// Camera 0 first person, 1 third person with a two-entry distance table;
// camera 3 names no profile.
constexpr const char* kPlayerConfig =
    "class SurvivorPlayer { simulation = \"vornplayer\";\n"
    "  class ZRNAnimSys { graphName = \"player.agr\"; startNode = \"Player\";\n"
    "    defaultInstance = \"Anims/human/player.asi\"; meshObject = \"meshes/figure.xob\"; };\n"
    "  class VornPlayer { class CameraProfiles {\n"
    "    class Eyes { cameraId = 0; localOffset[] = {0, 0, 0}; globalOffset[] = {0, 1.6, 0};\n"
    "      viewOffset[] = {0, 0, 0}; };\n"
    "    class Shoulder { cameraId = 1; localOffset[] = {0, 0, 0}; globalOffset[] = {0, 1.5, 0};\n"
    "      viewOffset[] = {0, 0, 0}; distanceUDAngles[] = {0, 45}; distanceUD[] = {2, 4};\n"
    "      offsetL[] = {-0.3, 0, 0}; offsetR[] = {0.3, 0, 0}; };\n"
    "  }; };\n"
    "};\n";

class VornPlayerCameras : public GameScriptsTest {
 protected:
  VornPlayerCameras() { InstallGameObjectScripts(); }
  ~VornPlayerCameras() override {
    if (GetGameScriptModule() != nullptr) GetGameScriptModule()->CallFunction("Forget");
    type_ = nullptr;
    GVehicleTypeBank().ReleaseCache();
    scene_.reset();
    InstallVornPlayerCameraFactory(nullptr);
    InstallVornPlayerScriptCalls(nullptr);
    InstallVornPlayerTypeScripts(nullptr);
    InstallObjectScripts(nullptr);
    InstallEntityHostLinks(nullptr);
    zrn::SetFileSystem(&fileSystem_);
  }
  void Load() {
    // Bound with the classes, which keep them.
    InstallNativeEntityFactory("VornPlayerClass", &ScriptVornPlayerFactory());
    InstallNativeInstanceFactory("VornPlayerCameraClass", &PlayerCameraInstanceFactory());
    WriteSources(kCoreSource, kGameLibSource, GameWith("", kCameraClasses), kWorldSource, kMissionSource);
    SetupProjects();
    const bool loaded = LoadGame();
    InstallNativeInstanceFactory("VornPlayerCameraClass", nullptr);
    ASSERT_TRUE(loaded) << PrintToString(Errors());
    InstallVornPlayerCameraFactory(&ScriptVornPlayerCameras());
    InstallVornPlayerScriptCalls(&ScriptVornPlayerScriptCalls());
    InstallVornPlayerTypeScripts(&ScriptVornPlayerTypeScripts());

    scene_ = std::make_unique<gamelib::anim_phys_test::AnimPhysSampleScene>();
    gamelib::AnimPhysAgentType warm;
    EXPECT_TRUE(scene_->LoadPlayerType(warm));
    const std::string text = kPlayerConfig;
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    type_ = new VornPlayerType(config_.FindEntry("SurvivorPlayer"));
    // As the type bank reads it: its simulation makes player characters.
    type_->Load(config_.FindEntry("SurvivorPlayer"), nullptr);
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    const ScriptConstructScope scope(params);
    GetGameScriptModule()->CallFunction("Make");
    InstallNativeEntityFactory("VornPlayerClass", nullptr);
  }
  VornPlayer* Player() const {
    const zrn::Variable* const made = GameGlobal("g_Player");
    if (made == nullptr || made->value.p == nullptr) return nullptr;
    return CastToVornPlayer(dynamic_cast<Entity*>(static_cast<zrn::WeakPtrTracker*>(made->value.p)->Target()));
  }
  int32_t CallInt(const char* function, zrn::ScriptArgs args = {}) const {
    const zrn::Variable* const result = GetGameScriptModule()->CallFunction(function, args);
    return result != nullptr ? result->value.i : -1234;
  }
  static void Step(VornPlayer& player, int frames) {
    for (int frame = 0; frame < frames; ++frame) player.UpdateCamera(kDt, false);
  }

  static constexpr float kDt = 1.0f / 60.0f;
  std::unique_ptr<gamelib::anim_phys_test::AnimPhysSampleScene> scene_;
  ParamFile config_;
  Ref<VornPlayerType> type_;
};

// The script's camera: made once for the player with its controller, its
// "OnUpdate" fills the result through the script's record, its angles are
// the character's camera angles, and the script sees it as the current
// camera.
TEST_F(VornPlayerCameras, AScriptCameraIsMadeOnceAndFillsTheResultThroughItsMethods) {
  ASSERT_NO_FATAL_FAILURE(Load());
  VornPlayer* const player = Player();
  ASSERT_NE(player, nullptr) << PrintToString(Errors());
  ASSERT_NE(player->MainCommand(), nullptr);
  CallInt("Want", {zrn::ScriptArg(2)});
  Step(*player, 3);
  ASSERT_NE(player->GetCurrentCamera(), nullptr) << PrintToString(Errors());
  EXPECT_EQ(player->GetCurrentCamera()->Id(), 2);
  EXPECT_EQ(player->CameraStack().Count(), 1);
  EXPECT_EQ(CallInt("Made"), 1) << "the same id keeps its camera";
  EXPECT_EQ(CallInt("MadeForThePlayer"), 1) << "the constructor was handed the character";
  EXPECT_EQ(CallInt("Activations"), 1);
  EXPECT_EQ(CallInt("Updates"), 3);
  EXPECT_FLOAT_EQ(player->CameraResult().fov, 0.75f);
  EXPECT_FLOAT_EQ(player->CameraResult().transform.position.y, 1.5f);
  const zrn::Variable* const seen = GetGameScriptModule()->CallFunction("HandlerFov");
  ASSERT_NE(seen, nullptr);
  EXPECT_FLOAT_EQ(seen->value.f, 0.75f) << "the handler read the result of the frame before";
  float pitch = 0.0f;
  float yaw = 0.0f;
  ASSERT_TRUE(player->CurrentCameraAngles(pitch, yaw));
  EXPECT_FLOAT_EQ(pitch, 0.25f);
  EXPECT_FLOAT_EQ(yaw, 0.5f);
  EXPECT_EQ(CallInt("CurrentIsRecording"), 1);

  // The stack holds the camera: a script's delete of it changes nothing.
  CallInt("DeleteCurrentCamera");
  Step(*player, 2);
  EXPECT_EQ(CallInt("Updates"), 5);
  EXPECT_EQ(CallInt("CurrentIsRecording"), 1);
}

// The native cameras take their profiles by id: the third person sits
// behind its pivot by the distance table; switching blends in over 0.3 s,
// after which the older camera goes. An id without a class, or a native
// camera without a profile (said once), keeps the current camera.
TEST_F(VornPlayerCameras, NativeCamerasTakeTheirProfilesAndSwitchingBlendsOverThreeTenths) {
  ASSERT_NO_FATAL_FAILURE(Load());
  VornPlayer* const player = Player();
  ASSERT_NE(player, nullptr) << PrintToString(Errors());
  CallInt("Want", {zrn::ScriptArg(1)});
  Step(*player, 1);
  ASSERT_NE(player->GetCurrentCamera(), nullptr) << PrintToString(Errors());
  EXPECT_EQ(player->GetCurrentCamera()->Id(), 1);
  EXPECT_NE(dynamic_cast<const VornPlayerCamera_Cam3rd*>(player->GetCurrentCamera()), nullptr);
  EXPECT_NEAR(player->CameraResult().distance, 2.0f, 1e-4f) << "a level pitch is the table's first distance";

  CallInt("Want", {zrn::ScriptArg(0)});
  Step(*player, 1);
  ASSERT_EQ(player->CameraStack().Count(), 2) << "the new camera blends in over the old one";
  EXPECT_NE(dynamic_cast<const VornPlayerCamera_Cam1st*>(player->GetCurrentCamera()), nullptr);
  EXPECT_NEAR(player->CameraStack().RemainingAt(1), VornPlayer::kCameraBlendSeconds - kDt, 1e-4f);
  Step(*player, 20);
  EXPECT_EQ(player->CameraStack().Count(), 1) << "blended in, the older camera went";
  EXPECT_EQ(player->GetCurrentCamera()->Id(), 0);

  for (const int32_t id : {7, 3, 3}) {
    CallInt("Want", {zrn::ScriptArg(id)});
    Step(*player, 1);
    ASSERT_NE(player->GetCurrentCamera(), nullptr) << id;
    EXPECT_EQ(player->GetCurrentCamera()->Id(), 0) << id << " keeps the current camera";
  }
  EXPECT_EQ(CountLines("no camera profile with cameraId 3"), 1u);
  EXPECT_EQ(CallInt("Made"), 0) << "no script camera was made for the native ones";
}

}  // namespace vorn_player_cameras_test
}  // namespace game::test
