// The bank hash job over both byte orders and both modes, its ends when the
// bank is gone, and the signature check that needs both signature and bytes.

#include "banks/bank_hash_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/bank_signature_check.h"
#include "banks/fileserver/file_functions.h"
#include "banks/fileserver/file_server.h"
#include "banks/fileserver/file_server_start.h"
#include "tests/banks/bank_fixture.h"
#include "tests/banks/signature_fixture.h"

namespace vorn::test {
namespace {

// The direct file functions, except that every range counts as not loaded
// the first time it is asked for. Records reads of ranges never reported
// ready.
class SlowPreloads : public QIFileServerFunctions {
 public:
  SlowPreloads() : inner_(GFileServerFunctions) { GFileServerFunctions = this; }
  ~SlowPreloads() override { GFileServerFunctions = inner_; }

  int NotReadyAnswers() const { return notReady_; }
  int ReadsNotReady() const { return readsNotReady_; }
  // Every range asked for, whatever the answer, and the priorities asked at.
  const std::vector<std::pair<uint64_t, uint64_t>>& AskedRanges() const { return askedRanges_; }
  const std::set<int32_t>& AskedPriorities() const { return priorities_; }

  bool Preload(FileReqRef& request, RequestableObject* handler,
               std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
               _fileServerHandle* handle, uint64_t position, uint64_t size) override {
    inner_->Preload(request, handler, std::move(context), priority, handle, position, size);
    askedRanges_.emplace_back(position, position + size);
    priorities_.insert(priority);
    if (asked_.insert(position).second) {
      ++notReady_;
      return false;
    }
    ready_.emplace_back(position, position + size);
    return true;
  }
  PosQIStreamBuffer Read(_fileServerHandle* handle, uint64_t position, uint64_t size) override {
    bool covered = false;
    for (const auto& [start, end] : ready_) covered |= position >= start && position + size <= end;
    if (!covered) ++readsNotReady_;
    return inner_->Read(handle, position, size);
  }

  bool FlushReadHandle(const char* name) override { return inner_->FlushReadHandle(name); }
  PosQIStreamBuffer GetRequestData(FileReqRef request, uint64_t size,
                                   uint64_t position) override {
    return inner_->GetRequestData(std::move(request), size, position);
  }
  FileRequestRange GetRequestRange(const FileReqRef& request) override {
    return inner_->GetRequestRange(request);
  }
  _fileServerHandle* OpenReadHandle(const char* name) override {
    return inner_->OpenReadHandle(name);
  }
  void KeepReadHandleCached(_fileServerHandle* handle) override {
    inner_->KeepReadHandleCached(handle);
  }
  RString GetReadHandleName(_fileServerHandle* handle) override {
    return inner_->GetReadHandleName(handle);
  }
  bool CloseReadHandle(_fileServerHandle* handle) override {
    return inner_->CloseReadHandle(handle);
  }
  bool CheckReadHandle(_fileServerHandle* handle) override {
    return inner_->CheckReadHandle(handle);
  }
  int32_t GetPageSize() override { return inner_->GetPageSize(); }
  uint32_t GetFileTime(_fileServerHandle* handle) override { return inner_->GetFileTime(handle); }
  Ref<FutureValue<uint32_t>> RequestFileTime(const char* name) override {
    return inner_->RequestFileTime(name);
  }
  uint64_t GetFileSize(_fileServerHandle* handle) override { return inner_->GetFileSize(handle); }
  intptr_t GetWinHandle(_fileServerHandle* handle) override { return inner_->GetWinHandle(handle); }
  bool IsAsynchronous() override { return inner_->IsAsynchronous(); }

 private:
  QIFileServerFunctions* inner_;
  std::set<uint64_t> asked_;
  std::vector<std::pair<uint64_t, uint64_t>> ready_;
  std::vector<std::pair<uint64_t, uint64_t>> askedRanges_;
  std::set<int32_t> priorities_;
  int notReady_ = 0;
  int readsNotReady_ = 0;
};

std::string Filler(size_t size, int seed) {
  std::string bytes(size, 0);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 509) & 0xFF);
  return bytes;
}

// About 170 KB of data behind a short header: the data starts off a block
// boundary and spans three 64 KiB blocks.
bank_writer::Bank ThreeBlockBank(uint8_t orderByte) {
  bank_writer::Bank bank = ExtendedBank(
      {{"prefix", "test"}}, {BankEntry("a.bin", Filler(70000, 1)),
                             BankEntry("b.bin", Filler(100000, 2)), BankEntry("c.txt", "tail")});
  bank.trailer = true;
  bank.orderByte = orderByte;
  return bank;
}

