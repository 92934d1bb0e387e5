#pragma once
// What a client tells its server besides requests on inventories and
// actions: chat in its forms, map markers, sounds, respawn and suicide,
// script calls, diagnostics and the small state senders. Each builds its
// body and sends it to the server; on the dedicated server the client is
// the server's own player and the message reaches the dispatcher at once.
//
// Answers are those of the client's send: -1 nothing sent, 1 queued as
// not guaranteed, 0 otherwise.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"
#include "network/messages/network_id.h"

class IMissionVariables;
class IRadioChannelRecords;
class NetworkClient;
class NetworkObject;
class WeatherInitMessage;

// Texts a client sends in chat are cut to this many characters.
inline constexpr size_t kChatTextLimit = 150;
// A diagnostics answer is cut to this many characters.
inline constexpr size_t kClientDiagLimit = 511;
// A file goes to the server in segments of this many bytes.
inline constexpr size_t kUploadSegmentSize = 462;

// The weather's current values, as the weather senders carry them.
struct WeatherValues {
  int32_t type = 0;
  float overcast = 0.0f;
  float fog = 0.0f;
  float rain = 0.0f;
  float rainDelta = 0.0f;
  float nextChangeDelta = 0.0f;
  float stormThreshold = 0.0f;
  float lightningTimeout = 0.0f;
};

// Which part of a custom radio channel a radio channel message carries.
enum class RadioChannelPart : int32_t { Create = 0, Label = 1, CallSign = 2, Units = 3 };

// The text cut to `limit` characters of UTF-8, never inside a character.
std::string CutText(std::string_view text, size_t limit);

class ClientSenders {
 public:
  explicit ClientSenders(NetworkClient& client) : client_(client) {}

  // Chat from a unit's person, to a channel with a list of units.
  int32_t Chat(int32_t channel, NetworkObject* senderPerson, std::span<NetworkObject* const> units,
               std::string_view text);
  int32_t ChatToChannel(int32_t channel, std::string_view text);
  int32_t ChatWithSender(int32_t channel, std::span<NetworkObject* const> units,
                         std::string_view senderName, std::string_view text);
  int32_t LocalizedChat(int32_t channel, std::span<NetworkObject* const> units,
                        std::string_view senderName, const NetworkLocalizedStringArray& args);
  int32_t TransmitterChat(float frequency, std::string_view text);

  // From MISSION RECEIVED on; the marker is a copy of the map marker's record.
  int32_t CreateMarker(int32_t channel, NetworkObject* senderPerson,
                       std::span<NetworkObject* const> units, NetworkMessageRef marker);
  int32_t DeleteMarker(std::string_view name);

  // Only while PLAYING; the sound gets the next id of the client's counter.
  int32_t PlaySound(std::string_view name, const Vector3& position, const Vector3& speed,
                    float volume, float frequency, float distance);
  int32_t RemoveProjectileDecals(NetworkObject* person);
  int32_t BowState(NetworkObject* person, int32_t state);

  int32_t RequestRespawn();
  int32_t Suicide(NetworkObject* person);
  int32_t SelectPlayer(int32_t player, const NetworkId& person, const Vector3& position);
  int32_t ScriptRPC(NetworkObject* recipient, NetworkObject* target, int32_t type,
                    std::span<const uint8_t> parameters);
  // The script value in its travelling form.
  int32_t SendAUMessage(std::span<const uint8_t> value);
  int32_t SynchronizeVariable(NetworkObject* vehicle, std::string_view name, float coef,
                              std::string_view handler);
  int32_t ProcessRecipe(std::string_view recipe, NetworkObject* person, NetworkObject* item1,
                        NetworkObject* item2);
  int32_t RadioChat(int32_t channel, NetworkObject* sender, std::span<NetworkObject* const> units,
                    std::string_view text, const NetworkSentence& sentence,
                    std::string_view wordsClass);
  // One part of a custom radio channel, read from the channel record the
  // number picks (clamped into 6 to 15); the message carries the number
  // as given. -1 for an unknown part or a channel the world lacks.
  int32_t RadioChannel(int32_t channel, int32_t part, IRadioChannelRecords& records);
  int32_t RadioChatWave(int32_t channel, std::span<NetworkObject* const> units,
                        std::string_view wave, NetworkObject* sender, std::string_view senderName);
  int32_t ClientDiag(std::string_view text);
  // The four inventory locations: source and destination of two items.
  int32_t InventoryCommand(int32_t type, NetworkMessageRef item0Source,
                           NetworkMessageRef item0Destination, NetworkMessageRef item1Source,
                           NetworkMessageRef item1Destination);
  // The client's own identity, as its login.
  int32_t SendIdentity();
  // The login queue's answer that the wait is over (the preload's answer
  // belongs to the client's queue wait).
  int32_t LoginQueueWaitDone();
  // The weather's whole state for one player, who joins with it; the
  // server passes it on to that player alone.
  int32_t WeatherInit(int32_t player, WeatherInitMessage& state);
  int32_t WeatherUpdateNow(const WeatherValues& weather);
  int32_t WeatherStorm(const WeatherValues& weather);
  // The file's bytes under its path on the server, one TransferFileToServer
  // per segment; the number of segments sent.
  int32_t UploadFile(std::string_view path, std::span<const uint8_t> bytes);

  int32_t LastSoundId() const { return soundId_; }

 private:
  // Guaranteed, and urgent too unless the server plays.
  int32_t ChatFlags() const;
  int32_t Send(class NetworkSimpleObject& body, int32_t flags);

  NetworkClient& client_;
  int32_t soundId_ = 0;
};
