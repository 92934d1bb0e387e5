/*
 * Checks the storage files from their paths and byte layout up to what survives when a writing
 * process is killed. Files are made either by StorageFileOut, whose Commit puts content, header
 * and trailer on disk, or byte by byte by the helpers here, so that broken ones can be made too.
 * StorageFileIn opens a single file and answers with a result code. OpenNewestStorageCopy goes
 * back through a category's rotating copies, starting from its rotation step, until one is
 * accepted. That makes the order of calls matter: a category needs its path set, its folders
 * created before a Commit, and an Advance after it.
 */
#include "economy/storage_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/console.h"
#include "economy/storage_category.h"
#include "platform/path_resolver.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

// Reads a storage file the way its layout is laid down, independently of
// the writer: little-endian int32 version and end offset, a 16-bit label
// length and the label, then the content up to the trailer.
struct CheckedLayout {
  int32_t version = 0;
  // Counted from the start of the file, this is where the content ends and the trailer begins.
  int32_t endOffset = 0;
  std::string label;
  std::string content;
  // True only if the trailer stands at endOffset and nothing follows it.
  bool trailerAtEnd = false;
};

// The bytes 04 03 02 01 give 0x01020304. Going through uint8_t keeps a byte of 0x80 or more from
// being sign-extended over the others. The caller makes sure that four bytes are there.
int32_t LittleEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return static_cast<int32_t>(value);
}

CheckedLayout CheckLayout(const std::string& bytes) {
  CheckedLayout layout;
  // The fixed part takes 4 + 4 + 2 = 10 bytes; anything shorter yields the empty layout.
  if (bytes.size() < 10) return layout;
  layout.version = LittleEndian32(bytes, 0);
  layout.endOffset = LittleEndian32(bytes, 4);
  const size_t length = static_cast<uint8_t>(bytes[8]) | static_cast<size_t>(static_cast<uint8_t>(bytes[9])) << 8;
  layout.label = bytes.substr(10, length);
  const size_t end = static_cast<size_t>(layout.endOffset);
  // The bounds come first so that the length cannot wrap below zero. A negative end offset has
  // become a huge number by the cast and fails here too.
  if (end >= 10 + length && end <= bytes.size()) layout.content = bytes.substr(10 + length, end - 10 - length);
  // The size is compared first, so the bytes are looked at only when end lies inside the file.
  layout.trailerAtEnd = end + 4 == bytes.size() && bytes.compare(end, 4, "\x5F\x45\x4F\x46") == 0;
  return layout;
}

// End offset and trailer are the caller's choice and need not fit the content, which is how the
// tests make files that were not closed or that were cut.
std::string Framed(int32_t version, int32_t endOffset, const std::string& label,
                   const std::string& content, bool trailer) {
  std::string bytes(8, '\0');
  for (size_t i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>(static_cast<uint32_t>(version) >> (8 * i));
    bytes[4 + i] = static_cast<char>(static_cast<uint32_t>(endOffset) >> (8 * i));
  }
  // The label's length takes two bytes, the low one first.
  bytes.push_back(static_cast<char>(label.size()));
  bytes.push_back(static_cast<char>(label.size() >> 8));
  bytes += label + content;
  if (trailer) bytes += "_EOF";
  return bytes;
}

// A well-formed file of the category, its end offset right.
std::string Good(const WRStorageCategory& category, const std::string& content, int32_t version) {
  // The end offset counts the 10 fixed bytes, the label and the content, but not the trailer. For
  // the label STORAGE_BASE and "xy" that is 10 + 12 + 2 = 24.
  return Framed(version, static_cast<int32_t>(10 + category.label.size() + content.size()),
                category.label, content, true);
}

class StorageFilesTest : public StorageFolderFixture {
 protected:
  void SetUp() override {
    StorageFolderFixture::SetUp();
    categories_ = DefaultStorageCategories();
    // Without this the categories have no paths below the mission's storage folder, and the tests
    // take currentFilePath from here on.
    for (WRStorageCategory& category : categories_) category.UpdatePath(StorageRoot(1));
  }
  // Goes around StorageFileOut, so any bytes can be put in a file's place. The stream is a
  // temporary and closes at the end of its statement, so the file can be read right after.
  void WriteRaw(const std::string& enginePath, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(DiskPath(enginePath)).parent_path());
    std::ofstream(DiskPath(enginePath), std::ios::binary | std::ios::trunc) << bytes;
  }
  // Takes whatever is left in the content; after a refused open that is the empty string.
  std::string ContentOf(const StorageFileIn& in) {
    ValuePackReader reader = in.Content();
    return reader.ReadBytesAsString(reader.Remaining());
  }

  // Addressed by index: the tests use 0 for the base file, 4 for dynamic, 8 for vehicles and 10
  // for containers.
  std::array<WRStorageCategory, WRStorageCategory::kCount> categories_;
};

