// The in-game UI's making and lifecycle: a configuration of the mandatory
// keys alone builds a UI without a report and with neither optional entry,
// the menu's position keys, the switches after construction and every
// Init, the cursor direction a forgotten object resets, the hint sound and
// the two action lists a server gives.

#include "ui/ingame/in_game_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/action_classes.h"
#include "objects/sound_scene.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/ui/ingame/in_game_ui_fixtures.h"

namespace in_game_ui_test {
namespace {

using in_game_ui_fixtures::ConfigText;
using in_game_ui_fixtures::MandatoryClasses;

// One request to open a sound. The name is copied into a string, so the record does not depend on
// how long the caller's pointer stays valid.
struct OpenedWave {
  std::string name;
  float volume;
  float frequency;
};

// Stands in for the sound scene and notes what is opened in it, in order. Nothing is played:
// opening returns null, so the UI must cope with getting no wave back.
class RecordingSoundScene final : public SoundScene {
 public:
  AbstractWave* OpenWave2DOnce(const char* name, float volume, float frequency, bool) override {
    opened.push_back({name, volume, frequency});
    return nullptr;
  }
  bool IsAudible(const Vector3&, float) const override { return false; }
  std::unique_ptr<PlayingSound> Play(const SoundStart&) override { return nullptr; }
  std::vector<OpenedWave> opened;
};

// A scene camera at the origin looking along +z.
class SceneCameraWorld final : public ActionManagerWorld {
 public:
  // Installs itself and keeps the world that was there before; the destructor puts that one back.
  // The camera therefore exists only as long as the object's scope.
  SceneCameraWorld() : previous_(InstallActionManagerWorld(this)) {}
  ~SceneCameraWorld() override { InstallActionManagerWorld(previous_); }
  std::optional<Matrix4> SceneCamera() const override { return kIdentityMatrix4; }

 private:
  const ActionManagerWorld* previous_;
};

// Builds a UI from configuration text with a recording sound scene installed and reports captured,
// so tests can check its state, its sounds and its complaints together.
class InGameUITest : public testing::Test {
 protected:
  InGameUITest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(false);
    // The members are constructed before this body runs, so the scene is ready when its address is
    // handed out.
    InstallSoundScene(&sounds_);
  }
  ~InGameUITest() override {
    // The scene is taken out while sounds_ still exists; members are destroyed only after this
    // body, and the installed pointer would otherwise dangle.
    InstallSoundScene(nullptr);
    SetLogsSilenced(silenced_);
  }
  // Clears earlier reports, then replaces config_, which destroys the ParamFile any earlier UI was
  // made from. Tests finish their checks on one UI before making the next.
  std::unique_ptr<InGameUI> Make(const std::string& text) {
    recorder_.Clear();
    config_ = std::make_unique<ParamFile>();
    entities_test::ParseConfig(*config_, text);
    return std::make_unique<InGameUI>(*config_, nullptr);
  }
  bool NoEntryReported() const {
    return recorder_.Contains(vorn::test::Slot::ErrorMessageLevel, "No entry");
  }
  // The state shared by a new UI and one after Init: each switch on, the menu empty and the
  // interface flag off. The text in "when" tells the calls apart in a failure message.
  static void ExpectAllOn(InGameUI& ui, const char* when) {
    EXPECT_TRUE(ui.IsCursorShown()) << when;
    EXPECT_TRUE(ui.HudSubjectIsControlled()) << when;
    EXPECT_TRUE(ui.CompassMarkersShown()) << when;
    EXPECT_TRUE(ui.VehicleStatusShown()) << when;
    EXPECT_TRUE(ui.ActionsEnabled()) << when;
    EXPECT_TRUE(ui.Menu().Entries().empty()) << when;
    EXPECT_FALSE(ui.GetInterfaceFlag()) << when;
  }

