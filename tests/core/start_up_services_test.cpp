/*
 * Exercises four start-up helpers: the prioritized list of init functions, the replaceable alive
 * interface, the statistics kept by name and the registry of library notices. The init tests pass
 * plain function pointers, so their calls are recorded through globals instead of captured state.
 * The program's init list, the alive interface and the notices are shared by the whole process;
 * the tests therefore measure differences, put back what they replaced or clear up after
 * themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/global_alive.h"
#include "core/init_functions.h"
#include "core/library_notices.h"
#include "core/containers/statistics_by_name.h"

namespace {

// Points at the running test's local vector. It must be set before a list runs the Call functions,
// which use it unchecked, and is reset before that vector dies.
std::vector<std::string>* gCalls = nullptr;
void CallA() {
  gCalls->push_back("a");
}
void CallB() {
  gCalls->push_back("b");
}
void CallC() {
  gCalls->push_back("c");
}
void CallD() {
  gCalls->push_back("d");
}

TEST(InitFunctionsTest, RunByPriorityLatestRegisteredFirstAmongEquals) {
  std::vector<std::string> calls;
  gCalls = &calls;
  // Declared before the records, so it is destroyed after them and they leave a list that still
  // exists.
  InitFunctionList list;
  InitFunctionRecord a(10, &CallA);
  InitFunctionRecord b(5, &CallB);
  InitFunctionRecord c(10, &CallC);
  // A record without a function is passed over, so it adds nothing to the expected order.
  InitFunctionRecord none(1, nullptr);
  InitFunctionRecord d(-3, &CallD);
  for (InitFunctionRecord* record : {&a, &b, &c, &none, &d}) list.Register(*record);
  list.Run();
  // Lower priorities run first: -3, then 5, then the two tens, where c was registered after a and
  // so precedes it.
  EXPECT_EQ(calls, (std::vector<std::string>{"d", "b", "c", "a"}));
  gCalls = nullptr;
}

TEST(InitFunctionsTest, RecordsLeaveTheListWhenTheyDie) {
  std::vector<std::string> calls;
  gCalls = &calls;
  InitFunctionList list;
  InitFunctionRecord a(1, &CallA);
  list.Register(a);
  {
    // This record dies at the end of the block, before the list runs; had it stayed linked, Run
    // would reach a destroyed object.
    InitFunctionRecord b(0, &CallB);
    list.Register(b);
  }
  list.Register(a);  // registering again moves, never doubles
  list.Run();
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  gCalls = nullptr;
}

int gProgramListRuns = 0;
void CountProgramListRun() {
  ++gProgramListRuns;
}

TEST(InitFunctionsTest, RegisteredRecordsJoinTheProgramListAndLeaveItWhenDestroyed) {
  {
    InitFunctionRecord record(0, &CountProgramListRun);
    RegisterInitFunction(record);
    EXPECT_TRUE(record.IsRegistered());
    // The counter is never reset, so only its growth across one run is compared.
    const int before = gProgramListRuns;
    RunInitFunctions();
    EXPECT_EQ(gProgramListRuns, before + 1);
  }
  const int before = gProgramListRuns;
  RunInitFunctions();
  EXPECT_EQ(gProgramListRuns, before);
}

// Stores callbacks without ever calling them, which lets the test register CallA and CallB while
// gCalls is null.
class CountingAlive : public GlobalAliveInterface {
 public:
  void Alive() override { ++ticks; }
  void Register(GlobalAliveCallback callback) override { callbacks.push_back(callback); }
  void Unregister(GlobalAliveCallback callback) override { std::erase(callbacks, callback); }

  int ticks = 0;
  std::vector<GlobalAliveCallback> callbacks;
};

TEST(GlobalAliveTest, CallsGoToTheInstalledInterface) {
  GlobalAlive();  // nothing installed: does nothing
  CountingAlive alive;
  GlobalAliveInterface* const previous = SetGlobalAlive(&alive);
  GlobalAlive();
  GlobalAlive();
  GlobalAliveRegister(&CallA);
  GlobalAliveRegister(&CallB);
  GlobalAliveUnregister(&CallA);
  EXPECT_EQ(alive.ticks, 2);
  EXPECT_EQ(alive.callbacks, (std::vector<GlobalAliveCallback>{&CallB}));
  // Setting an interface returns the one it replaces. The earlier one has to go back in, since
  // alive is a local object.
  EXPECT_EQ(SetGlobalAlive(previous), &alive);
  GlobalAlive();
  EXPECT_EQ(alive.ticks, 2);
}

TEST(StatisticsByNameTest, CountsPerExactName) {
  StatisticsByName statistics;
  statistics.Add("64", 1, 64);
  statistics.Add("128", 2, 128);
  statistics.Add("64", 3, 999);  // the value is kept from the first add
  statistics.Add("64 ", 1, 65);  // names compare exactly
  ASSERT_EQ(statistics.Size(), 3);
  const NamedStatistic* const blocks = statistics.Find("64");
  ASSERT_NE(blocks, nullptr);
  // The two adds under "64" sum to 1 + 3 = 4.
  EXPECT_EQ(blocks->count, 4);
  EXPECT_EQ(blocks->value, 64);
  EXPECT_EQ(statistics.Find("128")->count, 2);
  EXPECT_EQ(statistics.Find("none"), nullptr);

  // Long names are cut to 111 characters, and the cut name is the key.
  const std::string longName(200, 'n');
  // Both adds end up under the same 111 characters, so they make one entry with count 2, the
  // fourth in order of first adding.
  statistics.Add(longName.c_str(), 1, 0);
  statistics.Add(std::string(111, 'n').c_str(), 1, 0);
  EXPECT_EQ(statistics.Size(), 4);
  EXPECT_EQ(std::string(statistics[3].name).size(), 111u);
  EXPECT_EQ(statistics[3].count, 2);
}

TEST(LibraryNoticesTest, RegistryKeepsNoticesInOrderUntilCleared) {
  // Other code may have registered notices in this process, and the indices below count from an
  // empty registry.
  ClearLibraryNotices();
  RegisterLibraryNotice("zlib", "(C) 1995 Jean-loup Gailly and Mark Adler", "");
  RegisterLibraryNotice("LZ4", "(C) Yann Collet", "provided as is");
  ASSERT_EQ(LibraryNoticeCount(), 2);
  EXPECT_STREQ(GetLibraryNotice(1)->name, "LZ4");
  EXPECT_STREQ(GetLibraryNotice(1)->disclaimer, "provided as is");
  EXPECT_STREQ(GetLibraryNotice(0)->disclaimer, "");
  // With two notices the valid indices are 0 and 1; one past the end and a negative index both
  // give null.
  EXPECT_EQ(GetLibraryNotice(2), nullptr);
  EXPECT_EQ(GetLibraryNotice(-1), nullptr);
  ClearLibraryNotices();
  EXPECT_EQ(LibraryNoticeCount(), 0);
}

}  // namespace
