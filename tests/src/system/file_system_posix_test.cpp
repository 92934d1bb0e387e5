/*
 * Runs the engine file system against real folders in a temporary directory and compares its
 * answers with what the disk holds. Most tests share a fixture with two directory mounts, where
 * the mount of lower order is asked first and a $name: prefix or a mount index narrows the search
 * to one of them. The start-up tests build their own file system, since they check what exists
 * before and after its lifetime. The last fixture also sets the process's allowed data folders,
 * which it has to clear again.
 */
#include "src/system/file_system_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/path_resolver.h"
#include "platform/process.h"
#include "tests/src/system/support/engine_files.h"
#include "tests/support/recording_frame_functions.h"

namespace zrn {
namespace {

// Every match of a search, in order; empty when it finds nothing.
std::vector<std::string> SearchNames(FileSystem& fileSystem, const char* pattern,
                                     uint32_t flags = 0, int32_t mountIndex = -1) {
  std::vector<std::string> names;
  FindData data;
  // FindFile fills data with the first match itself, so the names are collected in a do-while; a
  // plain while on FindNext would drop that first match.
  VFindFile* const search = fileSystem.FindFile(pattern, data, flags, mountIndex);
  if (search == nullptr) return names;
  do {
    names.push_back(data.name);
  } while (search->FindNext(data));
  search->Close();
  return names;
}

class PosixLayerTest : public test::EngineFilesTest {
 protected:
  void SetUp() override {
    // Order 1 puts "one" ahead of "two", so a name present in both is answered from "one", and new
    // files without a prefix are made there.
    ASSERT_TRUE(fileSystem_.AddPath(Folder("one").c_str(), 0, "one", 1, 0));
    ASSERT_TRUE(fileSystem_.AddPath(Folder("two").c_str(), 0, "two", 2, 0));
  }
};

TEST_F(PosixLayerTest, FindFileMatchesPatternsWithoutRegardToCaseAcrossMounts) {
  Write("one/Missions/Alpha.SQM", "a");
  Write("one/Missions/beta.sqm", "bb");
  Write("one/Missions/notes.txt", "");
  Write("one/Missions/.hidden.sqm", "");
  // The question mark is a wildcard in a pattern, so this name is the one the search has to leave
  // out.
  Write("one/Missions/odd?.sqm", "");
  Write("two/missions/Gamma.sqm", "ccc");
  // A directory whose name fits the pattern is a match like a file, so it appears in the expected
  // list below.
  Folder("one/Missions/Sub.sqm");

  EXPECT_EQ(
      SearchNames(fileSystem_, "missions\\*.SQM"),
      (std::vector<std::string>{".hidden.sqm", "Alpha.SQM", "beta.sqm", "Sub.sqm", "Gamma.sqm"}))
      << "names an engine path cannot spell are skipped; the next mount continues the search";
  EXPECT_EQ(SearchNames(fileSystem_, "$two:missions/*.sqm"),
            (std::vector<std::string>{"Gamma.sqm"}));
  // Mount indexes count from 0 in mount order, so 1 selects "two", just as the prefix did above.
  EXPECT_EQ(SearchNames(fileSystem_, "missions/*.sqm", 0, 1),
            (std::vector<std::string>{"Gamma.sqm"}));
  EXPECT_EQ(SearchNames(fileSystem_, "MISSIONS/b?ta.*"), (std::vector<std::string>{"beta.sqm"}));
  EXPECT_TRUE(SearchNames(fileSystem_, "missions/*.none").empty());
  EXPECT_TRUE(SearchNames(fileSystem_, "nowhere/*").empty());

  // SearchNames keeps only the names, so the whole records are gathered here by hand to check
  // size, attributes and time.
  FindData data;
  VFindFile* const search = fileSystem_.FindFile("missions/*", data, 0, -1);
  ASSERT_NE(search, nullptr);
  std::map<std::string, FindData> found;
  do {
    found[data.name] = data;
  } while (search->FindNext(data));
  search->Close();
  EXPECT_EQ(found["beta.sqm"].size, 2u);
  EXPECT_EQ(found["beta.sqm"].attributes, 0);
  EXPECT_EQ(found[".hidden.sqm"].attributes, kFileAttributeHidden);
  EXPECT_EQ(found["Sub.sqm"].attributes, kFileAttributeDirectory);
  // The year must be the full calendar year; one counted from 1900, as in struct tm, would be a
  // little over 100 and fail.
  EXPECT_GE(found["beta.sqm"].lastWriteTime.year, 2020);
}

TEST_F(PosixLayerTest, FindFileOnAPhysicalPattern) {
  Write("one/a.cfg", "");
  Write("one/b.txt", "");
  // The pattern is an absolute disk path, so it names its folder without going through a mount,
  // yet letter case is still ignored: *.CFG finds a.cfg.
  EXPECT_EQ(SearchNames(fileSystem_, (Folder("one") + "/*.CFG").c_str()),
            (std::vector<std::string>{"a.cfg"}));
}

TEST_F(PosixLayerTest, DirectoriesAreMadeLevelByLevelAndAnExistingOneIsSuccess) {
  EXPECT_TRUE(fileSystem_.MakeDirectory("made"));
  EXPECT_TRUE(std::filesystem::is_directory(temp_.Path() / "one/made"));
  EXPECT_TRUE(fileSystem_.MakeDirectory("made")) << "an existing directory counts as made";
  // MakeDirectory makes a single level, so the missing parent "absent" is enough to fail it.
  // MakeDirectories, used below, makes a, a/b and a/b/c in turn.
  EXPECT_FALSE(fileSystem_.MakeDirectory("absent/child")) << "a missing parent fails at once";
  EXPECT_FALSE(Exists("two/absent"));

  EXPECT_TRUE(fileSystem_.MakeDirectories("$two:a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(temp_.Path() / "two/a/b/c"));
  EXPECT_TRUE(fileSystem_.MakeDirectories("$two:a/b/c"));
  Write("one/plain", "");
  EXPECT_FALSE(fileSystem_.MakeDirectories("plain/sub")) << "a file in the way";
  EXPECT_FALSE(fileSystem_.MakeDirectories("plain"));

  // Neither phys nor x exists yet, so a physical path also has its missing parents made.
  const std::string physical = (temp_.Path() / "phys/x/y").string();
  EXPECT_TRUE(fileSystem_.MakeDirectories(physical.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(physical));
}

TEST_F(PosixLayerTest, DeleteFileRefusesReadOnlyEntriesAndRemovesOnlyEmptyDirectories) {
  const std::string locked = Write("one/locked.txt", "keep");
  // On POSIX, removing a name needs write permission on the directory and not on the file, so
  // unlink alone would succeed here. The refusal has to come from the file system's own look at
  // the mode.
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  Write("two/locked.txt", "second");
  EXPECT_FALSE(fileSystem_.DeleteFile("locked.txt"));
  EXPECT_TRUE(Exists("one/locked.txt"));
  EXPECT_TRUE(Exists("two/locked.txt")) << "the search ends at the first mount holding the name";

  // Only "two" holds this name, so the search goes past "one"; compare locked.txt above, where the
  // first mount holding the name ended the search.
  Write("two/gone.txt", "");
  EXPECT_TRUE(fileSystem_.DeleteFile("gone.txt"));
  EXPECT_FALSE(Exists("two/gone.txt"));
  EXPECT_FALSE(fileSystem_.DeleteFile("gone.txt"));

  Write("one/full/file.txt", "");
  EXPECT_FALSE(fileSystem_.DeleteFile("full"));
  Folder("one/empty");
  EXPECT_TRUE(fileSystem_.DeleteFile("empty"));
  EXPECT_FALSE(Exists("one/empty"));

  // This file lies beside the mount folders and inside none of them, so it can be reached by its
  // physical path alone.
  const std::string physical = Write("phys.txt", "");
  EXPECT_TRUE(fileSystem_.DeleteFile(physical.c_str()));
  EXPECT_FALSE(Exists("phys.txt"));
}

TEST_F(PosixLayerTest, AttributesMapFromTheDisk) {
  Write("one/plain.txt", "");
  Write("one/.profile", "");
  const std::string locked = Write("one/locked.txt", "");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  Folder("one/dir");
  struct Case {
    const char* path;
    int32_t attributes;
  };
  // A leading dot reads as hidden, a mode without write permission as read-only, and a plain file
  // has no bits at all. The last row asks for plain.txt in capitals and must get the same answer.
  const Case cases[] = {
      {"plain.txt", 0},
      // Without the prefix a leading dot would make it a physical path.
      {"$one:.profile", kFileAttributeHidden},
      {"locked.txt", kFileAttributeReadOnly},
      {"dir", kFileAttributeDirectory},
      {"PLAIN.TXT", 0},
  };
  for (const Case& c : cases) {
    FindData info;
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(fileSystem_.GetFileInfo(c.path, info));
    EXPECT_EQ(info.attributes, c.attributes);
  }
}

// Lookups over several mounts are answered from kept folder listings; files
// made or removed behind the file system's back must still be seen.
TEST_F(PosixLayerTest, FilesMadeOrRemovedOnDiskAfterALookupAreSeen) {
  // This miss comes first on purpose: it gives the file system a chance to remember the folders
  // without the file, and the lookup after the write must not repeat that answer.
  EXPECT_FALSE(fileSystem_.FileExist("Later.txt", 0, -1));
  const std::string later = Write("two/later.TXT", "two");
  EXPECT_TRUE(fileSystem_.FileExist("Later.txt", 0, -1));
  EXPECT_EQ(test::ReadThrough(fileSystem_, "LATER.txt"), "two");
  Write("one/LATER.txt", "one");  // a lower order wins once it exists
  EXPECT_EQ(test::ReadThrough(fileSystem_, "later.txt"), "one");
  // Both copies go, so a remembered listing of either folder would show up as a file still found.
  std::filesystem::remove(Folder("one") + "/LATER.txt");
  std::filesystem::remove(later);
  EXPECT_FALSE(fileSystem_.FileExist("Later.txt", 0, -1));
  EXPECT_FALSE(test::ReadThrough(fileSystem_, "later.txt"));
}

TEST_F(PosixLayerTest, WritesGoInChunksAndReadsStayWithinTheFile) {
  std::string data(70000, '\0');
  // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats: byte 1 is 7 and byte
  // 37 is 259 - 256 = 3. A byte dropped or doubled where two chunks meet shifts the rest and shows
  // in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  VFile* const out = fileSystem_.OpenFile("big.bin", kFileOpenWrite);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Write(data.data(), 70000), 70000u);
  EXPECT_EQ(out->GetPos(), 70000u);
  EXPECT_EQ(out->GetSize(), 70000u);
  out->Close();
  EXPECT_EQ(Read("one/big.bin"), data);

  VFile* const in = fileSystem_.OpenFile("big.bin", kFileOpenRead);
  ASSERT_NE(in, nullptr);
  char piece[4];
  // From 69,998 there are 70,000 - 69,998 = 2 bytes left, so a request for 4 is cut to 2. A start
  // beyond the end, as in the next call, gives 0.
  EXPECT_EQ(in->ReadAt(piece, 69998, 4), 2u) << "a read stops at the end";
  EXPECT_EQ(in->ReadAt(piece, 80000, 4), 0u);
  EXPECT_EQ(in->GetPos(), 0u) << "ReadAt leaves the position";
  // The second argument says where the offset counts from: 0 is the start and 1 the current
  // position. So 69,999 and then -1 lead to 69,998.
  EXPECT_TRUE(in->Seek(69999, 0));
  EXPECT_TRUE(in->Seek(-1, 1));
  EXPECT_EQ(in->GetPos(), 69998u);
  // 69,998 - 70,000 would be -2, before the start. The refused seek leaves the position alone,
  // which is why the next read still gets the last 2 bytes.
  EXPECT_FALSE(in->Seek(-70000, 1));
  EXPECT_EQ(in->Read(piece, 4), 2u);
  EXPECT_TRUE(in->IsEOF());
  EXPECT_EQ(in->Write("x", 1), 0u) << "a file opened for reading takes no writes";
  in->Close();
}

TEST_F(PosixLayerTest, AnOpenedFileStartsWithTheSizeAndPositionItsModeGives) {
  const struct {
    int mode;
    uint32_t size;
    uint32_t position;
  } cases[] = {
      {kFileOpenRead, 5, 0},
      {kFileOpenRead | kFileOpenNoReadAhead, 5, 0},
      {kFileOpenWrite, 0, 0},  // emptied
      {kFileOpenAppend, 5, 5},
  };
  for (const auto& each : cases) {
    // The file is written afresh for each mode, because opening it with kFileOpenWrite empties it
    // and would spoil the sizes expected of the following case.
    Write("one/sized.txt", "hello");
    VFile* const file = fileSystem_.OpenFile("sized.txt", each.mode);
    ASSERT_NE(file, nullptr) << each.mode;
    EXPECT_EQ(file->GetSize(), each.size) << each.mode;
    EXPECT_EQ(file->GetPos(), each.position) << each.mode;
    file->Close();
  }
}

TEST_F(PosixLayerTest, FullPathsAndTheExecutableDirectory) {
  const std::string current = platform::CurrentFolder();
  // The result has no trailing slash, backslashes become slashes, and a path that is already
  // absolute does not get the current folder put in front.
  EXPECT_EQ(fileSystem_.GetFullPath("."), current);
  EXPECT_EQ(fileSystem_.GetFullPath(".\\logs\\a.txt"), current + "/logs/a.txt");
  EXPECT_EQ(fileSystem_.GetFullPath("/abs\\x"), "/abs/x");
  EXPECT_EQ(fileSystem_.GetFullPath("rel"), current + "/rel");
  // No profile has been mounted in this fixture. The start-up test for MountProfile finds the
  // executable's folder here after that call.
  EXPECT_EQ(fileSystem_.ExecutableDirectory(), "");
}

TEST_F(PosixLayerTest, TheIOErrorCodeIsPerThreadAndClearedByItsRead) {
  fileSystem_.SetLastIOError(kIOErrorDeviceNotReady);
  // The start value of -1 differs from the expected 0, so the check below also proves that the
  // other thread ran and stored its answer. The join makes the value readable here without a race.
  int32_t seenElsewhere = -1;
  std::thread other([&] { seenElsewhere = fileSystem_.GetLastIOError(); });
  other.join();
  EXPECT_EQ(seenElsewhere, 0);
  EXPECT_EQ(fileSystem_.GetLastIOError(), kIOErrorDeviceNotReady);
  EXPECT_EQ(fileSystem_.GetLastIOError(), 0);
}

TEST_F(PosixLayerTest, AWriteThatDeliversNothingIsReportedToTheWritingThread) {
  // /dev/full takes no bytes: every write fails for want of space.
  VFile* const full = fileSystem_.OpenPhysicalFile("/dev/full", kFileOpenAppend);
  // The device belongs to the system and not to the test, so a machine without it skips the test
  // instead of failing it.
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  EXPECT_EQ(full->Write("bytes", 5), 0u);
  full->Close();
  // The code set by the failed write survives Close and waits for one read; the second read finds
  // 0.
  EXPECT_EQ(fileSystem_.GetLastIOError(), kIOErrorNothingWritten);
  EXPECT_EQ(fileSystem_.GetLastIOError(), 0);
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "when trying to write 5 bytes"));
}

TEST_F(PosixLayerTest, APathTooLongForTheDiskFailsWithAMessageInsteadOfBeingCut) {
  Write("one/short.txt", "short");
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  // Cut at any fixed length, this name would read as short.txt.
  const std::string longPath =
      std::string(2100, 'a') + "/../" + std::string(2100, 'b') + "/../short.txt";
  // The path has 2,100 + 4 + 2,100 + 13 = 4,217 characters, more than the 4,096 that Linux allows
  // for a path, although it would fold to a short name.
  EXPECT_FALSE(fileSystem_.FileExist(longPath.c_str(), 0, -1));
  EXPECT_EQ(fileSystem_.OpenFile(longPath.c_str(), kFileOpenRead), nullptr);
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "too long"));
  // The same kind of path at a harmless length does fold to short.txt, so the refusals above are
  // due to length and not to the .. steps.
  EXPECT_EQ(test::ReadThrough(fileSystem_, "aaa/../short.txt"), "short");
}

TEST(FileSystemStartUp, FixedMountsAndTheGlobalFileSystem) {
  // The global pointer is null before creation and null again after the unique_ptr leaves the
  // inner scope, so this test relies on earlier tests having left no file system behind.
  EXPECT_FALSE(HasFileSystem());
  {
    const std::unique_ptr<IFileSystemPosix> fileSystem = CreateFileSystemPosix("ignored", false);
    EXPECT_EQ(GetEngineFileSystem(), fileSystem.get());
    EXPECT_EQ(GetFileSystem(), fileSystem.get()) << "the streams open through it";
    ASSERT_EQ(fileSystem->GetFileSystemCount(), 2);
    EXPECT_EQ(fileSystem->GetFileSystemName(0), "CurrentDir");
    EXPECT_EQ(fileSystem->GetFileSystemPath(0), ".\\");
    EXPECT_EQ(fileSystem->GetFileSystemName(1), "");
    EXPECT_EQ(fileSystem->GetFileSystemPath(1), "");
    EXPECT_STREQ(fileSystem->GetClassName(), "FileSystem");
    EXPECT_TRUE(fileSystem->IsKindOf(&FileSystem::kTypeInfo));
    // 67,108,864 is 64 * 1024 * 1024, that is 64 MiB.
    EXPECT_EQ(fileSystem->GetCacheSize(), 67108864u);
  }
  EXPECT_FALSE(HasFileSystem());
  EXPECT_EQ(GetFileSystem(), nullptr);
}

TEST(FileSystemStartUp, TheProfileMountsBelowTheDocumentsFolderOrWhereAPhysicalPathSays) {
  vorn::test::TempDir temp;
  IFileSystemPosix fileSystem(false);
  const std::string physical = (temp.Path() / "profiles/server").string();
  fileSystem.MountProfile(physical.c_str());
  EXPECT_TRUE(std::filesystem::is_directory(physical)) << "a missing profile folder is made";
  EXPECT_EQ(fileSystem.GetFileSystemName(0), "profile");
  EXPECT_EQ(fileSystem.GetFileSystemPath(0), physical);
  EXPECT_EQ(fileSystem.ExecutableDirectory(), platform::ExecutableFolder() + "/");
}

// With the data folders configured, nothing outside them is reached: not by
// a mount, not by a physical path, not through a symbolic link.
class ConfinedFileSystemTest : public test::EngineFilesTest {
 protected:
  void SetUp() override {
    outside_ = std::make_unique<vorn::test::TempDir>();
    // A real, readable file is needed outside the roots, so that a refusal cannot be mistaken for
    // a file that is merely missing.
    outside_->Write("secret.txt", "secret");
    platform::DiskPaths().SetRoots({temp_.Path().string()});
  }
  // The roots live in an object shared by the whole process. Left set, they would confine later
  // tests to a temporary folder that is gone by then.
  void TearDown() override { platform::DiskPaths().SetRoots({}); }

