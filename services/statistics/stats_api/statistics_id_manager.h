#pragma once
// The ids an event is sent with when it carries none of its own: the user id
// given at creation and a session id, given or made from a running SHA-1 of
// the user id and the time.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace StatisticsLib {

// The wall-clock time the library stamps and hashes; std::time if empty.
using StatsClock = std::function<time_t()>;

// A running SHA-1: what was fed stays in it, and each digest is of all of it.
class StatisticsIdCalculator {
 public:
  StatisticsIdCalculator();
  ~StatisticsIdCalculator();
  StatisticsIdCalculator(const StatisticsIdCalculator&) = delete;
  StatisticsIdCalculator& operator=(const StatisticsIdCalculator&) = delete;

  void Reset();
  void Feed(const void* bytes, size_t size);
  // The 8 bytes of the time in little-endian order.
  void FeedTime(time_t now);
  // 40 lower-case hexadecimal digits of everything fed so far.
  std::string Digest() const;

 private:
  struct Hash;
  std::unique_ptr<Hash> hash_;
};

class IStatisticsIdManager {
 public:
  virtual ~IStatisticsIdManager() = default;
  // Each copies the text with its zero into the buffer when `size` is at
  // least the text's length plus one, and returns that needed size.
  virtual size_t GetUserId(char* buffer, size_t size) const = 0;
  virtual size_t GetSessionId(char* buffer, size_t size) const = 0;
  // Feeds the time into the running hash and delivers its digest (41).
  virtual size_t GenerateId(char* buffer, size_t size) = 0;
};

class StatisticsIdManager final : public IStatisticsIdManager {
 public:
  // An empty session id is made from the hash of the user id and the time.
  StatisticsIdManager(const std::string& userId, const std::string& sessionId,
                      StatsClock clock = {});
  ~StatisticsIdManager() override;

  size_t GetUserId(char* buffer, size_t size) const override;
  size_t GetSessionId(char* buffer, size_t size) const override;
  size_t GenerateId(char* buffer, size_t size) override;

  const std::string& UserId() const { return userId_; }
  const std::string& SessionId() const { return sessionId_; }

 private:
  time_t Now() const;

  std::string userId_;
  std::string sessionId_;
  StatsClock clock_;
  // Made after the manager's first line, as its log tells.
  std::unique_ptr<StatisticsIdCalculator> calculator_;
};

}  // namespace StatisticsLib