TEST_F(StorageFilesTest, PathsFollowTheRootTheCopyFolderAndTheCell) {
  WRStorageCategory& dynamic = categories_[4];
  // The base file lies directly in the root, while the dynamic file lies in the folder of its
  // copy, 000 at first.
  EXPECT_EQ(categories_[0].currentFilePath, "storage_1\\M.W\\base.bin");
  EXPECT_EQ(dynamic.currentFilePath, "storage_1\\M.W\\000\\dynamic.bin");
  EXPECT_EQ(dynamic.GetPath(4, true), "storage_1\\M.W\\000\\dynamic_004.bin");
  // One step on in a history of three moves the category to copy 001. For cell 4, false still
  // answers with the path in 000, and it takes true to get the one in 001. The path without a cell
  // is in 001 already.
  dynamic.Advance(3);
  EXPECT_EQ(dynamic.GetPath(4, false), "storage_1\\M.W\\000\\dynamic_004.bin");
  EXPECT_EQ(dynamic.GetPath(4, true), "storage_1\\M.W\\001\\dynamic_004.bin");
  EXPECT_EQ(dynamic.GetPath(-1, false), "storage_1\\M.W\\001\\dynamic.bin");
  EXPECT_EQ(categories_[0].GetPath(2, true), "storage_1\\M.W\\base_002.bin");
  // An empty folder name adds no separator, and -1 leaves the number out. The number has four
  // digits here, where a cell in a storage file name has three.
  EXPECT_EQ(StorageTextFilePath("r\\", "logs", "spawn", "log", -1), "r\\logs\\spawn.log");
  EXPECT_EQ(StorageTextFilePath("r\\", "", "spawn", "log", 7), "r\\spawn_0007.log");
  // This name would lead to the parent folder, so no root is given at all. An empty root counts as
  // having no storage.
  world_.missionName = "..";
  EXPECT_EQ(StorageRoot(1), "");
}

TEST_F(StorageFilesTest, AWrittenFileHasTheHeaderLabelAndTrailerAtItsEndOffset) {
  WRStorageCategory& dynamic = categories_[4];
  // Makes folder 000; Commit does not create it and fails without it.
  ASSERT_TRUE(dynamic.CreateFolders(1));
  StorageFileOut out(dynamic);
  // Four different bytes, so the order in which they are written shows.
  out.Content().WriteRawInt32(0x01020304);
  out.Content().WriteRawString("abc");
  ASSERT_TRUE(out.Commit(dynamic.currentFilePath));
  const std::string bytes = TempDir::Read(DiskPath(dynamic.currentFilePath));
  const CheckedLayout layout = CheckLayout(bytes);
  EXPECT_EQ(layout.version, 26);
  EXPECT_EQ(layout.label, "STORAGE_DYNAMIC");
  // The number takes 4 bytes, low byte first, then come 4 bytes of string length and the 3
  // letters, 11 in all. The count has to be given because the literal contains zero bytes.
  EXPECT_EQ(layout.content, std::string("\x04\x03\x02\x01\x03\0\0\0abc", 11));
  EXPECT_TRUE(layout.trailerAtEnd);
  // Nothing but the file is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(DiskPath(dynamic.currentFilePath)).parent_path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);

  StorageFileIn in;
  ASSERT_EQ(in.Open(&dynamic, dynamic.currentFilePath, true), kStorageValid);
  EXPECT_EQ(ContentOf(in), layout.content);
  EXPECT_TRUE(report_.lines.empty());
}

