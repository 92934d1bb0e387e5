// Folder listing, a bank's content entries in file order and the wait
// callback of the network client.

#include "app/startup_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/bank.h"
#include "tests/app/startup/data_folder.h"

namespace {

using vorn::test::DataFolder;

TEST(DirectoryIterator, WalksTheSortedListing) {
  DataFolder folder;
  folder.Write("list/b.txt", "b");
  folder.Write("list/A/x.txt", "x");
  folder.Write("empty/.keep", "");
  // The name is relative to the data folder set up above. The listing is not recursive: A is
  // reported as a folder, and x.txt inside it does not appear.
  DirectoryIterator entries("list");
  std::vector<std::string> seen;
  for (; entries.IsValid(); entries.Next())
    seen.push_back(entries.Name() + (entries.IsFolder() ? "/" : ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"A/", "b.txt"}));

  // The .keep file was only a means to create the folder. With it gone, "empty" exists but holds
  // nothing, and it must look the same as "missing": invalid from the start, with handle -1.
  std::filesystem::remove(folder.DiskPath("empty/.keep"));
  for (const char* name : {"empty", "missing"}) {
    const DirectoryIterator none(name);
    EXPECT_FALSE(none.IsValid()) << name;
    EXPECT_EQ(none.Handle(), -1) << name;
  }
}

TEST(BankEntriesByOffset, ContentEntriesInFileOrder) {
  DataFolder folder;
  folder.WriteBank("only", {{"model.p3d", "m"}, {"empty.cfg", ""}, {"tex.PAA", "t"}});
  // The second number of a pair is the entry's length, which tells the entries apart: 2 for "bb",
  // 3 for "pad", then 1. Four files give three pairs, and the dummy padding entry is among those
  // kept.
  folder.WriteBank("mixed", {{"b.cfg", "bb"}, {"a\\___dummypadding___", "pad"}, {"c.png", "c"},
                             {"noextension", "n"}});
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  {
    const Ref<QFBank> bank = new QFBank();
    ASSERT_TRUE(bank->OpenBankFile("only", nullptr, nullptr));
    // A bank without any entry to collect gives false and leaves the list empty, so the same
    // vector can serve the second bank.
    EXPECT_FALSE(CollectBankEntriesByOffset(*bank, entries));
    EXPECT_TRUE(entries.empty());
  }
  const Ref<QFBank> bank = new QFBank();
  ASSERT_TRUE(bank->OpenBankFile("mixed", nullptr, nullptr));
  EXPECT_TRUE(CollectBankEntriesByOffset(*bank, entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].second, 2u);
  EXPECT_EQ(entries[1].second, 3u);
  EXPECT_EQ(entries[2].second, 1u);
  // Offsets must rise strictly, which is the order the caller reads the bank in.
  EXPECT_LT(entries[0].first, entries[1].first);
  EXPECT_LT(entries[1].first, entries[2].first);
}

// Kept at namespace scope so that the hook lambdas can read them without captures; the test
// changes them between calls to script the clock and the answers.
uint32_t fakeNow = 0;
int inputRuns = 0;
bool abortWanted = false;
bool quitWanted = false;

TEST(ConnectWaitCallback, RunsTheInputAtMostEvery200Ms) {
  ConnectWaitCallback::Hooks hooks;
  hooks.now = [] { return fakeNow; };
  hooks.processInput = [](uint32_t, uint32_t) {
    ++inputRuns;
    return abortWanted;
  };
  hooks.quitRequested = [] { return quitWanted; };
  ConnectWaitCallback wait(hooks);

  fakeNow = 1000;
  EXPECT_TRUE(wait());
  EXPECT_EQ(inputRuns, 1);
  // 150 ms after the last run. Abort is already wanted, so a result of true proves that the input
  // hook was not called.
  fakeNow = 1150;
  abortWanted = true;
  EXPECT_TRUE(wait()) << "within 200 ms: nothing is asked";
  EXPECT_EQ(inputRuns, 1);
  // Exactly 200 ms after the run at 1000, so the limit itself counts as due.
  fakeNow = 1200;
  EXPECT_FALSE(wait()) << "the abort action ends the wait";
  // Cleared so that the false at 1400 can only come from the quit flag.
  abortWanted = false;
  quitWanted = true;
  fakeNow = 1400;
  EXPECT_FALSE(wait()) << "so does the quit flag";
  quitWanted = false;
}

}  // namespace
