// The older banks in the engine file system: mounting the open banks and
// bank files, reading and listing their entries, refusing writes, and the
// search order of loose files, archives and banks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "banks/bank_registry.h"
#include "src/system/file_system_posix.h"
#include "tests/banks/bank_fixture.h"
#include "tests/src/system/support/engine_files.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

std::string SourceFile(const std::string& relative) { return vorn::test::ReadSourceFile(relative); }

// Reaches the bank opening that the search order hides behind directories.
class OpenableFileSystem final : public IFileSystemPosix {
 public:
  using IFileSystemPosix::IFileSystemPosix;
  VFile* OpenInMount(int32_t index, const char* path, int mode) {
    return OpenBankFile(MountAt(index).Get(), path, path, mode);
  }
};

class BankMountTest : public ::testing::Test {
 protected:
  BankMountTest() {
    // The sample's core bank, packed from its sources as the sample data's
    // build packs it: the configuration packed, the other entries stored.
    folder_.WriteBank(
        "addons/core",
        vorn::test::ExtendedBank(
            {{"prefix", "core"}},
            {vorn::test::BankEntry("config.cpp", SourceFile("data/sample/source/core/config.cpp"),
                                   true),
             vorn::test::BankEntry("stringtable.csv",
                                   SourceFile("data/sample/source/core/stringtable.csv")),
             vorn::test::BankEntry("texts\\readme.txt",
                                   SourceFile("data/sample/source/core/texts/readme.txt"))}));
    bank_ = folder_.Open("addons/core");
    AddBank(bank_.Get());
  }

  std::vector<std::string> List(const char* pattern) {
    std::vector<std::string> names;
    FindData data;
    VFindFile* const search = fileSystem_.FindFile(pattern, data, kFindIncludeArchives, -1);
    if (search == nullptr) return names;
    do names.push_back(data.name + ":" + std::to_string(data.attributes));
    while (search->FindNext(data));
    search->Close();
    return names;
  }

  vorn::test::BankDataFolder folder_;
  Ref<QFBank> bank_;
  OpenableFileSystem fileSystem_{false, 16};
};

TEST_F(BankMountTest, OpenBanksMountAndTheirFilesReadAndList) {
  ASSERT_EQ(GetBankCount(), 1);
  fileSystem_.AddBanks();
  ASSERT_EQ(fileSystem_.GetFileSystemCount(), 1);
  EXPECT_EQ(fileSystem_.GetFileSystemName(0), "core\\");

  const std::string readme = SourceFile("data/sample/source/core/texts/readme.txt");
  ASSERT_FALSE(readme.empty());
  EXPECT_EQ(test::ReadThrough(fileSystem_, "core\\texts\\readme.txt"), readme);
  EXPECT_EQ(test::ReadThrough(fileSystem_, "core/texts/readme.txt"), readme);
  // A packed entry reads unpacked.
  EXPECT_EQ(test::ReadThrough(fileSystem_, "core\\config.cpp"),
            SourceFile("data/sample/source/core/config.cpp"));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "core\\missing.txt"), std::nullopt);
  EXPECT_TRUE(fileSystem_.FileExist("core\\stringtable.csv", kFindIncludeArchives, -1));
  EXPECT_FALSE(fileSystem_.FileExist("core\\stringtable.csv", 0, -1));

  EXPECT_EQ(List("core\\texts\\*"), std::vector<std::string>{"readme.txt:16"});
  EXPECT_EQ(List("core\\*").size(), 3u);
  EXPECT_EQ(List("core\\texts\\readme.txt"), std::vector<std::string>{}) << "no final '*'";

  // ReadAt leaves the position Read goes on from; the record names the entry.
  VFile* const file = fileSystem_.OpenFile("core\\texts\\readme.txt", kFileOpenRead);
  ASSERT_NE(file, nullptr);
  char head[4];
  ASSERT_EQ(file->Read(head, 4), 4u);
  char later[3];
  EXPECT_EQ(file->ReadAt(later, 6, 3), 3u);
  EXPECT_EQ(std::string(later, 3), readme.substr(6, 3));
  EXPECT_EQ(file->GetPos(), 4u);
  file->Seek(1000000, 0);
  EXPECT_EQ(file->GetPos(), file->GetSize());
  FindData info;
  ASSERT_TRUE(file->GetInfo(info));
  EXPECT_EQ(info.name, "texts\\readme.txt");
  EXPECT_EQ(file->Write("x", 1), 0u);

  file->Close();

  // Banks are read-only, even for an entry that exists.
  for (const int mode : {kFileOpenWrite, kFileOpenAppend}) {
    EXPECT_EQ(fileSystem_.OpenInMount(0, "core\\texts\\readme.txt", mode), nullptr) << mode;
  }
  VFile* const read = fileSystem_.OpenInMount(0, "core\\texts\\readme.txt", kFileOpenRead);
  ASSERT_NE(read, nullptr);
  read->Close();
  EXPECT_EQ(fileSystem_.OpenFile("core\\texts\\readme.txt", kFileOpenWrite), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder_.DiskPath("core/texts/readme.txt")));

  // A bank closed since it was mounted is no longer read.
  ClearBanks();
  EXPECT_EQ(test::ReadThrough(fileSystem_, "core\\texts\\readme.txt"), std::nullopt);
  EXPECT_EQ(List("core\\*"), std::vector<std::string>{});
}

