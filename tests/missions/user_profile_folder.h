#pragma once
// A fresh user data folder for a test's user profiles, with the launch
// settings that name the profile; both are put back afterwards.

#include <filesystem>
#include <string>

#include "app/startup_data.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {

class UserProfileFolder {
 protected:
  UserProfileFolder() : previousFolder_(UserDataFolder()), previousLaunch_(TheLaunchSettings()) {
    SetUserDataFolder(dir_.Path().string());
  }
  ~UserProfileFolder() {
    TheLaunchSettings() = previousLaunch_;
    SetUserDataFolder(previousFolder_);
  }
  UserProfileFolder(const UserProfileFolder&) = delete;
  UserProfileFolder& operator=(const UserProfileFolder&) = delete;

  // Each test names its own profile: the file layer keeps what it read.
  void UseProfile(const std::string& name) {
    TheLaunchSettings().playerName = name;
    TheLaunchSettings().playerNameFromCommandLine = true;
  }
  void WriteProfile(const std::string& text) {
    const std::filesystem::path path = UserProfilePath();
    std::filesystem::create_directories(path.parent_path());
    dir_.Write(std::filesystem::relative(path, dir_.Path()).string(), text);
  }

 private:
  std::string previousFolder_;
  LaunchSettings previousLaunch_;

 protected:
  TempDir dir_;
};

}  // namespace vorn::test