  std::unique_ptr<vorn::test::TempDir> outside_;
};

TEST_F(ConfinedFileSystemTest, PathsOutsideTheDataFoldersAreRefused) {
  EXPECT_FALSE(fileSystem_.AddPath(outside_->Path().c_str(), 0, "out", 5, 0));
  ASSERT_TRUE(fileSystem_.AddPath(Folder("data").c_str(), 0, "data", 1, 0));
  ASSERT_TRUE(fileSystem_.AddPath("data", 0, "relative", 2, 0))
      << "relative mounts lie below the first folder";
  Write("data/inside.txt", "inside");
  // The link's own path lies inside the data mount, so a check of the path text alone would accept
  // it; where it leads has to be looked at.
  std::filesystem::create_symlink(outside_->Path(), temp_.Path() / "data/link");

  EXPECT_EQ(test::ReadThrough(fileSystem_, "inside.txt"), "inside");
  EXPECT_EQ(test::ReadThrough(fileSystem_, "$relative:INSIDE.txt"), "inside");
  const std::string secret = (outside_->Path() / "secret.txt").string();
  EXPECT_FALSE(test::ReadThrough(fileSystem_, secret.c_str()));
  EXPECT_FALSE(fileSystem_.FileExist(secret.c_str(), 0, -1));
  EXPECT_FALSE(test::ReadThrough(fileSystem_, "link/secret.txt"));
  EXPECT_EQ(fileSystem_.OpenFile("link/new.txt", kFileOpenWrite), nullptr);
  EXPECT_FALSE(fileSystem_.DeleteFile(secret.c_str()));
  EXPECT_FALSE(fileSystem_.MakeDirectories("link/made"));
  // Return values alone would not show a write that happened before the refusal, so the outside
  // folder itself is inspected at the end.
  EXPECT_EQ(outside_->Read(outside_->Path() / "secret.txt"), "secret");
  EXPECT_FALSE(std::filesystem::exists(outside_->Path() / "made"));
  EXPECT_FALSE(std::filesystem::exists(outside_->Path() / "new.txt"));
}

}  // namespace
}  // namespace zrn
