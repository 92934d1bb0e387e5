#pragma once
// Voice on the session: the process-wide voice system, the server part the
// session server gives it (which finds the channel of a player), and the
// forwarders through which the network client reaches the client part.
//
// The voice subsystem fills in the parts' inner working: it derives its
// relay system from VoNSystemRetranslate and its client part from
// VoNClient, and installs its maker with SetRelayVoiceSystemMaker. Until
// then the relay carries no voice and the client gets no client part.
//
// Every call comes from the main thread except GetPlayerChannel, which the
// voice subsystem may call from its own; the system's lock guards its
// parts and values.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_address.h"
#include "network/transport/net_channel.h"
#include "network/transport/session_transport.h"

// The capture settings of the client part: four values and an integer.
struct VoiceCaptureSettings {
  float value1 = 0.0f;
  float value2 = 0.0f;
  float value3 = 0.0f;
  float value4 = 0.0f;
  int32_t integer = 0;
};

// Three 4-byte values: where the local listener is.
struct VoiceListener {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

struct VoicePlayerValue {
  int32_t id = 0;
  float value = 0.0f;
};

// The per-player playback requests the client forwards to the voice
// system unchanged.
enum class VoicePlayback { kFirst, kSecond, kThird, kFourth, kLast };

// The client part of the voice system.
class VoNClient : public RefCountSafe {
 public:
  virtual void SetChannel(Ref<NetChannel> channel) = 0;
  virtual void SetFirstFlag(uint8_t flag) = 0;
  virtual void SetSecondFlag(uint8_t flag) = 0;
  virtual VoiceCaptureSettings& Capture() = 0;
  virtual float PlayerValue(int32_t id) const = 0;
  virtual bool QueryPlayer(int32_t id) = 0;
  virtual void UpdatePlayer(int32_t id) = 0;
  // Every pending pair, oldest first; the list is empty afterwards.
  virtual std::vector<VoicePlayerValue> TakePending() = 0;
  // `values` sorted by id.
  virtual void MergeSorted(const std::vector<VoicePlayerValue>& values) = 0;
  virtual void SetInteger(int32_t value) = 0;
  virtual void TakeBuffer(const uint8_t* data, size_t size) = 0;

 protected:
  ~VoNClient() override = default;
};

class VoNSystem;

// The server part of the voice system; what it does with players is the
// voice system's, where a player's voice goes is its own.
class VoNServer : public RefCountSafe {
 public:
  // The system owns its server part: it outlives it.
  explicit VoNServer(VoNSystem& system) : system_(system) {}
  virtual Ref<NetChannel> GetPlayerChannel(int32_t id) = 0;
  void AddPlayer(int32_t id);
  void RemovePlayer(int32_t id);
  // The player ids attached to the voice channel of `id`.
  void GetChannelPlayers(int32_t id, std::vector<int32_t>& players);
  // Replaces them; the voice channel is made when missing.
  void SetChannelPlayers(int32_t id, const std::vector<int32_t>& players);

 protected:
  ~VoNServer() override = default;
  VoNSystem& System() const { return system_; }

 private:
  VoNSystem& system_;
};

// The session server's part: players of id 8 and above speak through their
// session channel; lower ids are this process's own client, reached
// through the in-process pair the voice system connects.
class VoiceServer final : public VoNServer {
 public:
  static constexpr int32_t kFirstRemoteId = 8;
  using ChannelLookup = std::function<Ref<NetChannel>(int32_t id)>;

  VoiceServer(VoNSystem& system, ChannelLookup sessionChannel);
  Ref<NetChannel> GetPlayerChannel(int32_t id) override;

 private:
  ~VoiceServer() override = default;
  const ChannelLookup sessionChannel_;
};

class VoNSystem : public NetVoiceSystem {
 public:
  static constexpr float kRangeWithoutSystem = 1000000.0f;

  // Null releases the part.
  void SetServerPart(Ref<VoNServer> server);
  void SetClientPart(Ref<VoNClient> client);
  Ref<VoNServer> ServerPart() const;
  Ref<VoNClient> ClientPart() const;
  // With both parts: connects them through an in-process channel pair,
  // gives the client part its end and registers player 2 with the server
  // part. Nothing otherwise, or when they are connected already.
  void Start();
  // The server's end of the local pair; null before Start connected it.
  Ref<NetChannel> LocalServerChannel() const;

  void SetVoiceRange(float range);
  float GetVoiceRange() const;
  void SetAddress(const uint8_t (&address)[16]);
  // Stores the listener and the application's tick time, which it returns.
  uint32_t SetListener(const VoiceListener& listener);
  VoiceListener Listener() const;

