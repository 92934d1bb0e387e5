/*
 * Makes ids by hashing: one SHA-1 handle stays open for the manager's life and takes the user id
 * and the time at creation, then one more time at each GenerateId. Earlier input is kept, so each
 * id covers a longer input than the one before, even within one second. Without a usable handle
 * the feeding calls do nothing and the digest is empty, so a made session id is then empty too.
 */
#include "services/statistics/stats_api/statistics_id_manager.h"

#include <gcrypt.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "banks/gcrypt_library.h"
#include "services/statistics/stats_api/stats_log.h"

namespace StatisticsLib {

namespace {

constexpr size_t kSha1DigestBytes = 20;

// A result above `size` means nothing was written, so a caller can pass null to learn the size. An
// id of 40 digits needs 41, and a buffer of 40 stays untouched.
size_t CopyIdText(const std::string& text, char* buffer, size_t size) {
  const size_t needed = text.size() + 1;
  if (buffer != nullptr && size >= needed) std::memcpy(buffer, text.c_str(), needed);
  return needed;
}

}  // namespace

struct StatisticsIdCalculator::Hash {
  gcry_md_hd_t handle = nullptr;
};

StatisticsIdCalculator::StatisticsIdCalculator() : hash_(std::make_unique<Hash>()) {
  StatsLog(StatsLogInfo, "Creating StatisticsIdCalculator");
  EnsureGcryptInitialized();
  if (gcry_md_open(&hash_->handle, GCRY_MD_SHA1, 0) != 0) hash_->handle = nullptr;
}

StatisticsIdCalculator::~StatisticsIdCalculator() {
  StatsLog(StatsLogInfo, "Destroying StatisticsIdCalculator");
  if (hash_->handle != nullptr) gcry_md_close(hash_->handle);
}

void StatisticsIdCalculator::Reset() {
  if (hash_->handle != nullptr) gcry_md_reset(hash_->handle);
}

void StatisticsIdCalculator::Feed(const void* bytes, size_t size) {
  if (hash_->handle != nullptr && size > 0) gcry_md_write(hash_->handle, bytes, size);
}

void StatisticsIdCalculator::FeedTime(time_t now) {
  // Widening to 64 bits keeps the input at eight bytes whatever the width of time_t: 0x01020304 is
  // fed as 04 03 02 01 00 00 00 00.
  const auto value = static_cast<uint64_t>(static_cast<int64_t>(now));
  uint8_t bytes[8];
  for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  Feed(bytes, sizeof bytes);
}

std::string StatisticsIdCalculator::Digest() const {
  if (hash_->handle == nullptr) return {};
  // The digest of a copy, so the running hash can take more input.
  gcry_md_hd_t copy = nullptr;
  if (gcry_md_copy(&copy, hash_->handle) != 0) return {};
  const unsigned char* digest = gcry_md_read(copy, GCRY_MD_SHA1);
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string text;
  if (digest != nullptr) {
    text.reserve(2 * kSha1DigestBytes);
    for (size_t i = 0; i < kSha1DigestBytes; ++i) {
      text.push_back(kHexDigits[digest[i] >> 4]);
      text.push_back(kHexDigits[digest[i] & 0xF]);
    }
  }
  // The digest bytes belong to the copy, so it is closed only after they are turned into digits.
  gcry_md_close(copy);
  return text;
}

StatisticsIdManager::StatisticsIdManager(const std::string& userId, const std::string& sessionId,
                                         StatsClock clock)
    : clock_(std::move(clock)) {
  StatsLog(StatsLogInfo, "Creating StatisticsIdManager");
  calculator_ = std::make_unique<StatisticsIdCalculator>();
  StatsLog(StatsLogInfo, "StatisticsIdManager Initializing ids");
  userId_ = userId;
  calculator_->Reset();
  calculator_->Feed(userId_.data(), userId_.size());
  // Fed even when a session id was given, so GenerateId continues from the user id and the
  // creation time in both cases.
  calculator_->FeedTime(Now());
  sessionId_ = sessionId.empty() ? calculator_->Digest() : sessionId;
}

StatisticsIdManager::~StatisticsIdManager() {
  StatsLog(StatsLogInfo, "Destroying StatisticsIdManager");
}

time_t StatisticsIdManager::Now() const { return clock_ ? clock_() : std::time(nullptr); }

size_t StatisticsIdManager::GetUserId(char* buffer, size_t size) const {
  return CopyIdText(userId_, buffer, size);
}

size_t StatisticsIdManager::GetSessionId(char* buffer, size_t size) const {
  return CopyIdText(sessionId_, buffer, size);
}

// A call with a null or short buffer feeds the hash too, so the next call yields another id than
// the one whose size was asked.
size_t StatisticsIdManager::GenerateId(char* buffer, size_t size) {
  calculator_->FeedTime(Now());
  return CopyIdText(calculator_->Digest(), buffer, size);
}

}  // namespace StatisticsLib
