#pragma once
// An economy over a scratch folder that stands for the server's working
// folder, running the mission "M" on the world "W", with the report log's
// lines recorded (written although the logs are silenced in tests).

#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_resolver.h"
#include "tests/economy/economy_fixture.h"
#include "tests/support/temp_dir.h"

class StorageFolderFixture : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    previousRoots_ = platform::DiskPaths().Roots();
    platform::DiskPaths().SetRoots({dir_.Path().string()});
    world_.missionName = "M";
    world_.worldName = "W";
    previousFunctions_ = InstallFrameFunctions(&report_);
  }
  void TearDown() override {
    InstallFrameFunctions(previousFunctions_);
    platform::DiskPaths().SetRoots(previousRoots_);
    EconomyFixture::TearDown();
  }
  std::filesystem::path DiskPath(const std::string& enginePath) const {
    return *platform::DiskPaths().Resolve(enginePath);
  }
  std::string Read(const std::string& enginePath) const {
    return vorn::test::TempDir::Read(DiskPath(enginePath));
  }

  vorn::test::TempDir dir_;
  ReportLogLines report_;
  ReportLinesWhileSilenced reportWritten_;

 private:
  std::vector<std::string> previousRoots_;
  AppFrameFunctions* previousFunctions_ = nullptr;
};
