#pragma once
// A portable receiver of internet radio stations: a switch, a volume and the
// channels of its type (a name and a stream address each). Its state
// changes by its actions and by received updates (message 183). The
// dedicated server has no listener, so a radio never opens a stream here;
// an address is kept as text only.

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings/rstring.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_message.h"
#include "game/inventory/inventory_item_type.h"

struct RadioStation {
  RString name;
  RString url;
};

class ItemRadioType : public InventoryItemType {
 public:
  // Past this many channels a class's list is cut.
  static constexpr size_t kMaxChannels = 64;

  explicit ItemRadioType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}
  // The item's keys, then each class of "Channels" ("name" and "url");
  // without one, the two built-in channels, whose addresses come from no
  // configuration and stay empty.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemRadioType); }
  // Never empty once loaded.
  const std::vector<RadioStation>& Channels() const { return channels_; }

 private:
  std::vector<RadioStation> channels_;
};

// The radio's general update, message 183: the item's, then the volume
// and the stream address.
class NetworkMessageUpdateItemRadio final : public NetworkMessageUpdateInventoryItem {
 public:
  static constexpr int32_t kType = 183;
  // Past every field of the item's record.
  static constexpr int32_t kVolumeField = 220;
  static constexpr int32_t kUrlField = 221;

  const char* GetClassName() const override { return "NetworkMessageUpdateItemRadio"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The item's error, + 100 for another volume and + 10000 for another
  // address (letter case ignored).
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateItemRadio; }

  float volume = 1.0f;
  RString url;
};

namespace action_type {
inline constexpr int32_t kRadioOn = 87;
inline constexpr int32_t kRadioOff = 88;
inline constexpr int32_t kRadioVolumeUp = 89;
inline constexpr int32_t kRadioVolumeDown = 90;
inline constexpr int32_t kRadioNextChannel = 91;
inline constexpr int32_t kRadioPrevChannel = 92;
}  // namespace action_type

class ItemRadio : public InventoryItem {
 public:
  // A received address longer than this is refused.
  static constexpr size_t kMaxUrlLength = 2048;
  // A volume step multiplies or divides by this.
  static constexpr double kVolumeStep = 2.3;
  // Louder than this, no step up is offered.
  static constexpr float kMaxVolumeOffered = 81.0f;
  static constexpr float kMinVolumeOffered = 0.1f;

  explicit ItemRadio(ItemRadioType* type) : InventoryItem(type), radioType_(type) {}
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ItemRadio || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ItemRadio); }

  float Volume() const { return volume_; }
  const RString& Url() const { return url_; }
  int32_t ChannelIndex() const { return channelIndex_; }
  bool TunedBackwards() const { return tunedBackwards_; }
  // The next or the previous channel, round the list, its address taken.
  void TuneNext();
  void TunePrev();
  // Stops what plays (nothing on the server) and keeps the address.
  void SetUrl(const RString& url);
  // Within hearing of the listener (120 m to start, 130 m to stop).
  bool Audible() const { return audible_; }
  bool Playing() const { return playing_; }

  // Plays the station while the radio is on and a listener is near; a
  // station that cannot be played is skipped in the direction last tuned.
  void Simulate(float deltaT, int32_t listIndex) override;

  // --- actions ---
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  // The channel the switch and tuning actions name.
  bool GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) override;
  void PerformAction(const Action& action, EntityAI* person) override;

  // --- network ---
  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

 private:
  size_t ChannelCount() const;
  const RadioStation* ChannelAt(int64_t index) const;
  // Marks the radio for its general update.
  void VolumeTimes(double factor);
  void StepPlayback();
  void StopPlaying();

  ItemRadioType* radioType_;
  RString url_;
  int32_t channelIndex_ = 0;
  bool tunedBackwards_ = false;
  float volume_ = 1.0f;
  bool audible_ = false;
  bool playing_ = false;
};

// Registers the "itemradio" simulation in the CfgVehicles type classes.
void RegisterItemRadioTypes();
// Registers message 183's format.
void RegisterItemRadioMessageFormats();