// About 2.3 MB behind a short header: the data spans three of the runs the
// loaded-blocks-only mode asks for, and ends off a block boundary.
bank_writer::Bank ThreeRunBank(uint8_t orderByte) {
  bank_writer::Bank bank = ExtendedBank(
      {{"prefix", "test"}},
      {BankEntry("a.bin", Filler(1200000, 3)), BankEntry("b.bin", Filler(1100000, 4))});
  bank.trailer = true;
  bank.orderByte = orderByte;
  return bank;
}

// Whether the ranges together cover [0, end).
bool CoverFromStart(std::vector<std::pair<uint64_t, uint64_t>> ranges, uint64_t end) {
  std::sort(ranges.begin(), ranges.end());
  uint64_t covered = 0;
  for (const auto& [start, stop] : ranges) {
    if (start > covered) break;
    covered = std::max(covered, stop);
  }
  return covered >= end;
}

using Mode = BankHashJob::Mode;

// What the owner's frame gives the file server: time to load what was asked
// for.
void NextFrame() {
  GFileServerSubmitAll();
  GFileServerWaitCurrent(1000);
  GFileServerUpdate();
}

struct JobRun {
  int steps = 0;
  BankHashOutcome outcome = BankHashOutcome::kPending;
};

JobRun RunJob(int index, Mode mode) {
  BankHashJob job(index, mode);
  JobRun run;
  while (!job.Advance()) {
    NextFrame();
    if (++run.steps > 10000) break;
  }
  run.outcome = job.Outcome();
  EXPECT_EQ(job.Verify(), run.outcome == BankHashOutcome::kMatch);
  return run;
}

class BankHashJobTest : public ::testing::Test {
 protected:
  int List(const std::string& path) {
    const Ref<QFBank> bank = folder_.Open(path);
    EXPECT_FALSE(bank->HasFailed());
    AddBank(bank.Get());
    return FindBankIndex(bank.Get());
  }

  BankDataFolder folder_;
};

TEST_F(BankHashJobTest, VerifiesBothByteOrdersInBothModes) {
  struct Shape {
    const char* what;
    bank_writer::Bank (*make)(uint8_t);
    int blocks;
  };
  const Shape shapes[] = {{"blocks", ThreeBlockBank, 3}, {"runs", ThreeRunBank, 35}};
  for (const Shape& shape : shapes) {
    for (const uint8_t order : {uint8_t{0}, uint8_t{1}}) {
      for (const Mode mode : {Mode::kOneBlockPerStep, Mode::kLoadedBlocksOnly}) {
        SCOPED_TRACE(testing::Message() << shape.what << " order " << int{order} << " mode "
                                        << static_cast<int>(mode));
        ClearBanks();
        // A new file for each case: files are not rewritten under a reader.
        const std::string name = std::string(shape.what) + std::to_string(order) +
                                 std::to_string(static_cast<int>(mode));
        folder_.WriteBank(name, shape.make(order));
        const JobRun run = RunJob(List(name), mode);
        EXPECT_EQ(run.outcome, BankHashOutcome::kMatch);
        // One block per step: at least the blocks of the data.
        if (mode == Mode::kOneBlockPerStep) {
          EXPECT_GE(run.steps, shape.blocks);
        }
      }
    }
  }
}

TEST_F(BankHashJobTest, DetectsChangedBytes) {
  struct Shape {
    const char* what;
    bank_writer::Bank (*make)(uint8_t);
    // A byte of the data past the first block or run, and one in the header.
    size_t data;
  };
  const Shape shapes[] = {{"blocks", ThreeBlockBank, 100000}, {"runs", ThreeRunBank, 1500000}};
  int cases = 0;
  for (const Shape& shape : shapes) {
    for (const uint8_t order : {uint8_t{0}, uint8_t{1}}) {
      const std::string image = bank_writer::BuildBank(shape.make(order));
      for (const size_t at : {shape.data, size_t{3}}) {
        for (const Mode mode : {Mode::kOneBlockPerStep, Mode::kLoadedBlocksOnly}) {
          SCOPED_TRACE(testing::Message() << shape.what << " order " << int{order} << " byte " << at
                                          << " mode " << static_cast<int>(mode));
          ClearBanks();
          std::string changed = image;
          changed[at] ^= 0x01;
          // A new file for each case: files are not rewritten under a reader.
          const std::string name = "changed" + std::to_string(++cases);
          folder_.WriteFile(name + ".pbo", changed);
          EXPECT_EQ(RunJob(List(name), mode).outcome, BankHashOutcome::kMismatch);
        }
      }
    }
  }
}