TEST_F(StorageFilesTest, HeaderChecksAnswerTheirResultAndNameARefusedFile) {
  const WRStorageCategory& base = categories_[0];
  const std::string path = base.currentFilePath;
  // Report lines name the file as it lies on disk, with forward slashes, while the engine path in
  // path uses backslashes.
  const auto refused = [](const char* why) {
    return "!!! Refused [Storage] data file \"storage_1/M.W/base.bin\" (" + std::string(why) + ").";
  };
  const std::string notClosed = refused("file not closed: its end offset or trailer is missing");
  const std::string corrupted = refused("file header corrupted: its label is not the category's");
  const std::string tooOld = refused("file version too old, or not this category's");
  // One file and how it is opened. Plain opening accepts the category's version or a newer one,
  // strict opening only the exact version. With autoFix off, the end offset and trailer are not
  // checked and the content runs to the end of the file; the label is checked in both modes.
  struct Case {
    const char* what;
    std::string bytes;
    bool strict;
    bool autoFix;
    int32_t result;
    std::vector<std::string> lines;
    std::string content;
  };
  // The base category's version is 2, so 3 is newer and 1 older. The end offset of 24 is right for
  // "xy", and 23 is right for "x" (10 + 12 + 1), so in the foreign label cases only the label is
  // wrong. In the case without a trailer at the end offset, "zzzz" stands at 24 in its place. The
  // cut label file ends after nine bytes, inside the label's length field. An empty file has an
  // answer of its own in plain mode, but strict mode reports it as a wrong version.
  const std::vector<Case> cases = {
      {"valid", Good(base, "xy", 2), false, true, kStorageValid, {}, "xy"},
      {"valid strict", Good(base, "xy", 2), true, true, kStorageValid, {}, "xy"},
      {"newer", Good(base, "xy", 3), false, true, kStorageValid, {}, "xy"},
      {"newer strict", Good(base, "xy", 3), true, true, kStorageTooOld, {tooOld}, ""},
      {"older", Good(base, "xy", 1), false, true, kStorageTooOld, {tooOld}, ""},
      {"empty", "", false, true, kStorageEmpty, {refused("file is empty")}, ""},
      {"empty strict", "", true, true, kStorageTooOld, {tooOld}, ""},
      {"not closed", Framed(2, 0, "STORAGE_BASE", "xy", false), false, true, kStorageNotClosed,
       {notClosed}, ""},
      {"not closed strict", Framed(2, 0, "STORAGE_BASE", "xy", false), true, true,
       kStorageNotClosed, {notClosed}, ""},
      {"not closed, no auto-fix", Framed(2, 0, "STORAGE_BASE", "xy", false), false, false,
       kStorageValid, {}, "xy"},
      {"end offset past the file", Framed(2, 4000, "STORAGE_BASE", "xy", true), false, true,
       kStorageNotClosed, {notClosed}, ""},
      {"no trailer at the end offset", Framed(2, 24, "STORAGE_BASE", "xy", false) + "zzzz", false,
       true, kStorageNotClosed, {notClosed}, ""},
      {"foreign label", Framed(2, 23, "STORAGE_CORE", "x", true), false, true, kStorageCorrupted,
       {corrupted}, ""},
      {"foreign label strict", Framed(2, 23, "STORAGE_CORE", "x", true), true, true,
       kStorageCorrupted, {corrupted}, ""},
      {"cut label", std::string("\x02\0\0\0\0\0\0\0\x40", 9), false, false, kStorageCorrupted,
       {corrupted}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(path, c.bytes);
    // Cleared for each case, as the lines are compared in full.
    report_.lines.clear();
    StorageFileIn in;
    const int32_t result = c.strict ? in.OpenStrict(base, path, c.autoFix) : in.Open(&base, path, c.autoFix);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(report_.lines, c.lines);
    EXPECT_EQ(ContentOf(in), c.content);
  }
  // A file never written is no error, strict or not; a folder in its place
  // is one.
  std::filesystem::remove(DiskPath(path));
  report_.lines.clear();
  StorageFileIn in;
  EXPECT_EQ(in.OpenStrict(base, path, true), kStorageCannotOpen);
  // The result code is the same for a file that is not there and one that cannot be read; Absent
  // tells the two apart, and only the second is reported.
  EXPECT_TRUE(in.Absent());
  EXPECT_EQ(base.CheckHeader(false, true), kStorageCannotOpen);
  EXPECT_TRUE(report_.lines.empty());
  std::filesystem::create_directories(DiskPath(path));
  EXPECT_EQ(in.Open(&base, path, true), kStorageCannotOpen);
  EXPECT_FALSE(in.Absent());
  ASSERT_EQ(report_.lines.size(), 1u);
  // Only the start is compared, because the reason that follows comes from the system.
  EXPECT_EQ(report_.lines[0].rfind(
                "!!! Refused [Storage] data file \"storage_1/M.W/base.bin\" (it cannot be read: ", 0),
            0u)
      << report_.lines[0];
  std::filesystem::remove(DiskPath(path));
  // The file is gone as well, yet the answer is about the category, so that is checked before the
  // file is opened.
  EXPECT_EQ(in.Open(nullptr, path, true), kStorageNoCategory);
}

TEST_F(StorageFilesTest, CopiesRotateAndTheCopyWrittenLastLoadsWithFallBack) {
  WRStorageCategory& vehicles = categories_[8];
  ASSERT_TRUE(vehicles.CreateFolders(3));
  for (const char* copy : {"000", "001", "002"}) {
    EXPECT_TRUE(std::filesystem::is_directory(dir_.File(std::string("storage_1/M.W/") + copy)));
  }
  std::vector<std::string> written;
  // Four saves into three copies: the fourth wraps round to folder 000 and replaces save 0, so
  // saves 1, 2 and 3 remain.
  for (int save = 0; save < 4; ++save) {
    StorageFileOut out(vehicles);
    out.Content().WriteRawInt32(save);
    // Noted before Advance, which moves currentFilePath on to the next copy.
    written.push_back(vehicles.currentFilePath);
    ASSERT_TRUE(out.Commit(vehicles.currentFilePath));
    vehicles.Advance(3);
  }
  EXPECT_EQ(written, (std::vector<std::string>{
                         "storage_1\\M.W\\000\\vehicles.bin", "storage_1\\M.W\\001\\vehicles.bin",
                         "storage_1\\M.W\\002\\vehicles.bin", "storage_1\\M.W\\000\\vehicles.bin"}));
  // The step went 0, 1, 2, 0, 1 and names the copy to be written next, so the newest is the one
  // before it, copy 0.
  ASSERT_EQ(vehicles.rotationStep, 1);

  // Loads the newest acceptable copy and answers the number of the save in it, or -1 if none was
  // accepted. The step of the copy that was read comes back through the reference.
  const auto loadedSave = [&](int32_t& step) {
    StorageFileIn in;
    step = -1;
    if (OpenNewestStorageCopy(vehicles, 3, false, true, in, &step) != kStorageValid) return -1;
    int32_t value = -1;
    ValuePackReader reader = in.Content();
    EXPECT_TRUE(reader.ReadRawInt32(value));
    return value;
  };
  int32_t step;
  EXPECT_EQ(loadedSave(step), 3);
  EXPECT_EQ(step, 0);
  EXPECT_TRUE(report_.lines.empty());

  // Seven bytes, too short for a header, put over save 3 in copy 0. One step back from 0 in a ring
  // of three is copy 2, which holds save 2.
  WriteRaw(written[3], "damaged");
  EXPECT_EQ(loadedSave(step), 2);
  EXPECT_EQ(step, 2);
  EXPECT_EQ(report_.lines, (std::vector<std::string>{
                               "!!! Refused [Storage] data file \"storage_1/M.W/000/vehicles.bin\" "
                               "(file not closed: its end offset or trailer is missing)."}));
  // One readable copy is enough; a damaged newer one does not mark the category.
  EXPECT_FALSE(vehicles.unreadable);

  // Strict the same; a copy whose content fails the check gives way to
  // the next older one, named in one line too.
  report_.lines.clear();
  StorageFileIn in;
  // A content check answers null to accept a copy, or else the reason that goes into the report
  // line.
  const auto refuseSave2 = [](const StorageFileIn& copy) -> const char* {
    int32_t value = -1;
    ValuePackReader reader = copy.Content();
    return reader.ReadRawInt32(value) && value == 2 ? "its records are cut" : nullptr;
  };
  EXPECT_EQ(OpenNewestStorageCopy(vehicles, 3, true, true, in, &step, -1, refuseSave2),
            kStorageValid);
  // Copy 0 is still damaged and copy 2 is turned down by the check, which leaves save 1 in copy 1.
  // The first report line belongs to copy 0, the second to copy 2.
  EXPECT_EQ(step, 1);
  ASSERT_EQ(report_.lines.size(), 2u);
  EXPECT_EQ(report_.lines[1],
            "!!! Refused [Storage] data file \"storage_1/M.W/002/vehicles.bin\" (its records are "
            "cut).");

  // Copies never written (a start that ended before the history was full)
  // are passed over without a word.
  std::filesystem::remove(DiskPath(written[2]));
  std::filesystem::remove(DiskPath(written[3]));
  report_.lines.clear();
  EXPECT_EQ(loadedSave(step), 1);
  EXPECT_EQ(step, 1);
  EXPECT_TRUE(report_.lines.empty());
  std::filesystem::remove(DiskPath(written[1]));
  EXPECT_EQ(loadedSave(step), -1);
  EXPECT_TRUE(report_.lines.empty());
  // With no copies left at all the category counts as never saved, not as unreadable.
  EXPECT_FALSE(vehicles.unreadable);

  // Copies there and none read: the category says so, and so the storage is
  // not written over.
  WriteRaw(written[0], "damaged");
  WriteRaw(written[1], "");
  // Copy 0 is damaged, copy 2 is absent and copy 1 is empty. The answer is that of the newest copy
  // tried, not the kStorageEmpty of the older one.
  EXPECT_EQ(OpenNewestStorageCopy(vehicles, 3, false, true, in, &step), kStorageNotClosed);
  EXPECT_EQ(report_.lines.size(), 2u);
  EXPECT_TRUE(vehicles.unreadable);

  // With one copy, that copy is the one.
  WRStorageCategory& containers = categories_[10];
  ASSERT_TRUE(containers.CreateFolders(1));
  StorageFileOut out(containers);
  // Nothing was put in, so this is a file of header and trailer alone, which is valid.
  ASSERT_TRUE(out.Commit(containers.currentFilePath));
  // In a history of one the step comes round to 0 again, so the copy to write next is also the
  // newest.
  containers.Advance(1);
  EXPECT_EQ(OpenNewestStorageCopy(containers, 1, true, true, in, &step), kStorageValid);
  EXPECT_EQ(step, 0);

  // A mission that names no folder has no storage to read or to keep.
  WRStorageCategory rootless = categories_[10];
  // The empty root is what StorageRoot answers for a mission name it does not accept.
  rootless.UpdatePath("");
  report_.lines.clear();
  EXPECT_EQ(OpenNewestStorageCopy(rootless, 1, true, true, in, &step), kStorageCannotOpen);
  EXPECT_TRUE(report_.lines.empty());
  EXPECT_FALSE(rootless.unreadable);
}

TEST_F(StorageFilesTest, AFailedSaveKeepsTheOldFileAndNamesThePath) {
  WRStorageCategory& dynamic = categories_[4];
  // CreateFolders was not called, so folder 000 is missing and the file cannot be opened for
  // writing.
  StorageFileOut missingFolder(dynamic);
  EXPECT_FALSE(missingFolder.Commit(dynamic.currentFilePath));
  ASSERT_EQ(report_.lines.size(), 1u);
  // Named as it lies on disk.
  EXPECT_EQ(report_.lines[0],
            "!!! Failed to write [Storage] data to file \"storage_1/M.W/000/dynamic.bin\" - "
            "failed to open the file.");
}

// The content a crashing writer saves: its sequence number, a length and
// that many bytes that follow from both, so a torn or mixed file shows.
std::string CrashContent(int32_t sequence, uint32_t length) {
  std::string bytes(8 + length, '\0');
  std::memcpy(bytes.data(), &sequence, 4);
  std::memcpy(bytes.data() + 4, &length, 4);
  // Each byte is cut to its low 8 bits. At the same position, the next sequence number gives a
  // byte that differs by 31, so parts of two saves cannot pass for one.
  for (uint32_t i = 0; i < length; ++i) bytes[8 + i] = static_cast<char>(sequence * 31 + i);
  return bytes;
}

// Takes the reader by value, so the caller's position does not move. The stored length has to
// match what remains exactly, so missing and surplus bytes both fail.
bool CrashContentWhole(ValuePackReader reader, int32_t& sequence) {
  uint32_t length = 0;
  if (!reader.ReadBytesTo(4, &sequence) || !reader.ReadBytesTo(4, &length)) return false;
  if (reader.Remaining() != length) return false;
  const std::string bytes = reader.ReadBytesAsString(length);
  for (uint32_t i = 0; i < length; ++i) {
    if (bytes[i] != static_cast<char>(sequence * 31 + i)) return false;
  }
  return true;
}

// One writer's folder and what its checks saw. The writer saves the
// vehicles (two copies), the containers (one copy), then the base file with
// the vehicles' next copy; it is loaded the way the start-up loads, through
// the base file.
struct CrashLane {
  static constexpr int32_t kHistory = 2;
  WRStorageCategory base;
  WRStorageCategory vehicles;
  WRStorageCategory containers;
  // The number the next writer starts from; it has to lie above any number an earlier writer may
  // have put on disk.
  int32_t sequence = 0;
  // The highest vehicles save loaded so far, which later rounds must not fall below.
  int32_t lastSeen = -1;
  pid_t child = -1;
  int progress = -1;
  // The kill comes after this many finished saves and then spin more, so it can land anywhere
  // within a save.
  int waitSaves = 0;
  std::chrono::microseconds spin{0};
  uint32_t length = 0;

  // The base file holds the step of the vehicles copy to be written next. Where there is no valid
  // base file, the lane starts at copy 0.
  int32_t RecordedStep() const {
    StorageFileIn in;
    int32_t step = 0;
    if (in.OpenStrict(base, base.currentFilePath, true) == kStorageValid) {
      ValuePackReader reader = in.Content();
      if (!reader.ReadRawInt32(step)) step = 0;
    }
    return step;
  }
  [[noreturn]] void RunWriter(int out) {
    // A new writer carries on at the recorded step. If the base file says 1, copy 0 is the newest
    // known to be finished, and the writer puts its save in copy 1. Starting from any other step
    // could overwrite the one copy the loader relies on.
    vehicles.rotationStep = RecordedStep();
    vehicles.UpdatePath();
    for (int32_t next = sequence;; ++next) {
      for (WRStorageCategory* category : {&vehicles, &containers}) {
        StorageFileOut file(*category);
        const std::string content = CrashContent(next, length);
        // The child leaves through _exit so that it does not run the exit handlers or flush the
        // buffers it inherited from the test process. Each kind of failure has its own code.
        if (!file.Content().Buffer().Put(content.data(), content.size())) _exit(4);
        if (!file.Commit(category->currentFilePath)) _exit(2);
        category->Advance(category == &vehicles ? kHistory : 1);
      }
      // Written last, so the recorded step only moves on once the vehicles copy is complete. A
      // kill between the two leaves the old step, and the loader goes on using the copy before.
      StorageFileOut file(base);
      file.Content().WriteRawInt32(vehicles.rotationStep);
      if (!file.Commit(base.currentFilePath)) _exit(2);
      // One byte for each save that is complete including its base file; the parent counts saves
      // by these bytes.
      if (write(out, "s", 1) != 1) _exit(3);
    }
  }
};

// A writer killed at any point leaves every category loadable: the copy
// before its save or the one it wrote, never a torn file. Four writers in
// folders of their own run side by side, so the kills cost less time.
TEST_F(StorageFilesTest, AWriterKilledAtAnyPointLeavesEveryCategoryLoadable) {
  // A kill loses no page the kernel holds, so memory-backed files show the
  // same states as a disk, without its waits for each sync.
  char memoryFolder[] = "/dev/shm/storage_crash_XXXXXX";
  const bool inMemory = std::filesystem::is_directory("/dev/shm") && mkdtemp(memoryFolder) != nullptr;
  // Removes the folder on every way out, including a failed assertion. With a null pointer the
  // deleter is not called.
  const std::unique_ptr<char, void (*)(char*)> removeFolder(
      inMemory ? memoryFolder : nullptr, [](char* folder) { std::filesystem::remove_all(folder); });
  if (inMemory) platform::DiskPaths().SetRoots({memoryFolder});

  std::vector<CrashLane> lanes(4);
  for (size_t i = 0; i < lanes.size(); ++i) {
    CrashLane& lane = lanes[i];
    // A root for each lane, so the writers running side by side never touch each other's files.
    const std::string root = "lane" + std::to_string(i) + "\\";
    lane.base = categories_[0];
    lane.vehicles = categories_[8];
    lane.containers = categories_[10];
    for (WRStorageCategory* category : {&lane.base, &lane.vehicles, &lane.containers}) {
      category->UpdatePath(root);
    }
    ASSERT_TRUE(lane.vehicles.CreateFolders(CrashLane::kHistory));
    ASSERT_TRUE(lane.containers.CreateFolders(1));
  }
  // The fixed seed repeats the lengths and waits from run to run; the exact moment of a kill still
  // depends on scheduling.
  std::mt19937 random(131);
  constexpr int kKills = 1000;
  // 1000 / 4 = 250 rounds, each with one kill per lane.
  for (int round = 0; round < kKills / static_cast<int>(lanes.size()); ++round) {
    for (CrashLane& lane : lanes) {
      // From 1024 to 66559 bytes, so the time a save spends writing varies as well.
      lane.length = 1024 + random() % (64 * 1024);
      // The first round waits for one whole save; with none finished there might be nothing to
      // load, and the checks below demand a valid file.
      lane.waitSaves = round == 0 ? 1 : static_cast<int>(random() % 3);
      lane.spin = std::chrono::microseconds(random() % 400);
      int progress[2];
      ASSERT_EQ(pipe(progress), 0);
      lane.child = fork();
      ASSERT_GE(lane.child, 0);
      if (lane.child == 0) {
        close(progress[0]);
        lane.RunWriter(progress[1]);
      }
      // The parent has to give up its writing end, or the counting loop below would never see the
      // end of the pipe.
      close(progress[1]);
      lane.progress = progress[0];
    }
    for (CrashLane& lane : lanes) {
      char byte;
      // Blocks until that many saves are finished. A writer that stopped early closes the pipe,
      // and the read then fails the test.
      for (int i = 0; i < lane.waitSaves; ++i) ASSERT_EQ(read(lane.progress, &byte, 1), 1);
      const auto until = std::chrono::steady_clock::now() + lane.spin;
      // Spins instead of sleeping, as a sleep could overrun a wait of a few hundred microseconds.
      while (std::chrono::steady_clock::now() < until) {
      }
      // SIGKILL cannot be caught, so the writer gets no chance to finish or tidy up.
      kill(lane.child, SIGKILL);
    }
    for (CrashLane& lane : lanes) {
      int status = 0;
      // The files are looked at only once the process is gone and can no longer change them.
      ASSERT_EQ(waitpid(lane.child, &status, 0), lane.child);
      // A writer that left through one of its _exit calls was not killed, which means that a save
      // failed.
      ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
      char byte;
      // Counts the finished saves still in the pipe beyond those already waited for.
      ssize_t saves = 0;
      while (read(lane.progress, &byte, 1) == 1) ++saves;
      close(lane.progress);
      // The extra one is for the save that was cut short, whose number may already be in a file.
      // From 10, with one save waited for and two left in the pipe, 10 to 12 are finished and 13
      // may be partly there, so the next writer starts at 14.
      lane.sequence += static_cast<int32_t>(lane.waitSaves + saves) + 1;

      // The same order as at start-up: the base file gives the step first, and the search for the
      // newest vehicles copy begins from it.
      lane.vehicles.rotationStep = lane.RecordedStep();
      lane.vehicles.UpdatePath();
      for (WRStorageCategory* category : {&lane.vehicles, &lane.containers}) {
        SCOPED_TRACE(category->name + " after round " + std::to_string(round));
        StorageFileIn in;
        ASSERT_EQ(OpenNewestStorageCopy(*category,
                                        category == &lane.vehicles ? CrashLane::kHistory : 1,
                                        false, true, in),
                  kStorageValid);
        int32_t seen = -1;
        // The open checks only the frame of the file; this shows that the bytes inside belong to a
        // single save.
        ASSERT_TRUE(CrashContentWhole(in.Content(), seen));
        if (category == &lane.vehicles) {
          // Equal is allowed, as a writer killed before its first base file adds nothing the
          // loader would find. A lower number would mean that a finished save was lost.
          EXPECT_GE(seen, lane.lastSeen);
          lane.lastSeen = seen;
        }
      }
    }
  }
}

}  // namespace
