// The server's readers of the user profile: the input takes its bindings
// and the drawing engine its interface settings when the profile is
// applied at the world start-up.

#include "server/profile_readers.h"

#include <gtest/gtest.h>

#include "engine/null_engine/engine_dummy.h"
#include "input/input.h"
#include "missions/user_profile.h"
#include "tests/missions/user_profile_folder.h"

namespace {

// Swaps the process-wide drawing engine and profile readers for the length of one test and puts
// the previous ones back afterwards, so a profile loaded here acts on this fixture's own engine.
class ServerProfileReadersTest : public ::testing::Test, public vorn::test::UserProfileFolder {
 protected:
  ServerProfileReadersTest()
      : previousEngine_(InstallDrawingEngine(&engine_)),
        previousReaders_(InstallProfileSettingsReaders(nullptr)) {
    InstallServerProfileReaders();
  }
  ~ServerProfileReadersTest() override {
    InstallProfileSettingsReaders(previousReaders_);
    InstallDrawingEngine(previousEngine_);
  }

  // Declared before the two saved pointers because members initialize in declaration order: the
  // engine must be constructed before its address is installed.
  EngineDummy engine_;
  Engine* previousEngine_;
  ProfileSettingsReaders* previousReaders_;
};

TEST_F(ServerProfileReadersTest, TheProfilesBrightnessReachesTheEngineClampedElseTheDefault) {
  struct Case {
    const char* name;
    const char* profile;
    float brightness;
  };
  const Case cases[] = {
      {"Dim", "brightness = 0.75;", 0.75f},
      {"Glaring", "brightness = 3;", 1.5f},
      {"Plain", "blood = 0;", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 1.2 matches no expected result, so a load that leaves the brightness alone fails each case;
    // "Plain" names no brightness and must still return to 1.0.
    engine_.SetBrightness(1.2f);
    UseProfile(c.name);
    WriteProfile(c.profile);
    LoadUserProfileSettings();
    EXPECT_FLOAT_EQ(engine_.GetBrightness(), c.brightness);
  }
}

TEST_F(ServerProfileReadersTest, TheProfilesKeysReachTheInput) {
  CreateInput();
  UseProfile("Keys");
  WriteProfile("keyFire[] = {57, 58};\nfov = 2.0;\n");
  LoadUserProfileSettings();
  const ActionBinding& fire = TheInput()->CustomBindings()[FindUserActionIndex("Fire")];
  EXPECT_EQ(fire.keys, (std::vector<InputKey>{57, 58}));
  // The profile's 2.0 comes back as the upper limit. These checks are non-fatal, so a failure
  // still reaches DestroyInput.
  EXPECT_FLOAT_EQ(TheInput()->Fov(), Input::kMaxFov);
  DestroyInput();
}

}  // namespace