// A bank rewritten in place by another program (same size, one byte changed,
// its modification time put back) and opened again: every check reads the
// new bytes; none passes from what the file server kept of the old ones.
TEST_F(BankHashJobTest, ABankRewrittenInPlaceNeverPassesFromItsOldBytes) {
  namespace fs = std::filesystem;
  const std::string image = folder_.WriteBank("rewritten", ThreeBlockBank(0));
  AutoArray<uint8_t> contentBefore;
  {
    const int index = List("rewritten");
    for (const Mode mode : {Mode::kOneBlockPerStep, Mode::kLoadedBlocksOnly})
      EXPECT_EQ(RunJob(index, mode).outcome, BankHashOutcome::kMatch);
    ASSERT_TRUE(GetBank(index)->HashContent(contentBefore));
  }
  ClearBanks();

  const fs::path path = folder_.DiskPath("rewritten.pbo");
  const fs::file_time_type written = fs::last_write_time(path);
  std::string changed = image;
  changed[100000] ^= 0x01;
  std::fstream(path, std::ios::binary | std::ios::in | std::ios::out)
      .write(changed.data(), static_cast<std::streamsize>(changed.size()));
  fs::last_write_time(path, written);

  const int index = List("rewritten");
  for (const Mode mode : {Mode::kOneBlockPerStep, Mode::kLoadedBlocksOnly}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(RunJob(index, mode).outcome, BankHashOutcome::kMismatch);
  }
  AutoArray<uint8_t> contentAfter;
  ASSERT_TRUE(GetBank(index)->HashContent(contentAfter));
  EXPECT_FALSE(std::equal(contentAfter.Data(), contentAfter.Data() + contentAfter.Size(),
                          contentBefore.Data()));
}

TEST_F(BankHashJobTest, BanksWithoutAStoredHashDoNotVerify) {
  const std::string image = bank_writer::BuildBank(ThreeBlockBank(0));
  bank_writer::Bank plain = ThreeBlockBank(0);
  plain.trailer = false;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"order_byte_only", image.substr(0, image.size() - 20)},
      {"no_trailer", bank_writer::BuildBank(plain)},
      {"hash_cut_short", image.substr(0, image.size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBanks();
    folder_.WriteFile(std::string(c.what) + ".pbo", c.bytes);
    EXPECT_EQ(RunJob(List(c.what), Mode::kOneBlockPerStep).outcome, BankHashOutcome::kMismatch);
  }
}

// Background reads wait a while before they are read; the job asks for the
// blocks ahead together, so that a bank waits that while once, not once per
// block or per run of blocks, and it asks for every byte it hashes.
TEST_F(BankHashJobTest, LoadedBlocksOnlyModeWaitsForItsBlocksOnceNotOncePerBlock) {
  for (const uint8_t order : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(testing::Message() << "order " << int{order});
    ClearBanks();
    const std::string name = "slow" + std::to_string(order);
    folder_.WriteBank(name, ThreeRunBank(order));
    const int index = List(name);
    const uint64_t fileSize = GetBank(index)->GetDataFile()->GetSize();
    BankHashJob job(index, Mode::kLoadedBlocksOnly);
    int stepsWaiting = 0;
    {
      SlowPreloads preloads;
      for (bool done = false; !done;) {
        const int notReadyBefore = preloads.NotReadyAnswers();
        done = job.Advance();
        if (preloads.NotReadyAnswers() > notReadyBefore) ++stepsWaiting;
      }
      // Each run was asked for once in vain; nothing was read before it was
      // reported ready.
      EXPECT_GE(preloads.NotReadyAnswers(), 3);
      EXPECT_EQ(preloads.ReadsNotReady(), 0);
      EXPECT_EQ(stepsWaiting, 1);
      // Up to the order byte, the stored hash behind it is not hashed.
      EXPECT_TRUE(CoverFromStart(preloads.AskedRanges(), fileSize - kSha1DigestSize - 1));
      for (const auto& [start, end] : preloads.AskedRanges()) {
        EXPECT_EQ(start % BankHashJob::kBlockSize, 0u);
        EXPECT_LE(end, fileSize);
      }
      EXPECT_EQ(preloads.AskedPriorities(), std::set<int32_t>{BankHashJob::kPreloadPriority});
    }
    EXPECT_TRUE(job.Verify());
  }
}

