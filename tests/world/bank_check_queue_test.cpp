/*
 * Runs the check queue against small bank files that are written, opened and registered for each
 * test. Banks go in through List, requests through Queue, and the work advances only when a test
 * calls Step, either by hand or in RunOut, which also drives the file server. The outcome of a
 * check is read from the network seam's list of bad banks and from the application's quit flag and
 * exit code. The list of open banks and those flags outlive a test, so the fixture clears the
 * banks and the case table resets the flags.
 */
#include "world/bank_check_queue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/app_flags.h"
#include "banks/bank_registry.h"
#include "banks/fileserver/file_server_start.h"
#include "tests/banks/bank_fixture.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// The trailer takes 21 bytes, an order byte and a 20 byte hash, so the last byte of the text is at
// size() - 22. List relies on this layout when it changes a bank.
bank_writer::Bank SmallBank(const std::string& text) {
  bank_writer::Bank bank = ExtendedBank({{"prefix", "checked"}}, {BankEntry("a.txt", text)});
  bank.trailer = true;
  return bank;
}

class BankCheckQueueTest : public ::testing::Test {
 protected:
  // Queued indexes refer to the shared bank list, so a bank left by an earlier test would shift
  // them.
  BankCheckQueueTest() { ClearBanks(); }
  ~BankCheckQueueTest() override { ClearBanks(); }

  // Lists a bank; a changed one no longer matches its stored hash.
  int List(const std::string& name, bool signedBank, bool changed = false) {
    std::string image = bank_writer::BuildBank(SmallBank("contents of " + name));
    // The entry's text sits just before the trailer's order byte and hash.
    if (changed) image[image.size() - 22] ^= 0x01;
    folder_.WriteFile(name + ".pbo", image);
    const Ref<QFBank> bank = folder_.Open(name);
    // A changed bank opens without failing too: the mismatch is left for the queue to find.
    EXPECT_FALSE(bank->HasFailed());
    bank->SetSignatureCheckMark(signedBank);
    AddBank(bank.Get());
    // The index holds only until the next ClearBanks.
    return FindBankIndex(bank.Get());
  }

  // Steps until the queue is empty and no check runs.
  void RunOut() {
    // The limit turns a check that never finishes into a failed expectation instead of a hang.
    for (int i = 0; i < 1000 && (queue_.Checking() || !queue_.Entries().empty()); ++i) {
      queue_.Step(seams_.network);
      GFileServerSubmitAll();
      GFileServerWaitCurrent(1000);
      GFileServerUpdate();
    }
    EXPECT_FALSE(queue_.Checking());
    EXPECT_TRUE(queue_.Entries().empty());
  }

  // A set hides order and duplicates, so a caller that cares about double entries must compare the
  // entry count as well.
  std::set<int32_t> QueuedBanks() const {
    std::set<int32_t> banks;
    for (const BankCheckQueue::Entry& entry : queue_.Entries()) banks.insert(entry.bank);
    return banks;
  }

  WorldSeams seams_;
  BankDataFolder folder_;
  BankCheckQueue queue_;
};

TEST_F(BankCheckQueueTest, AllSignedQueuesEachSignedBankOnceAndOnlyWhenIdle) {
  const int a = List("a", true);
  List("b", false);
  const int c = List("c", true);
  queue_.Queue(BankCheckQueue::kAllSigned, BankCheckQueue::kFatal);
  EXPECT_EQ(QueuedBanks(), (std::set<int32_t>{a, c}));
  EXPECT_EQ(queue_.Entries().size(), 2u);
  for (const BankCheckQueue::Entry& entry : queue_.Entries()) EXPECT_EQ(entry.kind, BankCheckQueue::kFatal);
  // A second request while banks are queued adds nothing.
  queue_.Queue(BankCheckQueue::kAllSigned, BankCheckQueue::kReport);
  EXPECT_EQ(queue_.Entries().size(), 2u);
}

TEST_F(BankCheckQueueTest, ANewWorldChecksEverySignedBankAgainAndStopsOnAMismatch) {
  const int a = List("a", true);
  List("b", false);
  // The world owns a queue of its own and fills it while being constructed, so the bank must be
  // listed first.
  const World world(nullptr, false, &seams_.clock);
  const std::vector<BankCheckQueue::Entry>& entries = world.BankChecks().Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].bank, a);
  EXPECT_EQ(entries[0].kind, BankCheckQueue::kFatal);
}

