#include "world/bank_check_queue.h"

#include <algorithm>
#include <cmath>

#include "app/app_flags.h"
#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "world/world_network.h"

void BankCheckQueue::Queue(int32_t bankIndex, int32_t kind) {
  if (bankIndex == kAllSigned) {
    if (!entries_.empty() || job_ != nullptr) return;
    for (int i = 0; i < GetBankCount(); ++i) {
      const QFBank* const bank = GetBank(i);
      if (bank == nullptr || !bank->SignatureCheckMark()) continue;
      // Each bank goes to a random place among those queued before it.
      const int queued = static_cast<int>(entries_.size());
      const float r = RandomFloat();
      const int at = std::clamp(static_cast<int>(std::nearbyint(r * static_cast<float>(queued + 1) - 0.5f)),
                                0, queued);
      entries_.insert(entries_.begin() + at, Entry{i, kind});
    }
    return;
  }
  if (bankIndex < 0 || bankIndex >= GetBankCount()) return;
  if (!entries_.empty() && entries_.front().bank == bankIndex) return;
  std::erase_if(entries_, [bankIndex](const Entry& entry) { return entry.bank == bankIndex; });
  const size_t at = entries_.empty() ? 0 : 1;
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), Entry{bankIndex, kind});
}

void BankCheckQueue::Step(WorldNetwork& network) {
  if (job_ == nullptr) {
    if (entries_.empty()) return;
    const int32_t bank = entries_.front().bank;
    // The banks may have closed since the entry was queued.
    if (bank >= GetBankCount()) {
      DropHead();
      return;
    }
    job_ = std::make_unique<BankHashJob>(bank, BankHashJob::Mode::kOneBlockPerStep);
  }
  if (!job_->Advance()) return;
  const BankHashOutcome outcome = job_->Outcome();
  const Entry head = entries_.front();
  job_.reset();
  DropHead();
  // A bank that left the list meanwhile was not checked: nothing to report.
  if (outcome == BankHashOutcome::kMismatch) OnMismatch(head, network);
}

void BankCheckQueue::OnMismatch(const Entry& entry, WorldNetwork& network) {
  const RString& name = GetBankOpenName(entry.bank);
  if (entry.kind == kReport) {
    network.ReportBadBank(name.CStr());
    return;
  }
  // The server ends after its normal shutdown, which keeps what it saves,
  // rather than in the middle of the frame.
  LstF("Bank %s does not match its stored hash: the server stops", name.CStr());
  AppExitCode.store(1);
  AppQuit.store(true);
}

void BankCheckQueue::DropHead() {
  if (!entries_.empty()) entries_.erase(entries_.begin());
}

void BankCheckQueue::Clear() {
  job_.reset();
  entries_.clear();
}