  bool silenced_;
  RecordingSoundScene sounds_;
  vorn::test::RecordingFrameFunctions recorder_;
  std::unique_ptr<ParamFile> config_;
};

TEST_F(InGameUITest, TheMandatoryKeysAloneBuildAUIWithoutAReport) {
  const std::unique_ptr<InGameUI> ui = Make(ConfigText(MandatoryClasses()));
  // On failure the recorded reports are printed, which shows the entry that was not found.
  EXPECT_FALSE(NoEntryReported()) << testing::PrintToString(
      recorder_.Texts(vorn::test::Slot::ErrorMessageLevel));
  EXPECT_FALSE(ui->IsXboxStyle());
  EXPECT_FALSE(ui->IsPadStyle());
  EXPECT_EQ(ui->GetHitZonesTexture(), nullptr);
  EXPECT_EQ(ui->GetHitZonesShadow(), 0) << "an absent class leaves no unset shadow";
  EXPECT_NE(ui->GetCueTexture(), nullptr);
  // The fixture's {1, 0, 0, 1} in packed form, alpha first.
  EXPECT_EQ(ui->GetCueEnemyColor().value, 0xFFFF0000u);
  // Without "align" the menu stands at its right and bottom, aligned 5.
  EXPECT_EQ(ui->Menu().Look().align, 5);
  EXPECT_FLOAT_EQ(ui->Menu().Look().x, 0.9f);
  EXPECT_FLOAT_EQ(ui->Menu().Look().y, 0.8f);
  EXPECT_FALSE(ui->Menu().IsUp()) << "the menu starts hidden";
  ExpectAllOn(*ui, "after construction");
}

TEST_F(InGameUITest, AnAlignedMenuReadsItsPositionAndAMissingMenuKeyIsReported) {
  auto classes = MandatoryClasses();
  // Once "align" is present, "x" and "y" give the position, and the fixture's "right" and "bottom"
  // no longer decide it.
  classes["Actions"]["align"] = "2";
  classes["Actions"]["x"] = "0.1";
  classes["Actions"]["y"] = "0.2";
  const std::unique_ptr<InGameUI> aligned = Make(ConfigText(classes));
  EXPECT_FALSE(NoEntryReported());
  EXPECT_EQ(aligned->Menu().Look().align, 2);
  EXPECT_FLOAT_EQ(aligned->Menu().Look().x, 0.1f);
  EXPECT_FLOAT_EQ(aligned->Menu().Look().y, 0.2f);

  // Starting from a fresh map also drops the three alignment keys, leaving the erased key as the
  // one difference from the plain configuration.
  classes = MandatoryClasses();
  classes["DefaultAction"].erase("sizeNext");
  const std::unique_ptr<InGameUI> missing = Make(ConfigText(classes));
  EXPECT_TRUE(NoEntryReported());
  // The missing size reads as 0, while offsetY still arrives, so one absent key does not end the
  // reading of its class.
  EXPECT_FLOAT_EQ(missing->Menu().DefaultLook().fontNext.size, 0.0f);
  EXPECT_FLOAT_EQ(missing->Menu().DefaultLook().offsetY, 0.02f) << "the read goes on";
}

TEST_F(InGameUITest, InitTurnsEverySwitchOnAndEmptiesTheMenu) {
  const std::unique_ptr<InGameUI> ui = Make(ConfigText(MandatoryClasses()));
  // Hiding the HUD also turns off the vehicle status, which is checked below. Both switches are
  // off before Init, so the checks after it cannot pass on leftover state.
  ui->ShowHud(false);
  ui->ShowCursor(false);
  EXPECT_FALSE(ui->IsCursorShown());
  EXPECT_FALSE(ui->VehicleStatusShown());
  ui->Init();
  ExpectAllOn(*ui, "after Init");
  // The action manager's reset is the same Init.
  ui->ShowHud(false);
  // Called through the base class, the way a caller that knows only the action manager would reach
  // it.
  static_cast<ActionManager&>(*ui).ClearActions();
  ExpectAllOn(*ui, "after the manager's reset");
}

TEST_F(InGameUITest, ForgettingAnyObjectPointsTheCursorStraightAhead) {
  const std::unique_ptr<InGameUI> ui = Make(ConfigText(MandatoryClasses()));
  EXPECT_EQ(ui->CursorDirection(), Vector3(0.0f, 0.0f, 1.0f));
  ui->ResetTargets();
  EXPECT_EQ(ui->GetCursorObject(), nullptr);
  {
    // The camera is in place just for this block. With its identity matrix, the direction set
    // along x is read back unchanged.
    const SceneCameraWorld world;
    ui->SetCursorDirection(Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(ui->CursorDirection(), Vector3(1.0f, 0.0f, 0.0f));
  }
  // Even a null object resets the direction, so the reset does not depend on the object being the
  // one under the cursor.
  ui->ForgetObject(nullptr);
  EXPECT_EQ(ui->CursorDirection(), Vector3(0.0f, 0.0f, 1.0f));
}

TEST_F(InGameUITest, AHintPlaysItsSoundOnlyWhenAskedWithSomethingToShow) {
  const std::unique_ptr<InGameUI> ui = Make(ConfigText(MandatoryClasses()));
  // Hints are stamped with the global game time, so the test sets it to known values and returns
  // it to zero at the end.
  GlobalGameTime = Time(5000);
  ui->ShowTaskHint(RString(), true);
  EXPECT_EQ(ui->HintTime(), Time(5000)) << "an empty task hint still stamps the time";
  EXPECT_TRUE(sounds_.opened.empty());
  // Each of these two calls lacks one condition: the first asks for sound but has no hint, the
  // second has a text but does not ask for sound.
  ui->ShowHint(nullptr, true);
  ui->ShowTaskHint(RString("Go"), false);
  EXPECT_TRUE(sounds_.opened.empty());
  // A later time than the first stamp, so the check on 7000 shows that the new hints stamped it
  // again.
  GlobalGameTime = Time(7000);
  ui->ShowTaskHint(RString("Go"), true);
  // The UI's own pointer serves as a hint that is not null.
  ui->ShowHint(ui.get(), true);
  EXPECT_EQ(ui->HintTime(), Time(7000));
  // Two hints, two sounds. The test stops here on any other count, since the lines below index the
  // list.
  ASSERT_EQ(sounds_.opened.size(), 2u);
  EXPECT_EQ(sounds_.opened[0].name, "sounds\\hint.wss");
  EXPECT_FLOAT_EQ(sounds_.opened[0].volume, 0.5f);
  EXPECT_FLOAT_EQ(sounds_.opened[0].frequency, 1.2f);

  auto silent = MandatoryClasses();
  silent["Hint"]["sound[]"] = "{\"\", 1, 1}";
  const std::unique_ptr<InGameUI> quiet = Make(ConfigText(silent));
  // Both UIs open their sounds in the same scene, so the two waves from the first are cleared
  // before the second is tried.
  sounds_.opened.clear();
  quiet->ShowHint(quiet.get(), true);
  EXPECT_TRUE(sounds_.opened.empty()) << "no file, no sound";
  GlobalGameTime = Time(0);
}

TEST_F(InGameUITest, TheServersListsReachTheManager) {
  const std::unique_ptr<InGameUI> ui = Make(ConfigText(MandatoryClasses()));
  // The lists differ in length and in action types, 5 against 6 and 7, so a swap of the two would
  // be noticed.
  const std::vector<UIAction> mine{UIAction(Ref<Action>(new ActionBasic(5, nullptr)))};
  const std::vector<UIAction> target{UIAction(Ref<Action>(new ActionBasic(6, nullptr))),
                                     UIAction(Ref<Action>(new ActionBasic(7, nullptr)))};
  // The lists are handed over through the AbstractUI interface and read back from the concrete UI.
  AbstractUI& abstract = *ui;
  abstract.SetActionLists(mine, target);
  ASSERT_EQ(ui->MyActions().size(), 1u);
  ASSERT_EQ(ui->TargetActions().size(), 2u);
  // Type 7 was given second and is found second, so the order of the list is kept.
  EXPECT_EQ(ui->TargetActions()[1].action->Type(), 7);
}

}  // namespace
}  // namespace in_game_ui_test
