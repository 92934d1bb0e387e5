/*
 * Declares a purely abstract interface without state, in which players are named by an int32_t id.
 * Messages go out through SendMsg, and three Process methods hand back user messages, send
 * results, and the creation and destruction of players through callbacks. Each of those three has
 * a Clear counterpart that takes no callback.
 */
#pragma once
// What the network server asks of its session, once per frame on the main
// thread: sending, receiving, kicking, querying and describing the session.
// The operations keep the order in which the session server offers them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ref_count.h"

class NetMessage;
class ParamEntry;
struct ChannelQueueStats;
struct CreatedPlayer;
struct NetAddress;
struct NetServerSettings;

class NetTranspServer {
 public:
  using UserMessageCallback = std::function<void(int32_t id, const uint8_t* data, uint32_t size)>;
  using SentCallback = std::function<void(int32_t messageId, bool delivered)>;
  using CreateCallback = std::function<void(const CreatedPlayer&)>;
  using DestroyCallback = std::function<void(int32_t id)>;

  // Virtual so that an implementation can be destroyed through a pointer to this interface.
  virtual ~NetTranspServer() = default;

  virtual bool Init(const NetServerSettings& settings) = 0;
  virtual void SetMaxPlayers(int32_t maxPlayers) = 0;
  virtual void SetSessionFlags(bool flag, bool password) = 0;
  virtual bool CreateVoiceServer() = 0;
  virtual void SetServerFlag(uint8_t flag) = 0;
  virtual void SetThirdPersonDisabled(bool disabled) = 0;
  virtual std::string GetSessionName() const = 0;
  // Wider than a 16-bit port, so a caller has to narrow the result before storing it in a
  // uint16_t.
  virtual int32_t GetPort() const = 0;
  // To one player, or to every player with id 0.
  virtual Ref<NetMessage> SendMsg(int32_t to, const void* data, int32_t size, int32_t* messageId,
                                  int32_t flags) = 0;
  virtual void CancelAllMessages() = 0;
  virtual ChannelQueueStats GetPlayerQueueStats(int32_t id) const = 0;
  // Not const, unlike GetPlayerQueueStats, so it needs a mutable server. The bool is separate from
  // the values and should be tested first.
  virtual bool GetPlayerLatency(int32_t id, uint32_t& latency, uint32_t& bandwidth) = 0;
  virtual int32_t GetMaxBandwidth() const = 0;
  virtual void SetMaxBandwidth(int32_t bandwidth) = 0;
  virtual void UpdateTransportConfig(const ParamEntry& entry) = 0;
  virtual float GetTimeSinceLastReceive(int32_t id) const = 0;
  // valueH comes before valueG, and the integers share one type, as do the three texts. Swapped
  // arguments therefore compile without an error, so check the order at each call.
  virtual void UpdateSessionDescription(int32_t valueD, const std::string& textA,
                                        const std::string& textB, int32_t count,
                                        const std::string& textC, int32_t valueH,
                                        int32_t valueG) = 0;
  virtual void KickOff(int32_t id, int32_t reason, const std::string& text) = 0;
  virtual void SendQueueUpdate(int32_t id, int32_t position) = 0;
  // The time comes back through the reference and the answer through the result, so the caller
  // must supply a variable.
  virtual bool IsQueuedPlayerAlive(int32_t id, uint64_t& time) const = 0;
  virtual void SetLocked(bool locked) = 0;
  // While set, new logins are refused as while locked: the server's
  // waiting list is full.
  virtual void SetQueueFull(bool full) = 0;
  virtual void CancelPlayerMessages(int32_t id) = 0;
  virtual void finishDestroyPlayer(int32_t id) = 0;
  virtual bool GetServerAddressText(std::string& text) const = 0;
  // Returns the address by value with no sign of failure, whereas GetServerAddressText and
  // GetPlayerAddress report theirs through a bool.
  virtual NetAddress GetServerAddress() const = 0;
  virtual bool GetPlayerAddress(int32_t id, NetAddress& address) const = 0;
  // Fills the caller's vector; SetVoiceChannelPlayers takes the same kind of list in the other
  // direction.
  virtual void GetVoiceChannelPlayers(int32_t id, std::vector<int32_t>& players) const = 0;
  virtual void SetVoiceChannelPlayers(int32_t id, const std::vector<int32_t>& players) = 0;
  virtual void ProcessUserMessages(const UserMessageCallback& callback) = 0;
  virtual void ClearReceivedMessages() = 0;
  virtual void ProcessSentNotifications(const SentCallback& callback) = 0;
  virtual void ClearSentNotifications() = 0;
  // Creation passes a whole CreatedPlayer, destruction just the id. The record comes by const
  // reference, so a callback that needs it later should copy what it wants to keep.
  virtual void ProcessSystemMessages(const CreateCallback& onCreate,
                                     const DestroyCallback& onDestroy) = 0;
  virtual void ClearSystemMessages() = 0;
  virtual std::string GetStatistics(int32_t id) const = 0;
  virtual size_t ReleaseUnusedMessages() = 0;
};