// Queued as a, b, c, the order becomes a, then a b, then a c b.
TEST_F(BankCheckQueueTest, OneBankMovesBehindTheHeadAndIsNeverQueuedTwice) {
  const int a = List("a", true);
  const int b = List("b", true);
  const int c = List("c", true);
  queue_.Queue(a, BankCheckQueue::kReport);
  queue_.Queue(b, BankCheckQueue::kReport);
  queue_.Queue(c, BankCheckQueue::kReport);
  // Each goes second, behind the head.
  ASSERT_EQ(queue_.Entries().size(), 3u);
  EXPECT_EQ(queue_.Entries()[0].bank, a);
  EXPECT_EQ(queue_.Entries()[1].bank, c);
  EXPECT_EQ(queue_.Entries()[2].bank, b);
  // The head stays where it is; a queued bank moves up.
  queue_.Queue(a, BankCheckQueue::kFatal);
  // From a c b the order becomes a b c, and b takes the new kind while the head keeps its old one.
  queue_.Queue(b, BankCheckQueue::kFatal);
  ASSERT_EQ(queue_.Entries().size(), 3u);
  EXPECT_EQ(queue_.Entries()[0].kind, BankCheckQueue::kReport);
  EXPECT_EQ(queue_.Entries()[1].bank, b);
  EXPECT_EQ(queue_.Entries()[1].kind, BankCheckQueue::kFatal);
  // Indexes outside the open banks are refused.
  queue_.Queue(GetBankCount(), BankCheckQueue::kReport);
  queue_.Queue(-2, BankCheckQueue::kReport);
  EXPECT_EQ(queue_.Entries().size(), 3u);
}

TEST_F(BankCheckQueueTest, AHeadPastTheOpenBanksIsDroppedWithoutACheck) {
  List("a", true);
  List("b", true);
  queue_.Queue(BankCheckQueue::kAllSigned, BankCheckQueue::kReport);
  // The queue still holds two indexes, which now point past the empty list; each Step drops one of
  // them.
  ClearBanks();
  queue_.Step(seams_.network);
  EXPECT_FALSE(queue_.Checking());
  EXPECT_EQ(queue_.Entries().size(), 1u);
  queue_.Step(seams_.network);
  EXPECT_TRUE(queue_.Entries().empty());
  EXPECT_TRUE(seams_.network.badBanks.empty());
}

// A mismatch has one effect, not both: a fatal one stops the server and leaves the network's list
// empty.
TEST_F(BankCheckQueueTest, AMismatchIsReportedOrStopsTheServerByItsKind) {
  struct Case {
    bool changed;
    int32_t kind;
    bool reported;
    bool stops;
  };
  const Case cases[] = {
      {false, BankCheckQueue::kReport, false, false},
      {false, BankCheckQueue::kFatal, false, false},
      {true, BankCheckQueue::kReport, true, false},
      {true, BankCheckQueue::kFatal, false, true},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "changed " << c.changed << " kind " << c.kind);
    // Banks, reports and flags are reset so that a case can't pass or fail on what the case before
    // it left.
    ClearBanks();
    seams_.network.badBanks.clear();
    ResetAppFlags();
    // A new file for each case: files are not rewritten under a reader.
    const int bank = List("bank" + std::to_string(++made), true, c.changed);
    queue_.Queue(bank, c.kind);
    RunOut();
    if (c.reported) {
      ASSERT_EQ(seams_.network.badBanks.size(), 1u);
      EXPECT_EQ(seams_.network.badBanks[0], GetBankOpenName(bank).CStr());
    } else {
      EXPECT_TRUE(seams_.network.badBanks.empty());
    }
    // The server stops after its shutdown, with the exit code of a fault.
    EXPECT_EQ(AppQuit.load(), c.stops);
    EXPECT_EQ(AppExitCode.load(), c.stops ? 1 : 0);
  }
}

}  // namespace
}  // namespace vorn::test