  virtual const void* getSoundBuffer() { return nullptr; }
  // Whether the system passes voice on without playing it.
  virtual bool IsRelay() const { return false; }
  // False into both outputs, and false.
  bool GetPlayerVoiceFlags(int32_t id, bool& first, bool& second) const;
  void GetPlayerVoiceState(int32_t id, bool& first, bool& second) const;
  virtual void Playback(VoicePlayback request, int32_t id, float value) {}
  virtual void PlaybackForList(const std::vector<int32_t>& players, const VoiceListener& position,
                               float distance) {}

  // The voice subsystem's part of the work; none here.
  virtual Ref<VoNClient> CreateClientPart(int32_t value, int32_t ownPlayerId) { return {}; }
  virtual void OnPlayerAdded(int32_t id) {}
  virtual void OnPlayerRemoved(int32_t id) {}
  virtual void ReadChannelPlayers(int32_t id, std::vector<int32_t>& players) {}
  virtual void ReplaceChannelPlayers(int32_t id, const std::vector<int32_t>& players) {}

 protected:
  // Closes the local pair, whose ends hold each other.
  ~VoNSystem() override;

 private:
  mutable std::mutex lock_;
  Ref<VoNServer> server_;
  Ref<VoNClient> client_;
  Ref<NetChannel> localServerEnd_;
  Ref<NetChannel> localClientEnd_;
  float range_ = 0.0f;
  uint8_t address_[16] = {};
  VoiceListener listener_;
  uint32_t listenerTime_ = 0;
};

// The dedicated server's voice system: passes voice between players and
// never plays or records sound.
class VoNSystemRetranslate : public VoNSystem {
 public:
  const void* getSoundBuffer() override;
  bool IsRelay() const override { return true; }

 protected:
  ~VoNSystemRetranslate() override = default;
};

// What EnsureVoiceSystem makes; none restores the plain relay.
void SetRelayVoiceSystemMaker(std::function<Ref<VoNSystemRetranslate>()> maker);
// Makes the relay when the process has no voice system yet.
void EnsureVoiceSystem();
// The process's voice system, or null.
Ref<VoNSystem> GetVoNSystem();
// The session's players as the voice system's server part learns of them;
// nothing without one. The session server calls them with its lock held:
// the voice system must not call back into the session from them.
void AddVoicePlayer(int32_t id);
void RemoveVoicePlayer(int32_t id);
// A session object that ends takes its part out of the voice system.
void ReleaseVoiceServerPart();
void ReleaseVoiceClientPart();

// The network client's voice calls, forwarded to the voice system and its
// client part; without them they do nothing, and getters answer 0 or false.
// The order is the client interface's.
class NetClientVoice {
 public:
  void SetVoiceFirstFlag(uint8_t flag);
  void SetVoiceSecondFlag(uint8_t flag);
  void VoicePlaybackFirst(int32_t id, float value);
  void SetVoiceCaptureValue1(float value);
  void SetVoiceCaptureValue2(float value);
  float GetVoiceCaptureValue2() const;
  // Keeps the square of the range.
  void SetVoiceRange(float range);
  float GetVoiceRange() const;
  void SetVoiceCaptureValue3(float value);
  void SetVoiceCaptureValue4(float value);
  float GetVoiceCaptureValue3() const;
  float GetVoiceCaptureValue4() const;
  void SetVoiceCaptureInteger(int32_t value);
  int32_t GetVoiceCaptureInteger() const;
  bool IsPlayerVoiceAudible(int32_t id) const;
  bool QueryPlayerVoice(int32_t id);
  bool GetPlayerVoiceFlags(int32_t id, bool& first, bool& second) const;
  void GetPlayerVoiceState(int32_t id, bool& first, bool& second) const;
  void UpdatePlayerVoice(int32_t id);
  void VoiceIdle();
  void VoicePlaybackSecond(int32_t id, float value);
  void VoicePlaybackThird(int32_t id, float value);
  void VoicePlaybackFourth(int32_t id, float value);
  void SetVoiceListener(const VoiceListener& listener);
  void VoicePlaybackLast(int32_t id, float value);

  // For the network client's frame.
  void TakePendingVoiceValues(const std::function<void(int32_t id, float value)>& onValue);
  void MergeVoiceValues(const std::vector<VoicePlayerValue>& sorted);
  void SetVoiceInteger(int32_t value);
  void HandVoiceBuffer(const uint8_t* data, size_t size);
  void VoicePlaybackForList(const std::vector<int32_t>& players, const VoiceListener& position,
                            float distance);
};
