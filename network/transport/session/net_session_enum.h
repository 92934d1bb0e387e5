#pragma once
// The session browser: sends session queries from the client peer to one
// address, or to the broadcast address and the local host plus further
// addresses, collects the descriptions that answer them and hands out one
// record per server found.
//
// Threads: the main thread calls the interface; the client peer's listener
// delivers the answers through OnPeerMessage. Both take only the
// enumerator lock, which comes after the session registry's lock.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_address.h"
#include "network/transport/net_message.h"
#include "network/transport/session/session_control.h"
#include "network/transport/session/session_environment.h"
#include "network/transport/session_transport.h"

// One server as the browser shows it.
struct SessionInfo {
  std::string name;
  std::string address;  // "a.b.c.d:port" of the answering server
  int32_t version = 0;
  int32_t lowestClientVersion = 0;
  int32_t requiredBuild = 0;
  int32_t allowedBuild = 0;
  int32_t maxPlayers = 0;
  int32_t currentPlayers = 0;
  bool passwordRequired = false;
  bool sessionFlag = false;
  std::string textA;
  std::string textB;
  int32_t count = 0;  // 0 or 1
  std::string textC;
  std::string modText;
  bool modTextMustMatch = false;
  std::string shardText;
  int32_t valueD = 0;
  int32_t valueF = 0;
  int32_t valueG = 0;
  int32_t valueH = 0;
  bool economyMode = false;
  uint8_t serverFlag = 0;
  uint32_t timeAcceleration = 0;
  int32_t roundTripMs = 0;
  // On the application's tick clock: milliseconds since the program started.
  uint32_t lastSeenTick = 0;
  std::string reserved = " ";
  std::string timeOfDay;  // "hh:mm"
};

// A further address to query: a host text ("host" or "host:port") and the
// port used when the text names none.
struct SessionSearchAddress {
  std::string host;
  uint16_t port = 0;
};

// The "hh:mm" a browser shows for a time of day in hours.
std::string FormatTimeOfDay(float hours);

// What the network client asks of a session browser.
class NetTranspSessionEnum {
 public:
  virtual ~NetTranspSessionEnum() = default;
  virtual bool Init(int32_t sessionMagic) = 0;
  virtual bool IsSearching() const = 0;
  virtual bool StartSearch(const std::string& address, uint16_t port,
                           const std::vector<SessionSearchAddress>& further) = 0;
  virtual void StopSearch() = 0;
  virtual int32_t GetSessionCount() const = 0;
  virtual void GetSessions(std::vector<SessionInfo>& sessions) = 0;
  virtual std::string FormatAddress(const std::string& host, int port) const = 0;
  virtual void ClearSessions() = 0;
};

class NetSessionEnum final : public NetSessionEnumerator, public NetTranspSessionEnum {
 public:
  static constexpr size_t kMaxSessions = 16;
  // A session silent for longer is forgotten.
  static constexpr uint64_t kExpiryMs = 15000;
  // A server seen more recently is not queried again.
  static constexpr uint64_t kRequeryMs = 4000;
  // How long an answer to a query is accepted.
  static constexpr uint64_t kAnswerWindowMs = 15000;
  // Queries remembered at most; the oldest go first.
  static constexpr size_t kMaxPendingQueries = 256;

  explicit NetSessionEnum(const SessionEnvironment& environment = {});
  ~NetSessionEnum() override;
  NetSessionEnum(const NetSessionEnum&) = delete;
  NetSessionEnum& operator=(const NetSessionEnum&) = delete;

  // Keeps the magic and registers the enumerator, which makes the client
  // peer. Always true.
  bool Init(int32_t sessionMagic) override;
  bool IsSearching() const override;
  // True when at least one query left. An empty address text queries the
  // broadcast address and the local host on `port`.
  bool StartSearch(const std::string& address, uint16_t port,
                   const std::vector<SessionSearchAddress>& further = {}) override;
  void StopSearch() override;
  int32_t GetSessionCount() const override;
  // Forgets the sessions silent for over 15 s, then lists the others.
  void GetSessions(std::vector<SessionInfo>& sessions) override;
  // "host:port".
  std::string FormatAddress(const std::string& host, int port) const override;
  // Stops the search and forgets every session.
  void ClearSessions() override;
  // False when a known session on this IPv4 address answers on one of the
  // 15 candidate ports from `address.port` on and was seen within 4 s.
  bool NeedsQuery(const NetAddress& address) const;

  // Listener thread: a message on the client peer's default channel.
  void OnPeerMessage(NetMessage& message);

 private:
  struct Entry {
    SessionDescription description;
    NetAddress address;
    std::string addressText;
    int32_t roundTripMs = 0;
    uint64_t lastSeenMs = 0;
  };
  // A query that left (or is about to): the message tells its serial and
  // send time once the listener sent it.
  struct PendingQuery {
    Ref<NetMessage> message;
    NetAddress to;
    uint64_t sentMs = 0;
  };

  uint64_t NowMs() const;
  bool QueryHost(const std::string& text, uint16_t port);
  bool QueryIfNeeded(const NetAddress& address);
  bool SendQuery(const NetAddress& address);
  // The query this answer echoes; null when none was sent to its source.
  const PendingQuery* MatchQueryLocked(const NetAddress& source, uint32_t serial, uint64_t nowMs);
  void ForgetOldQueriesLocked(uint64_t nowMs);
  Entry* FindLocked(const NetAddress& address);
  static SessionInfo MakeInfo(const Entry& entry, uint64_t nowMs);

  const SessionServices services_;
  mutable std::mutex lock_;
  int32_t sessionMagic_ = kVornSessionMagic;
  bool searching_ = false;
  bool registered_ = false;
  std::vector<Entry> sessions_;
  std::deque<PendingQuery> queries_;
};
