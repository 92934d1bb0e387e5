// Folder listing and the wait callback of the network client.

#include "app/startup_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/data_folder.h"

namespace {

using vorn::test::DataFolder;

TEST(DirectoryIterator, WalksTheSortedListing) {
  DataFolder folder;
  folder.Write("list/b.txt", "b");
  folder.Write("list/A/x.txt", "x");
  folder.Write("empty/.keep", "");
  // Entries come back by name without their folder, and IsFolder is what tells A from a file.
  DirectoryIterator entries("list");
  std::vector<std::string> seen;
  for (; entries.IsValid(); entries.Next())
    seen.push_back(entries.Name() + (entries.IsFolder() ? "/" : ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"A/", "b.txt"}));

  // Leaves a folder that exists without entries, to be compared with one that does not exist. The
  // iterator makes no difference between them.
  std::filesystem::remove(folder.DiskPath("empty/.keep"));
  for (const char* name : {"empty", "missing"}) {
    const DirectoryIterator none(name);
    EXPECT_FALSE(none.IsValid()) << name;
    EXPECT_EQ(none.Handle(), -1) << name;
  }
}

uint32_t fakeNow = 0;
int inputRuns = 0;
bool abortWanted = false;
bool quitWanted = false;

TEST(ConnectWaitCallback, RunsTheInputAtMostEvery200Ms) {
  // Overrides the hooks with scripted answers, so neither real time nor real input is involved.
  // ProcessInput counts its calls, which shows whether a wait asked for input or returned early.
  struct ScriptedHooks : ConnectWaitCallback::Hooks {
    uint32_t Now() override { return fakeNow; }
    bool ProcessInput(uint32_t, uint32_t) override {
      ++inputRuns;
      return abortWanted;
    }
    bool QuitRequested() override { return quitWanted; }
  } hooks;
  ConnectWaitCallback wait(hooks);

  fakeNow = 1000;
  EXPECT_TRUE(wait());
  EXPECT_EQ(inputRuns, 1);
  // Only 150 ms have passed since 1000, so the pending abort goes unnoticed until the call at
  // 1200, when the full 200 ms are over.
  fakeNow = 1150;
  abortWanted = true;
  EXPECT_TRUE(wait()) << "within 200 ms: nothing is asked";
  EXPECT_EQ(inputRuns, 1);
  fakeNow = 1200;
  EXPECT_FALSE(wait()) << "the abort action ends the wait";
  // With abort withdrawn, the next false must stem from the quit flag alone.
  abortWanted = false;
  quitWanted = true;
  fakeNow = 1400;
  EXPECT_FALSE(wait()) << "so does the quit flag";
  quitWanted = false;
}

}  // namespace
