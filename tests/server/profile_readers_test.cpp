// The server's readers of the user profile: the drawing engine takes its
// interface settings when the profile is applied at the world start-up.

#include "server/profile_readers.h"

#include <gtest/gtest.h>

#include "engine/null_engine/engine_dummy.h"
#include "missions/user_profile.h"
#include "tests/missions/user_profile_folder.h"

namespace {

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
    engine_.SetBrightness(1.2f);
    UseProfile(c.name);
    WriteProfile(c.profile);
    LoadUserProfileSettings();
    EXPECT_FLOAT_EQ(engine_.GetBrightness(), c.brightness);
  }
}

}  // namespace
