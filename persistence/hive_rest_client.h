#pragma once
// The URLs of the storage back end's REST interface and the blocking
// requests sent to it over libcurl. Each request uses its own easy handle and
// buffers, so the main thread and the character threads may send at once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The path segment naming the protocol version.
inline constexpr const char* kHiveProtocolVersion = "0062";

enum class HiveUrlKind : int32_t {
  kIntern = 1,
  kPlayers = 2,
  kInit = 3,
  kPrimaryInit = 4,
  kSecondaryInit = 5,
};

class HiveRestClient {
 public:
  // The hosts are base URLs ending in a slash; they are joined by plain
  // concatenation.
  void SetPrimaryHost(std::string host) { primaryHost_ = std::move(host); }
  void SetSecondaryHost(std::string host) { secondaryHost_ = std::move(host); }
  // Short paths (a custom host) leave out the version and "rest/" segments.
  void SetHost(const std::string& host, bool shortPaths);
  // The prefix of the kind followed by the name; an unknown kind gives "".
  std::string BuildUrl(HiveUrlKind kind, std::string_view name = {}) const;

  const std::string& ActiveHost() const { return activeHost_; }
  const std::string& PrimaryHost() const { return primaryHost_; }
  const std::string& SecondaryHost() const { return secondaryHost_; }

 private:
  std::string primaryHost_;
  std::string secondaryHost_;
  std::string activeHost_;
  std::string internUrl_;
  std::string playersUrl_;
  std::string initUrl_;
};

// Letters, digits, "-", ".", "_" and "~" stay; a space becomes "+"; every
// other byte becomes "%" and two lowercase hexadecimal digits.
std::string UrlEscape(std::string_view text);
// Append "?name=value" to an empty query, "&name=value" to another.
void AppendQueryInt(std::string& query, std::string_view name, int32_t value);
void AppendQueryString(std::string& query, std::string_view name, std::string_view value);

enum class HiveMethod : int32_t { kGet = 1, kPost = 2 };

// What a request reads of the settings, taken as one copy by the caller so a
// thread never sees a shard id half changed by the sync.
struct HiveRequestSettings {
  std::string shardId;
  int32_t debugLogFlags = 0;
};

// The status of a request that never reached the back end.
inline constexpr int kHiveTransportFailure = 500;
// A longer URL is refused: cutting it could drop the shard parameter and
// address another shard.
inline constexpr size_t kMaxHiveUrlLength = 1023;
// A longer answer stops the transfer.
inline constexpr size_t kMaxHiveAnswerBytes = size_t{16} << 20;
// Both the connection and the whole request.
inline constexpr long kHiveTimeoutSeconds = 20;

// The full URL: the base, "/", the query (or "?" when there is none) and the
// shard parameter (escaped).
std::string HiveRequestUrl(std::string_view baseUrl, std::string_view query,
                           std::string_view shardId);

// Sends an octet-stream request. Below 400 the answer holds the received
// bytes; otherwise it stays empty and the error text says what failed. A
// transport failure answers 500 with libcurl's description.
int SendHiveRequest(HiveMethod method, std::string_view baseUrl, std::string_view query,
                    const HiveRequestSettings& settings, std::string& errorText,
                    std::vector<uint8_t>& answer, std::span<const uint8_t> body = {});
// The same with a JSON body; the answer text, or the error text, lands in
// answerOrError.
int SendHiveJsonRequest(HiveMethod method, std::string& answerOrError, std::string_view baseUrl,
                        std::string_view query, const HiveRequestSettings& settings,
                        std::string_view jsonBody = {});