TEST_F(BankMountTest, AddPathMountsBankFilesAndBankPrefixesOnce) {
  ASSERT_TRUE(fileSystem_.AddPath("addons/core.pbo", 0, "core\\", 1000, 0));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "core\\stringtable.csv"),
            SourceFile("data/sample/source/core/stringtable.csv"));
  // Mounted already, in another letter case and with a trailing separator.
  EXPECT_TRUE(fileSystem_.AddPath("ADDONS\\core.pbo\\", 0, "again", 1001, 0));
  EXPECT_EQ(fileSystem_.GetFileSystemCount(), 1);
  // Nothing on disk, but inside a bank's prefix: a directory mount.
  EXPECT_TRUE(fileSystem_.AddPath("core\\texts", 0, "texts", 5, 0));
  EXPECT_EQ(fileSystem_.GetFileSystemCount(), 2);
  EXPECT_FALSE(fileSystem_.AddPath("nowhere\\at\\all", 0, "none", 6, 0));
}

TEST(BankOrderTest, LongerPrefixesMountFirst) {
  vorn::test::BankDataFolder folder;
  std::vector<Ref<QFBank>> banks;
  for (const char* prefix : {"p\\ten_chars", "p\\a_prefix_of_twenty_five", "p\\seventeen_chars"}) {
    const std::string name = std::string("bank") + std::to_string(banks.size());
    folder.WriteBank(name, vorn::test::ExtendedBank({{"prefix", prefix}},
                                                    {vorn::test::BankEntry("x.txt", "x")}));
    banks.push_back(folder.Open(name));
    AddBank(banks.back().Get());
  }
  IFileSystemPosix fileSystem(false, 4);
  fileSystem.AddBanks();
  ASSERT_EQ(fileSystem.GetFileSystemCount(), 3);
  EXPECT_EQ(fileSystem.GetFileSystemName(0), "p\\a_prefix_of_twenty_five\\");  // order 1000
  EXPECT_EQ(fileSystem.GetFileSystemName(1), "p\\seventeen_chars\\");          // 1001
  EXPECT_EQ(fileSystem.GetFileSystemName(2), "p\\ten_chars\\");                // 1002
  EXPECT_EQ(test::ReadThrough(fileSystem, "p\\seventeen_chars\\x.txt"), "x");
}

// The sample archive with its loose overrides, and a bank behind both.
TEST_F(BankMountTest, LooseFilesWinOverTheArchiveAndTheBankAnswersLast) {
  folder_.WriteFile("engine/engine_data.pac", SourceFile("data/sample/engine/engine_data.pac"));
  folder_.WriteFile("loose/config/engine.cfg",
                    SourceFile("data/sample/engine/loose/config/engine.cfg"));
  ASSERT_TRUE(fileSystem_.AddPath("loose", 0, "loose", 10, 0));
  ASSERT_TRUE(fileSystem_.AddPath("engine/engine_data.pac", 0, "engine", 20, 0));
  fileSystem_.AddBanks();

  EXPECT_EQ(test::ReadThrough(fileSystem_, "config/engine.cfg"),
            SourceFile("data/sample/engine/loose/config/engine.cfg"));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "$engine:config/engine.cfg"),
            SourceFile("data/sample/source/engine_pack/config/engine.cfg"));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "scripts/ai/patrol.txt"),
            SourceFile("data/sample/source/engine_pack/scripts/ai/patrol.txt"));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "core\\texts\\readme.txt"),
            SourceFile("data/sample/source/core/texts/readme.txt"));
}

// The committed archive must be what its source folder packs to: a file
// added to the folder but not packed (or a stale copy) is missing or wrong
// on a server that reads the archive.
TEST(EngineArchiveTest, EveryPackSourceFileReadsThroughTheArchiveUnchanged) {
  vorn::test::BankDataFolder folder;
  folder.WriteFile("engine/engine_data.pac", SourceFile("data/sample/engine/engine_data.pac"));
  IFileSystemPosix fileSystem{false, 16};
  ASSERT_TRUE(fileSystem.AddPath("engine/engine_data.pac", 0, "engine", 20, 0));

  const std::filesystem::path sourceRoot =
      vorn::test::SourceTree() / "data/sample/source/engine_pack";
  std::vector<std::string> sourceFiles;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceRoot)) {
    if (entry.is_regular_file())
      sourceFiles.push_back(entry.path().lexically_relative(sourceRoot).generic_string());
  }
  ASSERT_FALSE(sourceFiles.empty());
  for (const std::string& relative : sourceFiles) {
    SCOPED_TRACE(relative);
    EXPECT_EQ(test::ReadThrough(fileSystem, ("$engine:" + relative).c_str()),
              SourceFile("data/sample/source/engine_pack/" + relative));
  }
  // The player's graph sits at the archive's root, where its sub-files'
  // paths are read from.
  EXPECT_EQ(test::ReadThrough(fileSystem, "player.agr"),
            SourceFile("data/sample/source/engine_pack/player.agr"));
  EXPECT_EQ(test::ReadThrough(fileSystem, "Anims/human/player_states.agr"),
            SourceFile("data/sample/source/engine_pack/Anims/human/player_states.agr"));
}

}  // namespace
}  // namespace zrn
