#include "economy/storage_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "economy/economy_start_up.h"
#include "economy/storage_category.h"
#include "platform/path_resolver.h"
#include "tests/economy/economy_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;
using Strings = std::vector<std::string>;

ValuePackBuffer Bytes(const std::string& text) {
  ValuePackBuffer buffer;
  buffer.InitEmpty();
  EXPECT_TRUE(buffer.Put(text.data(), text.size()));
  return buffer;
}

class StorageFileWriterTest : public EconomyFixture {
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
  std::string Read(const std::string& enginePath) const {
    return TempDir::Read(*platform::DiskPaths().Resolve(enginePath));
  }
  std::filesystem::path DiskPath(const std::string& enginePath) const {
    return *platform::DiskPaths().Resolve(enginePath);
  }
  // An active economy writing its own files below the scratch folder.
  CentralEconomy& Saving() {
    GetCentralEconomySettings().economyActive = true;
    GetCentralEconomySettings().lootHistory = 1;
    CentralEconomy& economy = CentralEconomy::Create();
    economy.UpdateStoragePaths();
    EXPECT_TRUE(economy.FindStorageCategory(1)->CreateFolders(1));
    economy.CreateRootClass();
    return economy;
  }

  TempDir dir_;
  // The report's failure lines, without the notices of steps not built.
  Strings Failures() const {
    Strings failures;
    for (const std::string& line : report_.lines) {
      if (line.rfind("!!!", 0) == 0) failures.push_back(line);
    }
    return failures;
  }

  ReportLogLines report_;
  ReportLinesWhileSilenced reportWritten_;

 private:
  std::vector<std::string> previousRoots_;
  AppFrameFunctions* previousFunctions_ = nullptr;
};

TEST_F(StorageFileWriterTest, FilesReachTheDiskInOrderAndAFailureIsAnsweredOnce) {
  std::filesystem::create_directories(dir_.Path() / "folder");
  StorageFileWriter writer;
  // The same file twice: the later bytes win, so the order held.
  writer.Hand("folder/a.bin", Bytes("first"));
  writer.Hand("folder/b.bin", Bytes("other"));
  writer.Hand("folder/a.bin", Bytes("second"));
  EXPECT_TRUE(writer.Wait());
  EXPECT_EQ(Read("folder/a.bin"), "second_EOF");
  EXPECT_EQ(Read("folder/b.bin"), "other_EOF");

  // A folder in the way of the file: the write fails, the folder stays.
  std::filesystem::create_directories(dir_.Path() / "folder" / "taken.bin");
  writer.Hand("folder/taken.bin", Bytes("lost"));
  writer.Hand("folder/b.bin", Bytes("after"));
  EXPECT_FALSE(writer.Wait());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "folder" / "taken.bin"));
  EXPECT_EQ(Read("folder/b.bin"), "after_EOF");
  ASSERT_EQ(Failures().size(), 1u);
  EXPECT_EQ(
      Failures()[0].rfind("!!! Failed to write [Storage] data to file \"folder/taken.bin\"", 0), 0u)
      << Failures()[0];
  EXPECT_TRUE(writer.Wait());
}

TEST_F(StorageFileWriterTest, FilesStillQueuedAreWrittenBeforeTheWriterGoes) {
  std::filesystem::create_directories(dir_.Path() / "folder");
  {
    StorageFileWriter writer;
    for (int i = 0; i < 20; ++i) {
      writer.Hand("folder/f" + std::to_string(i) + ".bin", Bytes(std::string(1000, 'a' + i)));
    }
  }
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Read("folder/f" + std::to_string(i) + ".bin"), std::string(1000, 'a' + i) + "_EOF")
        << i;
  }
}

TEST_F(StorageFileWriterTest, TheStartUpSaveWaitsForTheDiskAndFailsWhenAFileCannotBeWritten) {
  CentralEconomy& economy = Saving();
  ASSERT_TRUE(SaveEconomyAtStartUp(economy));
  const std::string base = economy.FindStorageCategory(0)->PathOfCopy(0, -1);
  const std::string core = economy.FindStorageCategory(1)->PathOfCopy(0, -1);
  // On disk when it answers.
  EXPECT_TRUE(std::filesystem::is_regular_file(DiskPath(base)));
  EXPECT_TRUE(std::filesystem::is_regular_file(DiskPath(core)));
  const std::string before = Read(base);
  EXPECT_TRUE(Failures().empty());

  // The core file's place is taken: the save fails and says so, the base
  // file written after it is still there.
  std::filesystem::remove(DiskPath(core));
  std::filesystem::create_directories(DiskPath(core));
  EXPECT_FALSE(SaveEconomyAtStartUp(economy));
  const Strings failures = Failures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].rfind("!!! Failed to write [Storage] data to file \"" + core + "\"", 0), 0u)
      << failures[0];
  EXPECT_EQ(failures[1], "!!! Save of storage file failed...");
  EXPECT_EQ(Read(base).size(), before.size());

  // A periodic save only hands its files over; the next wait tells.
  std::filesystem::remove(DiskPath(core));
  EXPECT_TRUE(economy.Save(CentralEconomy::kSaveCore));
  EXPECT_TRUE(economy.SaveAndWait(0));
  EXPECT_TRUE(std::filesystem::is_regular_file(DiskPath(core)));
}

}  // namespace
