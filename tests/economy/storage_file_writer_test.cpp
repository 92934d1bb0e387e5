/*
 * Checks that storage files handed to a background writer reach the disk whole and in order, and
 * that a failed write is told to whoever waits next. The first tests drive the writer directly:
 * Hand queues a path with its bytes, and Wait blocks until the queue is on disk and answers
 * whether it all went well. The later ones go through the economy, whose start-up save and
 * SaveAndWait wait in the same way while Save does not. The last two load the types file back,
 * once into a separate hierarchy and once through the start-up step.
 */
#include "economy/storage_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "economy/class_hierarchy.h"
#include "economy/economy_startup_steps.h"
#include "economy/economy_class.h"
#include "economy/economy_start_up.h"
#include "economy/storage_category.h"
#include "platform/path_resolver.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;
using Strings = std::vector<std::string>;

// The buffer has to be initialised before anything is put into it. The check is an EXPECT because
// a fatal assertion cannot be used in a function that returns a value.
ValuePackBuffer Bytes(const std::string& text) {
  ValuePackBuffer buffer;
  buffer.InitEmpty();
  EXPECT_TRUE(buffer.Put(text.data(), text.size()));
  return buffer;
}

class StorageFileWriterTest : public StorageFolderFixture {
 protected:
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
  // The report's failure lines, without the notices of steps not built.
  Strings Failures() const {
    Strings failures;
    for (const std::string& line : report_.lines) {
      // Searching backwards from position 0 can match only at the start, so this tests for the
      // prefix.
      if (line.rfind("!!!", 0) == 0) failures.push_back(line);
    }
    return failures;
  }
};

TEST_F(StorageFileWriterTest, FilesReachTheDiskInOrderAndAFailureIsAnsweredOnce) {
  std::filesystem::create_directories(dir_.Path() / "folder");
  StorageFileWriter writer;
  // The same file twice: the later bytes win, so the order held.
  writer.Hand("folder/a.bin", Bytes("first"));
  writer.Hand("folder/b.bin", Bytes("other"));
  writer.Hand("folder/a.bin", Bytes("second"));
  // Only after this may the files be read, as until then the writer thread can still be busy with
  // them.
  EXPECT_TRUE(writer.Wait());
  // The buffers hold no trailer; the writer adds the "_EOF" at the end of each file.
  EXPECT_EQ(Read("folder/a.bin"), "second_EOF");
  EXPECT_EQ(Read("folder/b.bin"), "other_EOF");

  // A folder in the way of the file: the write fails, the folder stays.
  std::filesystem::create_directories(dir_.Path() / "folder" / "taken.bin");
  writer.Hand("folder/taken.bin", Bytes("lost"));
  // Handed over behind the failing file to show that a failure does not stop the queue.
  writer.Hand("folder/b.bin", Bytes("after"));
  EXPECT_FALSE(writer.Wait());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "folder" / "taken.bin"));
  EXPECT_EQ(Read("folder/b.bin"), "after_EOF");
  ASSERT_EQ(Failures().size(), 1u);
  EXPECT_EQ(
      Failures()[0].rfind("!!! Failed to write [Storage] data to file \"folder/taken.bin\"", 0), 0u)
      << Failures()[0];
  // The failure was answered by the wait before, so with nothing new handed over this one
  // succeeds.
  EXPECT_TRUE(writer.Wait());
}

