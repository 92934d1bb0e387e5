/*
 * Exercises the engine file system as a whole, from choosing a mount to the life of an open file.
 * A path is looked up in the mounts from the lowest order upwards unless a prefix or index picks
 * one, and the open file then holds its mount and a counted id by which it can be reopened. The
 * fixtures build a fresh set of mounts for each test, and most checks compare the answer with the
 * files on disk. Bank lookups are tested through a subclass that replaces the bank access, and the
 * access log through a fixed clock.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/path_resolver.h"
#include "src/system/byte_buffer.h"
#include "src/system/file_system_core.h"
#include "src/system/file_system_posix.h"
#include "src/system/streams.h"
#include "tests/src/system/support/engine_files.h"
#include "tests/src/system/support/fake_file.h"
#include "tests/src/system/support/fixed_log_clock.h"
#include "tests/support/recording_frame_functions.h"

namespace zrn {
namespace {

using test::FixedLogClock;

using test::ReadThrough;

// Six directory mounts at the orders the engine uses, one file name present
// in several of them with the mount's name as its contents.
class MountOrderTest : public test::EngineFilesTest {
 protected:
  // The table is already sorted by order, so a row's position is also the mount's index: project
  // 0, current 1, bank_dir 2, profile 3, saves 4, root 5. Other tests rely on these numbers, for
  // example when a handle's location is expected to be 4 << 24.
  void SetUp() override {
    const struct {
      const char* folder;
      const char* name;
      int32_t order;
    } mounts[] = {
        {"project", "", -500},        {"current", "CurrentDir", -1}, {"bank_dir", "", 1000},
        {"profile", "profile", 1900}, {"saves", "saves", 1901},      {"root", "", 2001},
    };
    for (const auto& mount : mounts) {
      ASSERT_TRUE(fileSystem_.AddPath(Folder(mount.folder).c_str(), 0, mount.name, mount.order, 0));
    }
    // Each copy holds its folder's name, so what a read returns tells which mount answered. Four
    // mounts hold shared.txt, and bank_dir wins with order 1000.
    for (const char* folder : {"bank_dir", "profile", "saves", "root"})
      Write(std::string(folder) + "/shared.txt", folder);
    // project has the negative order -500, so it beats root at 2001 for low.txt.
    for (const char* folder : {"project", "root"}) Write(std::string(folder) + "/low.txt", folder);
    Write("saves/slot/game.sav", "saves");
    Write("root/only_root.txt", "root");
  }
};

TEST_F(MountOrderTest, LookupsAnswerFromTheLowestOrderAndPrefixesSelectOneMount) {
  struct Case {
    const char* path;
    const char* contents;  // null: not found
  };
  // The rows cover letter case, both separators and prefixes. A prefix also rules out falling
  // back: low.txt exists in project and root, yet $profile:low.txt is not found.
  const Case cases[] = {
      {"shared.txt", "bank_dir"},
      {"SHARED.TXT", "bank_dir"},
      {"low.txt", "project"},
      {"only_root.txt", "root"},
      {"slot\\game.sav", "saves"},
      {"slot/game.sav", "saves"},
      {"$profile:shared.txt", "profile"},
      {"$PROFILE:shared.txt", "profile"},
      {"$saves:shared.txt", "saves"},
      {"$saves:slot\\game.sav", "saves"},
      {"$profile:low.txt", nullptr},
      {"$profile:only_root.txt", nullptr},
      {"missing.txt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<std::string> read = ReadThrough(fileSystem_, c.path);
    // Existence and reading are checked side by side because the two answers must agree for every
    // path.
    EXPECT_EQ(fileSystem_.FileExist(c.path, 0, -1), c.contents != nullptr);
    if (c.contents == nullptr) {
      EXPECT_FALSE(read);
    } else {
      ASSERT_TRUE(read);
      EXPECT_EQ(*read, c.contents);
    }
  }
  EXPECT_EQ(fileSystem_.GetFileSystemCount(), 6);
  EXPECT_EQ(fileSystem_.GetFileSystemName(3), "profile");
  // Index 6 is one past the last mount and gives an empty name instead of failing.
  EXPECT_EQ(fileSystem_.GetFileSystemName(6), "");
  // The mount index selects one mount as a prefix does.
  EXPECT_FALSE(fileSystem_.FileExist("shared.txt", 0, 0));
  // Index 5 is root, which holds shared.txt, while index 0 is project, which holds just low.txt.
  EXPECT_TRUE(fileSystem_.FileExist("shared.txt", 0, 5));
}

TEST_F(MountOrderTest, AnUnknownPrefixFailsEveryOperation) {
  const char* const path = "$nowhere:shared.txt";
  // The text is there to show that a failed ResolvePath clears its output rather than leaving the
  // old value.
  std::string out = "unchanged";
  FindData data;
  ByteBuffer buffer;
  void* loaded = nullptr;
  uint32_t size = 0;
  // The file name after the prefix exists in four mounts, so a prefix that was ignored instead of
  // refused would turn these calls into successes.
  EXPECT_FALSE(fileSystem_.FileExist(path, 3, -1));
  EXPECT_EQ(fileSystem_.OpenFile(path, kFileOpenRead), nullptr);
  EXPECT_EQ(fileSystem_.OpenFile(path, kFileOpenWrite), nullptr);
  EXPECT_EQ(fileSystem_.OpenFile(path, kFileOpenAppend), nullptr);
  EXPECT_FALSE(fileSystem_.ResolvePath(path, out, false));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(fileSystem_.GetFileDirectory(path, out));
  EXPECT_FALSE(fileSystem_.LoadFile(path, &loaded, &size, false));
  EXPECT_FALSE(fileSystem_.SaveFile(path, "x", 1));
  EXPECT_FALSE(fileSystem_.AppendFileToBuffer(path, buffer));
  EXPECT_FALSE(fileSystem_.GetFileInfo(path, data));
  EXPECT_FALSE(fileSystem_.SetFileInfo(path, data));
  EXPECT_FALSE(fileSystem_.DeleteFile(path));
  EXPECT_FALSE(fileSystem_.MakeDirectory("$nowhere:dir"));
  EXPECT_FALSE(fileSystem_.MakeDirectories("$nowhere:dir/sub"));
  EXPECT_EQ(fileSystem_.FindFile("$nowhere:*", data, kFindIncludeArchives, -1), nullptr);
  for (const char* folder : {"project", "current", "bank_dir", "profile", "saves", "root"}) {
    // The directory calls must not drop the prefix and make "dir" in a mount that could take it.
    EXPECT_FALSE(Exists(std::string(folder) + "/dir")) << folder;
  }
  // The opens for writing, SaveFile and DeleteFile above could each have emptied, changed or
  // removed a real shared.txt; this one is still as written.
  EXPECT_EQ(Read("saves/shared.txt"), "saves");
}

TEST_F(MountOrderTest, ASecondMountAtATakenOrderIsReachableOnlyByName) {
  Write("dup/only_dup.txt", "dup");
  Write("dup/shared.txt", "dup");
  // Order 1000 already belongs to bank_dir. The newcomer does not enter the ordered list, so the
  // count stays at 6 and plain lookups never reach it, but its name works as a prefix in either
  // letter case.
  ASSERT_TRUE(fileSystem_.AddPath(Folder("dup").c_str(), 0, "dup", 1000, 0))
      << "the call still succeeds";
  EXPECT_EQ(fileSystem_.GetFileSystemCount(), 6);
  EXPECT_FALSE(fileSystem_.FileExist("only_dup.txt", 0, -1));
  EXPECT_EQ(ReadThrough(fileSystem_, "shared.txt"), "bank_dir");
  EXPECT_EQ(ReadThrough(fileSystem_, "$dup:only_dup.txt"), "dup");
  EXPECT_EQ(ReadThrough(fileSystem_, "$Dup:shared.txt"), "dup");

  // Removal goes by name without regard to case and reaches a mount outside the ordered list too.
  // The count was never raised for it, so it does not drop either.
  EXPECT_TRUE(fileSystem_.RemoveFileSystem("DUP"));
  EXPECT_FALSE(fileSystem_.FileExist("$dup:only_dup.txt", 0, -1));
  EXPECT_FALSE(fileSystem_.RemoveFileSystem("dup"));
  EXPECT_EQ(fileSystem_.GetFileSystemCount(), 6);
}

TEST_F(MountOrderTest, RemovingAMountKeepsItsOpenFilesReadable) {
  // The single reference is the file system's own. An open file adds one, and -1 means that no
  // mount has the name.
  EXPECT_EQ(fileSystem_.MountReferenceCount("saves"), 1);
  VFile* const file = fileSystem_.OpenFile("$saves:shared.txt", kFileOpenRead);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(fileSystem_.MountReferenceCount("saves"), 2) << "the handle holds the mount";
  ASSERT_TRUE(fileSystem_.RemoveFileSystem("saves"));
  EXPECT_EQ(fileSystem_.MountReferenceCount("saves"), -1);
  EXPECT_FALSE(fileSystem_.FileExist("$saves:shared.txt", 0, -1));
  // Eight zeroed bytes hold the 5 that are read plus a terminating zero, which the string
  // comparison below needs.
  char contents[8] = {};
  // The mount has left the list by now, but the file still holds a reference to it, so reading
  // goes on until Close.
  EXPECT_EQ(file->Read(contents, sizeof contents), 5u);
  EXPECT_STREQ(contents, "saves");
  file->Close();

  fileSystem_.RemoveAllFileSystems();
  EXPECT_EQ(fileSystem_.GetFileSystemCount(), 0);
  EXPECT_FALSE(fileSystem_.FileExist("shared.txt", 0, -1));
}

// ------------------------------------------------------------------ writes --

class WriteModeTest : public test::EngineFilesTest {
 protected:
  // AddFileSystem accepts the missing directory, whereas a path in the configuration that does not
  // exist is reported as one that cannot be added. That makes it possible to put a mount that can
  // take no file in front of the two usable ones.
  void SetUp() override {
    // The first mount's directory does not exist, so nothing can be made there.
    ASSERT_TRUE(
        fileSystem_.AddFileSystem(nullptr, (temp_.Path() / "absent").c_str(), 0, "absent", 0, 0));
    ASSERT_TRUE(fileSystem_.AddPath(Folder("first").c_str(), 0, "first", 1, 0));
    ASSERT_TRUE(fileSystem_.AddPath(Folder("second").c_str(), 0, "second", 2, 0));
  }

  // Answers true only if the file opened and every byte was taken. The file is closed before
  // returning, so the caller can compare the contents on disk right away.
  bool WriteThrough(const char* path, int mode, const std::string& text) {
    VFile* const file = fileSystem_.OpenFile(path, mode);
    if (file == nullptr) return false;
    const bool written =
        file->Write(text.data(), static_cast<uint32_t>(text.size())) == text.size();
    file->Close();
    return written;
  }
};

TEST_F(WriteModeTest, CreatesInTheFirstDirectoryMountThatCanTakeIt) {
  ASSERT_TRUE(WriteThrough("new\\made.txt", kFileOpenWrite, "x") == false)
      << "no mount holds the folder";
  // Opening for writing does not make missing folders. With new/ present in "second" alone, the
  // search passes "absent" and "first" and creates the file there.
  Folder("second/new");
  ASSERT_TRUE(WriteThrough("new\\made.txt", kFileOpenWrite, "second"));
  EXPECT_EQ(Read("second/new/made.txt"), "second");

  // This name needs no folder, so "first" is the earliest mount able to take it.
  ASSERT_TRUE(WriteThrough("top.txt", kFileOpenWrite, "top"));
  EXPECT_EQ(Read("first/top.txt"), "top");
  EXPECT_FALSE(Exists("second/top.txt"));

  // Write mode truncates.
  ASSERT_TRUE(WriteThrough("top.txt", kFileOpenWrite, "t"));
  // Without truncation, writing "t" over "top" would leave "top".
  EXPECT_EQ(Read("first/top.txt"), "t");

  // A prefix ends the search at its mount.
  EXPECT_FALSE(WriteThrough("$absent:p.txt", kFileOpenWrite, "p"));
  // "first" could have taken the file, but the prefix forbids going on to it.
  EXPECT_FALSE(Exists("first/p.txt"));
}

TEST_F(WriteModeTest, AReadOnlyFileIsNotReplacedNorShadowedByALaterMount) {
  const std::string locked = Write("first/locked.txt", "keep");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  // The first mount holding the name decides. Had the search gone on, the text would have landed
  // in second/locked.txt, where lookups without a prefix would never see it behind the older copy.
  EXPECT_FALSE(WriteThrough("locked.txt", kFileOpenWrite, "lost"));
  EXPECT_EQ(Read("first/locked.txt"), "keep");
  EXPECT_FALSE(Exists("second/locked.txt"));
  EXPECT_FALSE(WriteThrough("locked.txt", kFileOpenAppend, "lost"));
  EXPECT_EQ(Read("first/locked.txt"), "keep");
}

TEST_F(WriteModeTest, AppendAddsAtTheEnd) {
  ASSERT_TRUE(WriteThrough("$second:log.txt", kFileOpenAppend, "one\n"));
  // The second open starts after the 4 bytes of "one\n", so the file ends with 8 bytes and both
  // lines.
  ASSERT_TRUE(WriteThrough("$second:log.txt", kFileOpenAppend, "two\n"));
  EXPECT_EQ(Read("second/log.txt"), "one\ntwo\n");
}

TEST_F(WriteModeTest, SaveFileNeedsAMountPrefix) {
  // "first" could hold this file, so the refusal is due to the missing prefix alone. The physical
  // path below is refused for the same reason.
  EXPECT_FALSE(fileSystem_.SaveFile("plain.txt", "data", 4));
  EXPECT_FALSE(Exists("first/plain.txt"));
  EXPECT_FALSE(fileSystem_.SaveFile(".\\plain.txt", "data", 4));
  ASSERT_TRUE(fileSystem_.SaveFile("$second:saved.txt", "data", 4));
  EXPECT_EQ(Read("second/saved.txt"), "data");
  EXPECT_FALSE(fileSystem_.SaveFile("$absent:saved.txt", "data", 4))
      << "a failed write is no success";
}

// ----------------------------------------------------------------- handles --

TEST_F(MountOrderTest, HandlesNameTheirFileUntilReleasedAndStaleIdsReachNothing) {
  VFile* const file = fileSystem_.OpenFile("$saves:shared.txt", kFileOpenRead);
  ASSERT_NE(file, nullptr);
  // The stream layer reopens files by handle: find this file's handle.
  int32_t handle = -1;
  // An id is the generation shifted left by 16 with the index in the low half. Fresh entries have
  // generation 1, so the loop tries 65536 to 65539 and recognises the file by its path.
  for (int32_t index = 0; index < 4 && handle < 0; ++index) {
    const int32_t id = (1 << 16) | index;
    if (fileSystem_.GetHandlePath(id) == "$saves:shared.txt") handle = id;
  }
  ASSERT_GE(handle, 0);
  // The mount's index sits above the low 24 bits, and saves is at index 4.
  EXPECT_EQ(fileSystem_.GetHandleLocation(handle), 4 << 24) << "the mount's index in the list";

  // Reopening gives a second, independent file that starts at the beginning, while the first one
  // is still open.
  VFile* const again = fileSystem_.OpenFileByHandle(handle, kFileOpenRead);
  ASSERT_NE(again, nullptr);
  char contents[8] = {};
  EXPECT_EQ(again->Read(contents, sizeof contents), 5u);
  EXPECT_STREQ(contents, "saves");
  again->Close();
  // This was the last use of the id. From here on the path is empty, a reopen gives null and a
  // further release answers -1.
  file->Close();

  EXPECT_EQ(fileSystem_.GetHandlePath(handle), "");
  EXPECT_EQ(fileSystem_.OpenFileByHandle(handle, kFileOpenRead), nullptr);
  EXPECT_EQ(fileSystem_.ReleaseHandle(handle), -1);

  // The entry goes to the next open under a new generation; the old id
  // still reaches nothing.
  VFile* const other = fileSystem_.OpenFile("low.txt", kFileOpenRead);
  ASSERT_NE(other, nullptr);
  // Builds the id expected for the same entry one generation later; a handle of 0x10000, for
  // example, gives 0x20000. The entry of the file closed last is the one handed out again.
  const int32_t next = static_cast<int32_t>((2u << 16) | (static_cast<uint32_t>(handle) & 0xFFFF));
  EXPECT_EQ(fileSystem_.GetHandlePath(next), "low.txt");
  EXPECT_EQ(fileSystem_.GetHandlePath(handle), "");
  EXPECT_EQ(fileSystem_.OpenFileByHandle(handle, kFileOpenRead), nullptr);
  other->Close();
  EXPECT_EQ(fileSystem_.GetHandleLocation(-1), -1);
}

TEST_F(MountOrderTest, AHandleKeptPastItsFileReopensThatFileUntilItsLastUseGoes) {
  // Counts are compared with this starting value, so the test does not depend on how many handles
  // are open before it.
  const size_t before = fileSystem_.OpenHandleCount();
  VFile* const file = fileSystem_.OpenFile("shared.txt", kFileOpenRead);
  ASSERT_NE(file, nullptr);
  const int32_t handle = file->HandleId();
  ASSERT_NE(handle, -1);
  // One use belongs to the open file and the second to this test. Close gives back the first,
  // leaving the id alive with a count of 1.
  ASSERT_EQ(fileSystem_.AddRefHandle(handle), 2);
  file->Close();
  EXPECT_EQ(fileSystem_.GetHandlePath(handle), "shared.txt") << "the kept use holds the id";

  // Reopened from the disk file found then, as often as asked, each open
  // with a handle of its own.
  for (int round = 0; round < 2; ++round) {
    VFile* const again = fileSystem_.OpenFileByHandle(handle, kFileOpenRead);
    ASSERT_NE(again, nullptr);
    // The reopened file must not share the kept id, or closing it would use up the test's own
    // reference and the second round would fail.
    EXPECT_NE(again->HandleId(), handle);
    char contents[16] = {};
    EXPECT_EQ(again->Read(contents, sizeof contents), 8u);
    EXPECT_STREQ(contents, "bank_dir");
    again->Close();
  }
  // This ends the last use, so the id can no longer reopen anything and the handle count is back
  // where it began.
  EXPECT_EQ(fileSystem_.ReleaseHandle(handle), 0);
  EXPECT_EQ(fileSystem_.OpenFileByHandle(handle, kFileOpenRead), nullptr);
  EXPECT_EQ(fileSystem_.OpenHandleCount(), before);
}

// Counts the process's open descriptors through /proc, as Linux provides it. The directory being
// read is itself open and counted, but equally in every call, so differences between two results
// are exact.
size_t OpenDescriptorCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(MountOrderTest, AReopenByAnIdReadsTheFileItsOpenFoundEvenAfterTheNameIsReplaced) {
  VFile* const file = fileSystem_.OpenFile("shared.txt", kFileOpenRead | kFileOpenNoReadAhead);
  ASSERT_NE(file, nullptr);
  const int32_t handle = file->HandleId();
  ASSERT_EQ(fileSystem_.AddRefHandle(handle), 2);
  // Close gives back the file's own use of the id, but the test's use remains, so the file system
  // keeps the disk file open for a later reopen.
  file->Close();
  // The disk name now leads to another file.
  const std::string replacement = Write("bank_dir/replacement.txt", "replaced");
  // rename puts another file under the name at once. The old file has no name left, and POSIX
  // keeps its contents for as long as something holds it open.
  std::filesystem::rename(replacement, Folder("bank_dir") + "/shared.txt");

  VFile* const again = fileSystem_.OpenFileByHandle(handle, kFileOpenRead);
  ASSERT_NE(again, nullptr);
  char contents[16] = {};
  // "replaced" is also 8 bytes long, so the size cannot tell the two files apart; the text
  // compared next does.
  EXPECT_EQ(again->Read(contents, sizeof contents), 8u);
  EXPECT_STREQ(contents, "bank_dir");
  again->Close();
  // The reopen took over the kept file, and closing it did not put it back, although the old id is
  // still in use.
  EXPECT_EQ(fileSystem_.KeptFileCount(), 0u);
  EXPECT_EQ(fileSystem_.ReleaseHandle(handle), 0);
}

TEST_F(MountOrderTest, OnlyReadFilesWhoseIdLivesOnStayOpenAndNeverMoreThanTheLimit) {
  struct Case {
    const char* label;
    const char* path;
    int mode;
    bool holdId;
    size_t kept;
  };
  // A file stays open after Close if it was opened for reading, was found through a mount, and has
  // an id still in use. Each of the last three rows breaks one of these conditions and expects
  // nothing kept.
  const Case cases[] = {
      {"read, id held", "shared.txt", kFileOpenRead, true, 1},
      {"read, no id", "shared.txt", kFileOpenRead, false, 0},
      {"append, id held", "$profile:shared.txt", kFileOpenAppend, true, 0},
      {"physical path, id held", nullptr, kFileOpenRead, true, 0},
  };
  const std::string physical = Folder("root") + "/only_root.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A null path in the table stands for the physical path, which is not known until the fixture
    // has made its folder.
    VFile* const file = fileSystem_.OpenFile(c.path != nullptr ? c.path : physical.c_str(), c.mode);
    ASSERT_NE(file, nullptr);
    // The id is read before Close, because the pointer must not be used afterwards.
    const int32_t handle = file->HandleId();
    if (c.holdId) {
      ASSERT_EQ(fileSystem_.AddRefHandle(handle), 2);
    }
    file->Close();
    EXPECT_EQ(fileSystem_.KeptFileCount(), c.kept);
    if (c.holdId) {
      EXPECT_EQ(fileSystem_.ReleaseHandle(handle), 0);
    }
    EXPECT_EQ(fileSystem_.KeptFileCount(), 0u) << "the last use of the id closes what was kept";
  }

  // Many ids held at once keep at most the limit open; releasing them closes
  // every one.
  const size_t descriptors = OpenDescriptorCount();
  std::vector<int32_t> held;
  // Eight more files than the limit are opened and closed with their ids held, so the limit has to
  // be enforced rather than just reached.
  for (size_t i = 0; i < IFileSystemPosix::kKeptFileLimit + 8; ++i) {
    VFile* const file = fileSystem_.OpenFile("shared.txt", kFileOpenRead);
    ASSERT_NE(file, nullptr);
    held.push_back(file->HandleId());
    fileSystem_.AddRefHandle(held.back());
    file->Close();
  }
  EXPECT_EQ(fileSystem_.KeptFileCount(), IFileSystemPosix::kKeptFileLimit);
  // The operating system's count is checked as well, to show that the files dropped from the kept
  // set were really closed and not merely forgotten.
  EXPECT_EQ(OpenDescriptorCount(), descriptors + IFileSystemPosix::kKeptFileLimit);
  // The oldest was closed for a newer one, and still reopens from the disk.
  VFile* const oldest = fileSystem_.OpenFileByHandle(held.front(), kFileOpenRead);
  // Its kept file is gone, so this open has to go back to the name on disk, which still leads to
  // the same file.
  ASSERT_NE(oldest, nullptr);
  oldest->Close();
  // Each id has just the test's own use left, so each release answers 0 and closes the kept file
  // if there is one.
  for (const int32_t handle : held) EXPECT_EQ(fileSystem_.ReleaseHandle(handle), 0);
  EXPECT_EQ(fileSystem_.KeptFileCount(), 0u);
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

TEST_F(MountOrderTest, OpensOnOneThreadSeeEitherMountWhileAnotherThreadRemovesAndAddsOne) {
  // At order 500 this mount comes before bank_dir at 1000. A read therefore gives "extra" while it
  // is mounted and "bank_dir" otherwise, and finding nothing would mean that a lookup saw a
  // half-changed list.
  Write("extra/shared.txt", "extra");
  const std::string extra = Folder("extra");
  std::atomic<bool> done{false};
  std::thread mounter([&] {
    for (int round = 0; round < 200; ++round) {
      fileSystem_.AddPath(extra.c_str(), 0, "extra", 500, 0);
      fileSystem_.RemoveFileSystem("extra");
    }
    done.store(true);
  });
  int reads = 0;
  // Results are collected in flags and checked after the join. A fatal assertion inside the loop
  // would return while the thread is still joinable, and its destructor would then end the
  // process.
  bool allFound = true;
  bool onlyTheTwo = true;
  // The second condition guarantees at least one read even if the other thread finishes its 200
  // rounds before the loop starts.
  while (!done.load() || reads == 0) {
    const std::optional<std::string> contents = ReadThrough(fileSystem_, "shared.txt");
    allFound = allFound && contents.has_value();
    onlyTheTwo = onlyTheTwo && (!contents || *contents == "extra" || *contents == "bank_dir");
    ++reads;
  }
  mounter.join();
  EXPECT_TRUE(allFound);
  EXPECT_TRUE(onlyTheTwo);
}

TEST_F(WriteModeTest, ReopeningByHandleForWritingStaysInTheHandlesMount) {
  Write("second/notes.txt", "old");
  Write("first/notes.txt", "first");
  VFile* const file = fileSystem_.OpenFile("$second:notes.txt", kFileOpenRead);
  ASSERT_NE(file, nullptr);
  // The file is the first one opened in this fixture, so its id is index 0 under generation 1. The
  // assertion below confirms this before the id is used for writing.
  const int32_t handle = 1 << 16;
  ASSERT_EQ(fileSystem_.GetHandlePath(handle), "$second:notes.txt");
  // Looked up by its bare name, notes.txt would be the copy in "first", which has the lower order.
  // The handle leads to the file in "second" instead, and that one is emptied and rewritten.
  VFile* const writer = fileSystem_.OpenFileByHandle(handle, kFileOpenWrite);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->Write("new", 3), 3u);
  writer->Close();
  file->Close();
  EXPECT_EQ(Read("second/notes.txt"), "new");
  EXPECT_EQ(Read("first/notes.txt"), "first");
}

TEST_F(MountOrderTest, FileStreamsOpenThroughTheFileSystem) {
  // The stream is given no file system: it opens through the global one, which is the fixture's
  // while the fixture lives.
  CFileInputStream stream("$saves:slot/game.sav");
  ASSERT_TRUE(stream.IsOpen());
  char contents[8] = {};
  EXPECT_EQ(stream.Read(contents, sizeof contents), 5u);
  EXPECT_STREQ(contents, "saves");

  {
    // The inner scope ends the stream before the disk is read, so its destructor has closed the
    // file by then.
    CFileOutputStream out("$profile:stream.txt");
    ASSERT_TRUE(out.IsOpen());
    EXPECT_EQ(out.Write("streamed", 8), 8u);
  }
  EXPECT_EQ(Read("profile/stream.txt"), "streamed");
}

// ------------------------------------------------------------ configuration --

TEST_F(MountOrderTest, ReadConfigMountsPathsInOrderAndReportsThoseItCannotAdd) {
  // The fixture's six mounts would take up indexes and orders, so the configuration starts from an
  // empty list.
  fileSystem_.RemoveAllFileSystems();
  // The paths without an order, cfg_a and cfg_c, get 0 and 1 in turn; the explicit 5 between them
  // does not advance that count. An empty or absent directory is passed over silently, a missing
  // folder and the order "x1" are reported, and the element that is not a path is ignored.
  const std::string xml =
      "<config><filesystem>"
      "<path directory=\"" +
      Folder("cfg_a") +
      "\" name=\"a\"/>"
      "<path directory=\"" +
      Folder("cfg_b") +
      "\" order=\"5\" name=\"b\"/>"
      "<path directory=\"" +
      Folder("cfg_c") +
      "\"/>"
      "<path directory=\"\" order=\"9\"/>"
      "<path order=\"8\"/>"
      "<path directory=\"" +
      (temp_.Path() / "cfg_missing").string() +
      "\" order=\"7\"/>"
      "<path directory=\"" +
      Folder("cfg_d") +
      "\" order=\"x1\"/>"
      "<other directory=\"" +
      Folder("cfg_e") +
      "\" order=\"3\"/>"
      "</filesystem></config>";
  TiXmlDocument document;
  document.Parse(xml.c_str());
  ASSERT_FALSE(document.Error());
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  fileSystem_.ReadConfig(document.RootElement());

  ASSERT_EQ(fileSystem_.GetFileSystemCount(), 3);
  EXPECT_EQ(fileSystem_.GetFileSystemName(0), "a");              // order 0
  EXPECT_EQ(fileSystem_.GetFileSystemPath(1), Folder("cfg_c"));  // order 1
  EXPECT_EQ(fileSystem_.GetFileSystemName(2), "b");              // order 5
  // Each mount added is reported too; only the refusals matter here.
  std::vector<std::string> lines = log.Texts(vorn::test::Slot::LstF);
  std::erase_if(lines, [](const std::string& line) { return line.starts_with("FileSystem: "); });
  // Five path elements add no mount or add one silently, so exactly two lines remain: the missing
  // folder and then the bad order, as they stand in the document.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Can't add filesystem directory \"" + (temp_.Path() / "cfg_missing").string() + "\"");
  EXPECT_NE(lines[1].find("order \"x1\" is not a number"), std::string::npos) << lines[1];

  // Without a configuration nothing is added and the present mounts stay.
  fileSystem_.ReadConfig(nullptr);
  EXPECT_EQ(fileSystem_.GetFileSystemCount(), 3);
}

TEST_F(MountOrderTest, AConfigurationReReadDropsRemovableMountsWithoutOpenFiles) {
  Write("removable/r.txt", "r");
  Write("busy/b.txt", "b");
  ASSERT_TRUE(
      fileSystem_.AddPath(Folder("removable").c_str(), kMountRemovableByConfig, "removable", 7, 0));
  ASSERT_TRUE(fileSystem_.AddPath(Folder("busy").c_str(), kMountRemovableByConfig, "busy", 8, 0));
  // The open file holds a reference to "busy", which is the one difference between the two
  // removable mounts.
  VFile* const open = fileSystem_.OpenFile("$busy:b.txt", kFileOpenRead);
  ASSERT_NE(open, nullptr);
  TiXmlDocument document;
  // The element has no paths, so any change in the mounts comes from dropping the old ones. The
  // saves mount was added with no flags and must outlast this.
  document.Parse("<config><filesystem/></config>");
  fileSystem_.ReadConfig(document.RootElement());
  EXPECT_FALSE(fileSystem_.FileExist("$removable:r.txt", 0, -1));
  EXPECT_TRUE(fileSystem_.FileExist("$busy:b.txt", 0, -1)) << "a mount with an open file stays";
  EXPECT_TRUE(fileSystem_.FileExist("$saves:shared.txt", 0, -1));
  open->Close();
}

// ------------------------------------------------------- paths and names --

TEST_F(MountOrderTest, ResolvedPathsTurnBackIntoVirtualPaths) {
  std::string physical;
  // With true, the path has to lead to an existing file; the search then finds saves as the mount
  // that holds it.
  ASSERT_TRUE(fileSystem_.ResolvePath("slot/game.sav", physical, true));
  EXPECT_EQ(physical, (temp_.Path() / "saves/slot/game.sav").string());
  std::string virtualPath;
  ASSERT_TRUE(fileSystem_.MakeVirtualPath(physical.c_str(), virtualPath));
  EXPECT_EQ(virtualPath, "slot/game.sav");

  // A path that is already virtual comes back with its separators changed to slashes.
  ASSERT_TRUE(fileSystem_.MakeVirtualPath("slot\\game.sav", virtualPath));
  EXPECT_EQ(virtualPath, "slot/game.sav");
  EXPECT_FALSE(fileSystem_.MakeVirtualPath("/nowhere/else/x.txt", virtualPath));

  // Without the must-exist flag a prefix still tells where the file would go.
  EXPECT_FALSE(fileSystem_.ResolvePath("new.txt", physical, false));
  // The prefix settles the mount, so a path can be built for a file that does not exist. Without a
  // prefix, as in the line before, no mount can be chosen.
  ASSERT_TRUE(fileSystem_.ResolvePath("$saves:new.txt", physical, false));
  EXPECT_EQ(physical, (temp_.Path() / "saves/new.txt").string());
  EXPECT_FALSE(fileSystem_.ResolvePath("$saves:new.txt", physical, true));

  std::string directory;
  ASSERT_TRUE(fileSystem_.GetFileDirectory("slot\\game.sav", directory));
  EXPECT_EQ(directory, "slot");
  // The prefix is not part of the directory, so a file at the top of its mount gives an empty
  // text, which is still a success.
  ASSERT_TRUE(fileSystem_.GetFileDirectory("$saves:shared.txt", directory));
  EXPECT_EQ(directory, "");
  EXPECT_FALSE(fileSystem_.GetFileDirectory("slot/none.sav", directory));
}

TEST_F(MountOrderTest, VirtualPathsThatClimbOutOfTheirMountAreRefused) {
  // The file lies in the parent of all the mount folders, exactly where the paths below lead. A
  // climb that was let through would find it, so the failures cannot be simple misses.
  Write("secret.txt", "outside every mount");
  // The view is copied into a string for each refusal, so the record does not depend on the
  // caller's text after the call.
  struct Listener : platform::PathRefusalListener {
    void OnPathRefused(std::string_view path, const char* reason) override {
      refused.emplace_back(path);
    }
    std::vector<std::string> refused;
  } listener;
  // The listener is a local object installed process-wide, so the earlier one must be put back
  // before this test returns, or the global pointer would outlive it.
  platform::PathRefusalListener* const previous = platform::InstallPathRefusalListener(&listener);
  std::string out;
  // The third path goes one level down and two up, so it leaves the mount although it starts
  // inside it. The last one does the same as the second with a backslash.
  for (const char* path : {"../secret.txt", "$saves:../secret.txt", "slot/../../secret.txt",
                           "$saves:..\\secret.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(fileSystem_.FileExist(path, 0, -1));
    EXPECT_EQ(fileSystem_.OpenFile(path, kFileOpenRead), nullptr);
    EXPECT_EQ(fileSystem_.OpenFile(path, kFileOpenWrite), nullptr);
    EXPECT_FALSE(fileSystem_.ResolvePath(path, out, false));
    EXPECT_FALSE(fileSystem_.DeleteFile(path));
  }
  EXPECT_TRUE(fileSystem_.FileExist("slot/../shared.txt", 0, -1))
      << "a .. that stays inside is fine";
  platform::InstallPathRefusalListener(previous);
  EXPECT_FALSE(listener.refused.empty());
  EXPECT_EQ(Read("secret.txt"), "outside every mount");
}

TEST_F(MountOrderTest, FindFreeFileNameGivesTheFirstNameNotTaken) {
  // The number starts at 0 and stays below the limit, so a limit of 3 tries 00, 01 and 02. Once
  // all three exist there is no name to give.
  EXPECT_EQ(fileSystem_.FindFreeFileName("$saves:shot%02d.png", 3), "$saves:shot00.png");
  Write("saves/shot00.png", "");
  EXPECT_EQ(fileSystem_.FindFreeFileName("$saves:shot%02d.png", 3), "$saves:shot01.png");
  Write("saves/shot01.png", "");
  Write("saves/shot02.png", "");
  EXPECT_EQ(fileSystem_.FindFreeFileName("$saves:shot%02d.png", 3), std::nullopt);
  // A second number field receives the limit itself, hence 0 of 3.
  EXPECT_EQ(fileSystem_.FindFreeFileName("$saves:shot%d_of_%d.png", 3), "$saves:shot0_of_3.png");
  // Formats name files: a field that would read a text is refused.
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  // The values supplied are integers. A %s would read one as a pointer, and the format after it
  // asks for three values where two exist, so both are refused before any formatting.
  EXPECT_EQ(fileSystem_.FindFreeFileName("$saves:shot%s.png", 3), std::nullopt);
  EXPECT_EQ(fileSystem_.FindFreeFileName("$saves:%d%d%d.png", 3), std::nullopt);
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "is not a file name format"));
}

// ------------------------------------------------------------ whole files --

TEST_F(MountOrderTest, WholeFileOperations) {
  void* buffer = nullptr;
  uint32_t size = 0;
  // A null pointer on entry asks LoadFile to allocate. The last argument adds a zero after the
  // contents that the size of 8 does not count, and the buffer has to go back through
  // FreeFileBuffer.
  ASSERT_TRUE(fileSystem_.LoadFile("shared.txt", &buffer, &size, true));
  EXPECT_EQ(size, 8u);
  EXPECT_STREQ(static_cast<const char*>(buffer), "bank_dir");
  fileSystem_.FreeFileBuffer(buffer);

  // A buffer of the caller's that is too small is left alone.
  char small[8];
  std::memset(small, '#', sizeof small);
  void* given = small;
  size = sizeof small;
  // The contents are 8 bytes and the terminating zero makes 9, one more than the buffer holds.
  // Without the zero, the same buffer is just large enough.
  EXPECT_FALSE(fileSystem_.LoadFile("shared.txt", &given, &size, true));
  EXPECT_EQ(small[7], '#');
  // The size goes in as the room available and comes out as the length, so it is set anew before
  // each call.
  size = sizeof small;
  ASSERT_TRUE(fileSystem_.LoadFile("shared.txt", &given, &size, false));
  EXPECT_EQ(std::string(small, 8), "bank_dir");

  ByteBuffer bytes;
  // A byte already in the buffer shows that the file is added after it and does not replace it.
  ASSERT_TRUE(bytes.Append("<", 1));
  ASSERT_TRUE(fileSystem_.AppendFileToBuffer("low.txt", bytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Length()), "<project");

  // Copies in pieces: 70,000 bytes take three.
  std::string large(70000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
  Write("root/large.bin", large);
  VFile* const source = fileSystem_.OpenFile("large.bin", kFileOpenRead);
  VFile* const destination = fileSystem_.OpenFile("$profile:copy.bin", kFileOpenWrite);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(destination, nullptr);
  EXPECT_TRUE(fileSystem_.CopyFileData(destination, source));
  EXPECT_EQ(destination->GetSize(), 70000u);
  EXPECT_EQ(destination->GetPos(), 70000u);
  // Both files are closed before the copy is compared on disk; the copy itself left the
  // destination at its end.
  source->Close();
  destination->Close();
  EXPECT_EQ(Read("profile/copy.bin"), large);

  Write("profile/a.tmp", "");
  Write("profile/b.tmp", "");
  const char* const names[] = {"a.tmp", "b.tmp", "c.tmp"};
  // c.tmp was never made, and the call still counts as a success, so names that are already gone
  // do no harm. Each name is joined directly to the prefix.
  EXPECT_TRUE(fileSystem_.DeleteFiles("$profile:", names, 3));
  EXPECT_FALSE(Exists("profile/a.tmp"));
  EXPECT_FALSE(Exists("profile/b.tmp"));
}

TEST_F(MountOrderTest, FileInfoReadsAndSetsTimesAndTheReadOnlyBit) {
  FindData info;
  ASSERT_TRUE(fileSystem_.GetFileInfo("$saves:shared.txt", info));
  // The record carries the path as it was asked for, prefix included, and not the bare file name
  // that a search gives.
  EXPECT_EQ(info.name, "$saves:shared.txt");
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.secondSize, 5u);
  EXPECT_EQ(info.attributes, 0);

  FindData changed = info;
  // Month 13 must fail the whole call instead of rolling over into January of the next year, as
  // mktime would do it.
  changed.lastWriteTime = DateTime{2001, 13, 3, 4, 5, 6, 0};
  EXPECT_FALSE(fileSystem_.SetFileInfo("$saves:shared.txt", changed)) << "no such month";

  changed.lastWriteTime = DateTime{2001, 2, 3, 4, 5, 6, 0};
  // The archive bit has no counterpart on this disk. It is accepted when set and reads back as 0,
  // so only the read-only bit returns.
  changed.attributes = kFileAttributeReadOnly | kFileAttributeArchive;
  ASSERT_TRUE(fileSystem_.SetFileInfo("$saves:shared.txt", changed));
  ASSERT_TRUE(fileSystem_.GetFileInfo("$saves:shared.txt", info));
  EXPECT_EQ(info.lastWriteTime, changed.lastWriteTime);
  EXPECT_EQ(info.attributes, kFileAttributeReadOnly) << "bits the disk has no place for read as 0";
  EXPECT_EQ(fileSystem_.OpenFile("$saves:shared.txt", kFileOpenWrite), nullptr);

  // SetFileInfo has to work on a file that is read-only at the moment, otherwise the bit could
  // never be cleared again.
  changed.attributes = 0;
  ASSERT_TRUE(fileSystem_.SetFileInfo("$saves:shared.txt", changed))
      << "a read-only file can be made writable";
  ASSERT_TRUE(fileSystem_.GetFileInfo("$saves:shared.txt", info));
  EXPECT_EQ(info.attributes, 0);

  ASSERT_TRUE(fileSystem_.GetFileInfo("$saves:slot", info)) << "directories answer too";
  EXPECT_EQ(info.attributes, kFileAttributeDirectory);
  EXPECT_EQ(info.size, 0u);
  EXPECT_FALSE(fileSystem_.GetFileInfo("none.txt", info));
}

TEST_F(MountOrderTest, NameListKeepsEachItemOnceWithItsComma) {
  fileSystem_.SetNameList("b,a,b,c");
  // The list is cut after each comma, so "b,a,b,c" gives "b,", "a,", "b," and "c". The set drops
  // the second "b," and the last item has no comma.
  EXPECT_EQ(fileSystem_.NameList(), (std::set<std::string>{"a,", "b,", "c"}));
  fileSystem_.SetNameList("");
  EXPECT_TRUE(fileSystem_.NameList().empty());
}

// ------------------------------------------------------------------- banks --

// Banks whose contents are named by the file system test: a bank's prefix is
// its file's name without the extension, and it holds the files listed.
class BankedFileSystem final : public IFileSystemPosix {
 public:
  BankedFileSystem() : IFileSystemPosix(false) {}
  // One entry for each bank open, written as the bank's prefix, a > and the path, so a test can
  // see which bank was chosen and in what order.
  std::vector<std::string> opened;
  // Every bank open returns this one file, so a test can recognise a bank's answer by its address.
  // It is a member and lives as long as the file system.
  test::FakeFile bankFile{"from the bank"};

 protected:
  // For a path ending in banks/data_extra.pbo the name after the last slash is data_extra.pbo, and
  // cutting at the dot leaves data_extra. With no slash, npos + 1 is 0 and the whole path counts
  // as the name.
  std::string_view BankPrefix(const FileSystemDef& bank) const override {
    const std::string_view path = bank.Path();
    const size_t slash = path.find_last_of('/');
    std::string_view name = path.substr(slash + 1);
    return name.substr(0, name.find('.'));
  }
  // The rest is what follows the prefix and begins with the separator. Both banks claim the same
  // two files, so the choice between them depends on the prefix alone.
  bool BankHasFile(const FileSystemDef& bank, std::string_view rest) const override {
    return rest == "\\only.txt" || rest == "\\x.txt";
  }
  VFile* OpenBankFile(FileSystemDef* bank, const char* name, const std::string& path,
                      int mode) override {
    opened.push_back(std::string(BankPrefix(*bank)) + ">" + path);
    return &bankFile;
  }
};

TEST(FileSystemBanks, LooseFilesWinOverBanksAndTheLongestPrefixChoosesTheBank) {
  vorn::test::TempDir temp;
  BankedFileSystem fileSystem;
  // The text begins with a zero byte, so the length of 18 must be given; built from the pointer
  // alone, the string would be empty.
  const std::string bankHead("\0sreV and the rest", 18);
  temp.Write("banks/data.pbo", bankHead);
  temp.Write("banks/data_extra.pbo", bankHead);
  temp.Write("banks/not_a_bank.pbo", "PK\3\4");
  temp.Write("loose/data/x.txt", "loose");
  ASSERT_TRUE(fileSystem.AddPath((temp.Path() / "banks/data.pbo").c_str(), 0, "", 1000, 0));
  ASSERT_TRUE(fileSystem.AddPath((temp.Path() / "banks/data_extra.pbo").c_str(), 0, "", 1001, 0));
  // The extension is the same as for the others, but the contents start differently, so a bank is
  // recognised by its head and not by its name.
  EXPECT_FALSE(fileSystem.AddPath((temp.Path() / "banks/not_a_bank.pbo").c_str(), 0, "", 1002, 0));
  ASSERT_TRUE(fileSystem.AddPath((temp.Path() / "loose").c_str(), 0, "", 2001, 0));

  // The bank comes first in order, but loose files are tried before banks.
  EXPECT_EQ(ReadThrough(fileSystem, "data\\x.txt"), "loose");
  // An empty record proves that the bank was not even opened, although its order of 1000 comes
  // before the loose folder's 2001.
  EXPECT_TRUE(fileSystem.opened.empty());

  EXPECT_FALSE(fileSystem.FileExist("data_extra\\only.txt", 0, -1))
      << "banks answer only with flag 2";
  EXPECT_TRUE(fileSystem.FileExist("data_extra\\only.txt", kFindIncludeArchives, -1));
  EXPECT_FALSE(fileSystem.FileExist("other\\only.txt", kFindIncludeArchives, -1));
  // "data" also begins this path, but the longer prefix data_extra is the one chosen. The slash
  // reaches the bank as a backslash, as the recorded path below shows.
  EXPECT_EQ(fileSystem.OpenFile("data_extra/only.txt", kFileOpenRead), &fileSystem.bankFile);
  EXPECT_EQ(fileSystem.OpenFile("data\\only.txt", kFileOpenRead), &fileSystem.bankFile);
  EXPECT_EQ(fileSystem.opened,
            (std::vector<std::string>{"data_extra>data_extra\\only.txt", "data>data\\only.txt"}));
}

// ---------------------------------------------------------------- access log --

TEST(FileSystemAccessLog, WritesOneTimedLinePerOpenIntoTheProfileFolder) {
  vorn::test::TempDir temp;
  // The old text is absent from the result expected below, so opening the log starts the file anew
  // instead of adding to it.
  temp.Write("profile/filesystem.log", "an older run's log\n");
  temp.Write("profile/a.txt", "a");
  temp.Write("data/b.txt", "b");
  FixedLogClock clock;
  {
    // The inner scope destroys the file system before the log is read, so everything it wrote is
    // on disk by then. The clock is declared outside because the file system keeps using it until
    // that point.
    IFileSystemPosix fileSystem(true);
    fileSystem.SetAccessLogClock(&clock);
    ASSERT_TRUE(fileSystem.AddPath((temp.Path() / "profile").c_str(), 1, "profile", 1900, 0));
    ASSERT_TRUE(fileSystem.AddPath((temp.Path() / "data").c_str(), 0, "", 2001, 0));
    // The letter in a log line follows the mode: R for reading, with or without read-ahead, W for
    // writing and A for appending. The last open finds no file and leaves no line, so five opens
    // give four lines.
    for (const auto& [path, mode] :
         std::vector<std::pair<const char*, int>>{{"$profile:a.txt", kFileOpenRead},
                                                  {"b.txt", kFileOpenRead | kFileOpenNoReadAhead},
                                                  {"$profile:new.txt", kFileOpenWrite},
                                                  {"$profile:new.txt", kFileOpenAppend},
                                                  {"missing.txt", kFileOpenRead}}) {
      if (VFile* const file = fileSystem.OpenFile(path, mode)) file->Close();
    }
  }
  const std::string logPath = (temp.Path() / "profile/filesystem.log").string();
  EXPECT_EQ(vorn::test::TempDir::Read(logPath), std::string(45, '-') + "\n" + "Log " + logPath +
                                                    " started at 06.05. 07:08:09\n\n" +
                                                    "07:08:09:0012 R $profile:a.txt\n"
                                                    "07:08:09:0012 R b.txt\n"
                                                    "07:08:09:0012 W $profile:new.txt\n"
                                                    "07:08:09:0012 A $profile:new.txt\n");
}

TEST(FileSystemAccessLog, StaysClosedWithoutAProfileFolder) {
  vorn::test::TempDir temp;
  temp.Write("data/b.txt", "b");
  IFileSystemPosix fileSystem(true);
  // Logging is switched on, but this mount is not named "profile", so the log has no folder to go
  // to.
  ASSERT_TRUE(fileSystem.AddPath((temp.Path() / "data").c_str(), 0, "", 2001, 0));
  VFile* const file = fileSystem.OpenFile("b.txt", kFileOpenRead);
  ASSERT_NE(file, nullptr);
  file->Close();
  EXPECT_FALSE(std::filesystem::exists(temp.Path() / "data/filesystem.log"));
  // A relative path is looked up in the process's current folder, which is where a log without a
  // folder in front of its name would have landed.
  EXPECT_FALSE(std::filesystem::exists("filesystem.log"));
}

}  // namespace
}  // namespace zrn
