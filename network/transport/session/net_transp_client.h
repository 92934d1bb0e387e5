/*
 * Declares a purely abstract interface without state, so callers depend on neither the session's
 * implementation nor its headers. Outgoing data enters through SendMsg, while received messages
 * and send results come back through callbacks passed to the two Process methods, each of which
 * has a Clear counterpart. Results that may be missing are returned as a bool beside reference
 * parameters.
 */
#pragma once
// What the network client asks of its session: connecting, sending and
// receiving, the state and addresses of its connection, and the voice
// forwarders. The operations keep the order in which the session client
// offers them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/ref_count.h"

// Declarations are enough for references and for the by-value return of ChannelQueueStats; code
// that calls or implements GetQueueStats needs the full type.
class NetMessage;
class ParamEntry;
struct ChannelQueueStats;
struct NetAddress;
struct NetClientLogin;
struct VoiceListener;

class NetTranspClient {
 public:
  using UserMessageCallback = std::function<void(const uint8_t* data, uint32_t size)>;
  using SentCallback = std::function<void(int32_t messageId, bool delivered)>;

  // Virtual so that an implementation can be destroyed through a pointer to this interface.
  virtual ~NetTranspClient() = default;

  // The port is a non-const reference: the caller must pass a variable, and an implementation may
  // change it.
  virtual int32_t Connect(const std::string& address, uint16_t& port,
                          const NetClientLogin& login) = 0;
  virtual int32_t GetQueuePosition() const = 0;
  virtual void ResetQueuePosition() = 0;
  virtual bool SendQueueAlive(uint8_t flag) = 0;
  // A pointer to a whole 16-byte array: the length is part of the type, so an array of another
  // size does not compile.
  virtual bool CreateVoiceClient(const uint8_t (*address)[16], int32_t value) = 0;
  // Always to the server.
  virtual Ref<NetMessage> SendMsg(const void* data, int32_t size, int32_t* messageId,
                                  int32_t flags) = 0;
  virtual ChannelQueueStats GetQueueStats() const = 0;
  // The bool is separate from the two values, so test it before using them.
  virtual bool GetLatency(uint32_t& latency, uint32_t& bandwidth) const = 0;
  virtual void UpdateTransportConfig(const ParamEntry& entry) = 0;
  virtual bool GetLocalAddress(uint32_t& ip, uint16_t& port) const = 0;
  virtual bool GetLocalHostIp(uint32_t& ip) const = 0;
  // The port is declared in network byte order, which GetLocalAddress does not say of its own. On
  // a little-endian machine port 5000 (0x1388) then reads as 34835 (0x8813) until it is converted.
  virtual bool GetServerIpPort(uint32_t& ip, uint16_t& portNetworkOrder) const = 0;
  virtual bool GetServerAddress(NetAddress& address) const = 0;
  virtual float GetTimeSinceLastReceive() const = 0;
  virtual float GetTimeSinceLastActivity() const = 0;
  virtual void TouchActivity() = 0;
  // Not const, unlike the getters around it: it cannot be called through a const reference, and an
  // implementation may change state in it.
  virtual bool IsSessionLost() = 0;
  virtual int32_t GetConnectionState() const = 0;
  virtual std::string GetDisconnectText() const = 0;

  // Voice: forwarded to the process's voice system and its client part.
  virtual void SetVoiceFirstFlag(uint8_t flag) = 0;
  virtual void SetVoiceSecondFlag(uint8_t flag) = 0;
  virtual void VoicePlaybackFirst(int32_t id, float value) = 0;
  virtual void SetVoiceCaptureValue1(float value) = 0;
  virtual void SetVoiceCaptureValue2(float value) = 0;
  virtual float GetVoiceCaptureValue2() const = 0;
  virtual void SetVoiceRange(float range) = 0;
  virtual float GetVoiceRange() const = 0;
  virtual void SetVoiceCaptureValue3(float value) = 0;
  virtual void SetVoiceCaptureValue4(float value) = 0;
  virtual float GetVoiceCaptureValue3() const = 0;
  virtual float GetVoiceCaptureValue4() const = 0;
  virtual void SetVoiceCaptureInteger(int32_t value) = 0;
  virtual int32_t GetVoiceCaptureInteger() const = 0;
  virtual bool IsPlayerVoiceAudible(int32_t id) const = 0;
  virtual bool QueryPlayerVoice(int32_t id) = 0;
  // Reports through its result whether the flags are valid; GetPlayerVoiceState below has the same
  // parameters but no such sign.
  virtual bool GetPlayerVoiceFlags(int32_t id, bool& first, bool& second) const = 0;
  virtual void GetPlayerVoiceState(int32_t id, bool& first, bool& second) const = 0;
  virtual void UpdatePlayerVoice(int32_t id) = 0;
  virtual void VoiceIdle() = 0;
  virtual void VoicePlaybackSecond(int32_t id, float value) = 0;
  virtual void VoicePlaybackThird(int32_t id, float value) = 0;
  virtual void VoicePlaybackFourth(int32_t id, float value) = 0;
  virtual void SetVoiceListener(const VoiceListener& listener) = 0;
  virtual void VoicePlaybackLast(int32_t id, float value) = 0;

  // The callback gets a bare pointer and a size, so the bytes carry no ownership.
  virtual void ProcessUserMessages(const UserMessageCallback& callback) = 0;
  virtual void ClearReceivedMessages() = 0;
  virtual void ProcessSentNotifications(const SentCallback& callback) = 0;
  virtual void ClearSentNotifications() = 0;
  virtual std::string GetStatistics() const = 0;
  virtual size_t ReleaseUnusedMessages() = 0;
  // The old re-login.
  virtual int32_t ReInit() = 0;
};