TEST_F(StorageFileWriterTest, FilesStillQueuedAreWrittenBeforeTheWriterGoes) {
  std::filesystem::create_directories(dir_.Path() / "folder");
  {
    // No Wait is called: the end of the scope destroys the writer, and its destructor has to write
    // out whatever is still queued before it returns.
    StorageFileWriter writer;
    for (int i = 0; i < 20; ++i) {
      // The files hold the letters 'a' to 't', one each, so bytes that end up in the wrong file
      // show.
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
  // Copy 0 with -1 for no cell is the plain file name; for the core category that is core.bin in
  // folder 000.
  const std::string base = economy.FindStorageCategory(0)->PathOfCopy(0, -1);
  const std::string core = economy.FindStorageCategory(1)->PathOfCopy(0, -1);
  // On disk when it answers.
  EXPECT_TRUE(std::filesystem::is_regular_file(DiskPath(base)));
  EXPECT_TRUE(std::filesystem::is_regular_file(DiskPath(core)));
  // Kept to compare the length of the base file after the failing save.
  const std::string before = Read(base);
  EXPECT_TRUE(Failures().empty());

  // The core file's place is taken: the save fails and says so, the base
  // file written after it is still there.
  std::filesystem::remove(DiskPath(core));
  // A folder at the file's own path cannot be replaced by a file, which makes this one write fail
  // and leaves the others alone.
  std::filesystem::create_directories(DiskPath(core));
  EXPECT_FALSE(SaveEconomyAtStartUp(economy));
  const Strings failures = Failures();
  // Two lines for one failure: the writer names the file, then the save reports that it failed as
  // a whole.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].rfind("!!! Failed to write [Storage] data to file \"storage_1/M.W/000/core.bin\"", 0), 0u)
      << failures[0];
  EXPECT_EQ(failures[1], "!!! Save of storage file failed...");
  EXPECT_EQ(Read(base).size(), before.size());

  // A periodic save only hands its files over; the next wait tells.
  std::filesystem::remove(DiskPath(core));
  EXPECT_TRUE(economy.Save(CentralEconomy::kSaveCore));
  // The core file is sure to be on disk only after this. Looking for it straight after Save could
  // come before the writer thread has got to it.
  EXPECT_TRUE(economy.SaveAndWait(0));
  EXPECT_TRUE(std::filesystem::is_regular_file(DiskPath(core)));
}

TEST_F(StorageFileWriterTest, TypesWrittenByTheWriterThreadLoadBackTheSame) {
  CentralEconomy& economy = Saving();
  // Each type's category as filing takes it from its class.
  for (const char* name : {"Apple", "Rope", "Tin"}) {
    WRClass& added = AddPublicClass(name);
    added.category = 2;
    added.statItem->category = 2;
  }
  economy.SetStorageWriter(nullptr);
  WRStatItem& apple = *economy.ClassHierarchy().FindType("apple");
  // These values all differ from one another, so two fields swapped in the file would show, and
  // the negative ones show that the sign is kept. The fractions 1.5 and -0.25 are exact in binary,
  // so they can be compared for equality after the round trip.
  apple.count = 7;
  apple.minimum = 2;
  apple.maximum = 9;
  apple.cost = 40;
  apple.storedFirst = -3;
  apple.storedSecond = 12;
  apple.lifetime = 3600.0f;
  apple.restock = 1.5f;
  apple.restockTimer = -0.25f;
  ASSERT_TRUE(economy.SaveAndWait(CentralEconomy::kSaveTypes));

  // A hierarchy of its own, so nothing still in the economy's memory can pass for data read from
  // the file.
  WRClassHierarchy loaded;
  // The file identifies a type by its class id, which is the class name's hash held as a signed
  // number. The cast restores the unsigned hash, and the lookup links the loaded type to its
  // class.
  ASSERT_TRUE(loaded.LoadTypes(*economy.FindStorageCategory(2), 1, true, [&](int32_t id) {
    return economy.FindClassByHash(static_cast<uint32_t>(id));
  }));
  std::vector<std::vector<float>> saved;
  std::vector<std::vector<float>> read;
  // Flattens a type into one list, so a single comparison covers the fields and a mismatch prints
  // the values.
  const auto fields = [](const WRStatItem& type) {
    return std::vector<float>{static_cast<float>(type.classId),
                              static_cast<float>(type.count),
                              static_cast<float>(type.minimum),
                              static_cast<float>(type.maximum),
                              static_cast<float>(type.cost),
                              static_cast<float>(type.storedFirst),
                              static_cast<float>(type.storedSecond),
                              static_cast<float>(type.category),
                              type.lifetime,
                              type.restock,
                              type.restockTimer};
  };
  // Both lists are filled in visiting order, so the loaded hierarchy has to yield the types in the
  // same order as the saved one.
  economy.ClassHierarchy().ForEachType(
      [&](const WRStatItem& type) { saved.push_back(fields(type)); });
  loaded.ForEachType([&](const WRStatItem& type) { read.push_back(fields(type)); });
  EXPECT_EQ(read, saved);
  EXPECT_EQ(loaded.FindType("apple")->economyClass, economy.FindClass("Apple"));
}

TEST_F(StorageFileWriterTest, TheStartUpReadsTheClassStatisticsFromTheTypesFile) {
  CentralEconomy& economy = Saving();
  IEconomyStartupSteps& steps = TheEconomyStartupSteps();
  EXPECT_FALSE(steps.LoadStatistics(economy)) << "no types file yet";
  AddPublicClass("Apple");
  economy.ClassHierarchy().FindType("apple")->count = 7;
  economy.SetStorageWriter(nullptr);
  ASSERT_TRUE(economy.SaveAndWait(CentralEconomy::kSaveTypes));
  // Changed in memory after saving 7, so the 7 expected below can only have come from the file.
  economy.ClassHierarchy().FindType("apple")->count = 1;
  ASSERT_TRUE(steps.LoadStatistics(economy));
  // Looked up again because loading may put other items in the hierarchy; a pointer taken before
  // it should not be relied on.
  const WRStatItem* const apple = economy.ClassHierarchy().FindType("apple");
  ASSERT_NE(apple, nullptr);
  EXPECT_EQ(apple->count, 7);
  EXPECT_EQ(apple->economyClass, economy.FindClass("Apple"));
  // The link has to hold in both directions: the class must point at the item now in the
  // hierarchy, not at one from before the load.
  EXPECT_EQ(economy.FindClass("Apple")->statItem, apple);
}

}  // namespace