// A job that only hashes loaded blocks takes all of them in one step: with
// the whole bank in the file server's cache it needs one step per range and
// one to end, and never waits for a read.
TEST_F(BankHashJobTest, LoadedBlocksOnlyModeHashesEveryLoadedBlockInOneStep) {
  for (const uint8_t order : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(testing::Message() << "order " << int{order});
    ClearBanks();
    const std::string name = "loaded" + std::to_string(order);
    folder_.WriteBank(name, ThreeBlockBank(order));
    const int index = List(name);
    const Ref<IFileBuffer> file = GetBank(index)->GetDataFile();
    ASSERT_TRUE(file);
    FileReqRef request;
    bool loaded = false;
    for (int frame = 0; frame < 100 && !loaded; ++frame) {
      loaded =
          file->PreloadBuffer(request, nullptr, nullptr, FileServerST::kUrgent, 0, file->GetSize());
      if (!loaded) NextFrame();
    }
    ASSERT_TRUE(loaded);

    BankHashJob job(index, Mode::kLoadedBlocksOnly);
    const int ranges = order == 0 ? 1 : 2;
    int steps = 1;
    while (!job.Advance()) ASSERT_LE(++steps, ranges + 1);
    EXPECT_EQ(job.Outcome(), BankHashOutcome::kMatch);
  }
}

TEST_F(BankHashJobTest, AJobWithoutItsBankChecksNothing) {
  EXPECT_EQ(RunJob(3, Mode::kOneBlockPerStep).outcome, BankHashOutcome::kNotChecked);

  folder_.WriteBank("gone", ThreeBlockBank(0));
  {
    BankHashJob job(List("gone"), Mode::kOneBlockPerStep);
    EXPECT_FALSE(job.Advance());
    ClearBanks();
    EXPECT_TRUE(job.Advance());
    EXPECT_EQ(job.Outcome(), BankHashOutcome::kNotChecked);
    EXPECT_FALSE(job.Verify()) << "a bank that left the list is not verified";
  }
  {
    const int index = List("gone");
    BankHashJob job(index, Mode::kOneBlockPerStep);
    EXPECT_FALSE(job.Advance());
    GetBank(index)->SetPrefix(RString("other\\"));
    EXPECT_TRUE(job.Advance());
    EXPECT_EQ(job.Outcome(), BankHashOutcome::kNotChecked);
  }
  {
    // Gone while blocks it took are still being hashed.
    folder_.WriteBank("gone_runs", ThreeRunBank(0));
    const int index = List("gone_runs");
    BankHashJob job(index, Mode::kLoadedBlocksOnly);
    // The first step finds nothing loaded; the second takes what is.
    for (int step = 0; step < 2; ++step) {
      EXPECT_FALSE(job.Advance());
      NextFrame();
    }
    ClearBanks();
    EXPECT_TRUE(job.Advance());
    EXPECT_EQ(job.Outcome(), BankHashOutcome::kNotChecked);
  }
  {
    // Gone after the last step, before the verdict.
    BankHashJob job(List("gone"), Mode::kOneBlockPerStep);
    while (!job.Advance()) {
    }
    ClearBanks();
    EXPECT_EQ(job.Outcome(), BankHashOutcome::kNotChecked);
  }
}

class BankSignatureCheckTest : public BankHashJobTest {
 protected:
  // The bank's stored hash, which a version-1 signature covers.
  static Bytes StoredHash(const std::string& image) { return Bytes(image.end() - 20, image.end()); }

  static void Finish(BankSignatureCheck& check) {
    int steps = 0;
    while (!check.Advance() && ++steps < 10000) NextFrame();
  }
};

TEST_F(BankSignatureCheckTest, NeedsTheSignatureAndMatchingBytes) {
  const TestSigningKey& key = TestSigningKey::Main();
  const std::string image = folder_.WriteBank("signed", ThreeBlockBank(0));
  const Bytes stored = StoredHash(image);
  SignatureRecord signature;
  signature.signer = key.Key("vorn");
  signature.signature1 = ToArray(key.Sign(stored));

  {
    BankSignatureCheck check(List("signed"), signature, ToArray(stored), 0, Mode::kOneBlockPerStep);
    Finish(check);
    EXPECT_TRUE(check.Verified());
  }
  // The content changed but the stored hash, which the signature covers, did
  // not: the signature still passes, the bank does not.
  ClearBanks();
  std::string changed = image;
  changed[90000] ^= 0x40;
  folder_.WriteFile("changed.pbo", changed);
  {
    BankSignatureCheck check(List("changed"), signature, ToArray(stored), 0,
                             Mode::kLoadedBlocksOnly);
    Finish(check);
    EXPECT_TRUE(check.SignaturePassed());
    EXPECT_EQ(check.ContentOutcome(), BankHashOutcome::kMismatch);
    EXPECT_FALSE(check.Verified());
  }
  // A signature over another hash fails before any hashing.
  {
    const Bytes other = Sha1Of("other");
    BankSignatureCheck check(0, signature, ToArray(other), 0, Mode::kOneBlockPerStep);
    EXPECT_TRUE(check.Advance());
    EXPECT_FALSE(check.SignaturePassed());
    EXPECT_FALSE(check.Verified());
  }
}

}  // namespace
}  // namespace vorn::test
