// A run of radio, transmitter and public-address updates (183 to 186) as a peer
// sends them: each chunk is a selector byte, a two-byte little-endian length
// and a body: the body of a message 183 decoded with its registered format
// and received by a radio with three channels, a tuning or volume action,
// the radio's own update sent and weighed against the last one received,
// the body of a message 184 received by a worn transmitter, or one of its
// actions, or the body of a message 185 or 186 received by a station or a
// loudspeaker. Whatever arrives, the radio's channel index stays within the
// list, its address is at most 2,048 characters, its volume and the weighed
// error are numbers, the transmitter's frequency is one of its eight, and
// a station that is off has no listener.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_user_actions.h"
#include "entities/entity_world.h"
#include "entities/pas_devices.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "fuzz/support/registered_decode.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_message.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/item_radio.h"
#include "game/inventory/item_transmitter.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"

namespace device_message_fuzz {

namespace {

// Drives four devices through one chunk loop, with Setup run once before the first object is made.
// The entry point builds a fresh radio and transmitter for each input, while the station and
// loudspeaker are made once and carry their state from input to input. The low two bits of a
// selector choose between RunDeviceChunk and RunWalkieChunk, which passes some chunks on to
// RunPASChunk. CheckRadio and CheckWalkie run after each chunk, so a broken rule stops the run at
// the chunk that caused it.
constexpr size_t kMaxInput = size_t{1} << 16;

// Radio has three Channels classes, and CheckRadio's upper bound of 3 depends on that count, so
// change both together.
constexpr const char* kDeviceConfig =
    "class CfgVehicles {"
    " class Radio { scope = 2; simulation = \"itemradio\"; autoQuickbar = 0; model = \"\";"
    "   class Channels { class A { name = \"A\"; url = \"a\"; }; class B { name = \"B\"; url = \"b\"; };"
    "     class C { name = \"C\"; url = \"c\"; }; }; };"
    " class Walkie { scope = 2; simulation = \"itemtransmitter\"; autoQuickbar = 0; model = \"\"; };"
    " class Station { scope = 2; simulation = \"pasbroadcaster\"; model = \"\"; };"
    " class Speaker { scope = 2; simulation = \"pasreceiver\"; model = \"\"; }; };";

class DeviceSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

DeviceSide side;
fuzz_support::QuietEntityWorld world;
ParamFile config("device_message_fuzz.cpp");
VehicleTypeBank bank;

// Formats and item types are registered before the bank gets its config, and the bank needs that
// config before RadioType, WalkieType or ThePASPair asks it for a class.
bool Setup() {
  SetLogsSilenced(true);
  RegisterFormats();
  RegisterEntityMessageFormats();
  RegisterInventoryItemMessageFormats();
  RegisterItemRadioMessageFormats();
  RegisterItemTransmitterMessageFormats();
  RegisterPASMessageFormats();
  RegisterInventoryItemTypes();
  RegisterItemRadioTypes();
  RegisterItemTransmitterTypes();
  InstallObjectNetwork(&side);
  InstallEntityWorld(&world);
  const std::string text(kDeviceConfig);
  // The text is fixed, so a failed parse means the harness itself is broken, and it traps instead
  // of fuzzing without types.
  if (!entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    __builtin_trap();
  }
  bank.SetConfig(&config);
  return true;
}

// The static Ref keeps the type alive across inputs, so the raw pointer handed out stays valid.
// The cast gives null if the bank built another kind of type, which the entry point turns into a
// trap.
ItemRadioType* RadioType() {
  static Ref<EntityType> radio(bank.New("Radio"));
  return dynamic_cast<ItemRadioType*>(radio.Get());
}

ItemTransmitterType* WalkieType() {
  static Ref<EntityType> walkie(bank.New("Walkie"));
  return dynamic_cast<ItemTransmitterType*>(walkie.Get());
}

void CheckWalkie(const ItemTransmitter& walkie) {
  const float frequency = walkie.State().Frequency();
  // Exact float comparison is intended: the state's frequency has to be the very value the table
  // gives for its channel, not one close to it.
  if (frequency != TransmitterChannelFrequency(walkie.State().Channel())) __builtin_trap();
  // Written as a negated range so that a NaN, which fails both comparisons, traps too.
  if (!(frequency >= 87.8f && frequency <= 102.5f)) __builtin_trap();
}

struct PASPair {
  Ref<PASBroadcaster> station;
  Ref<PASReceiver> speaker;
};

// Built on first use and not freed, so a station switched on by one input is still on when the
// next input starts.
PASPair& ThePASPair() {
  static PASPair* const pair = [] {
    auto* made = new PASPair();
    static Ref<EntityType> station(bank.New("Station"));
    static Ref<EntityType> speaker(bank.New("Speaker"));
    made->station = Ref<PASBroadcaster>(
        new PASBroadcaster(dynamic_cast<PASBroadcasterType*>(station.Get()), CreationRecord{}));
    made->speaker = Ref<PASReceiver>(new PASReceiver(dynamic_cast<PASReceiverType*>(speaker.Get()), CreationRecord{}));
    return made;
  }();
  return *pair;
}

void RunPASChunk(bool station, const uint8_t* body, size_t size) {
  PASPair& pair = ThePASPair();
  const int32_t type = station ? NetworkMessageUpdatePASBroadcaster::kType : NetworkMessageUpdatePASReceiver::kType;
  NetworkMessageRef record = fuzz_support::DecodeRegistered(type, body, size);
  if (!record) return;
  NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
  if (station) {
    // Marks a listener as near before the record is applied, so that a record leaving the station
    // off has a listener to clear and the check below has something to catch.
    pair.station->SetListenerNear(true);
    pair.station->TransferMsg(context);
    if (!pair.station->IsOn() && pair.station->ListenerNear()) __builtin_trap();
  } else {
    pair.speaker->TransferMsg(context);
  }
}

// The selector arrives already shifted right by two. Its low two bits give 0 for a transmitter
// record, 1 for an action, 2 for the station and 3 for the loudspeaker. For example, a chunk byte
// of 11 has 11 % 4 = 3, which leads here, and 11 >> 2 = 2, which picks the station.
void RunWalkieChunk(ItemTransmitter& walkie, uint8_t selector, const uint8_t* body, size_t size) {
  if (selector % 4 >= 2) {
    RunPASChunk(selector % 4 == 2, body, size);
    return;
  }
  if (selector % 2 == 0) {
    NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageUpdateItemTransmitter::kType, body, size);
    if (!record) return;
    NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
    walkie.TransferMsg(context);
    return;
  }
  // Chooses among four consecutive action ids, so a body byte of 6 gives kTransmitterOn + 2. An
  // empty body has no byte to read and falls back to kTransmitterOn.
  const int32_t type = action_type::kTransmitterOn + (size > 0 ? body[0] % 4 : 0);
  walkie.PerformAction(ActionBasic(type, &walkie), nullptr);
}

void CheckRadio(const ItemRadio& radio) {
  if (radio.ChannelIndex() < 0 || radio.ChannelIndex() >= 3) __builtin_trap();
  if (static_cast<size_t>(radio.Url().GetLength()) > ItemRadio::kMaxUrlLength) __builtin_trap();
  // Stricter than a NaN test, since an infinite volume traps as well.
  if (!std::isfinite(radio.Volume())) __builtin_trap();
}

// The caller owns last and passes it by reference, so a record received in one chunk can be
// weighed in a later one. A body that fails to decode leaves it as it was.
void RunDeviceChunk(ItemRadio& radio, NetworkMessageRef& last, uint8_t selector, const uint8_t* body, size_t size) {
  switch (selector % 4) {
    case 0: {
      NetworkMessageRef record = fuzz_support::DecodeRegistered(NetworkMessageUpdateItemRadio::kType, body, size);
      if (!record) return;
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::RecordToObject);
      radio.TransferMsg(context);
      last = record;
      break;
    }
    case 1: {
      // Six consecutive action ids starting at kRadioOn: a body byte of 8 gives kRadioOn + 2, and
      // an empty body gives kRadioOn.
      const int32_t type = action_type::kRadioOn + (size > 0 ? body[0] % 6 : 0);
      radio.PerformAction(ActionBasic(type, &radio), nullptr);
      break;
    }
    case 2: {
      NetworkMessageRef record = CreateNetworkMessage(NetworkMessageUpdateItemRadio::kType);
      if (!record) return;
      NetworkMessageContext context(record.Get(), nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
      radio.TransferMsg(context);
      // Weighs the radio's live state against the received record, then the next check weighs
      // record against record. Both are skipped until a radio update has been received in this
      // input.
      if (last && std::isnan(radio.CalculateKindError(*last, NMCUpdateGeneric))) __builtin_trap();
      if (last && std::isnan(record->CalculateError(*last))) __builtin_trap();
      break;
    }
    // The entry point sends selectors with remainder 3 to RunWalkieChunk, so they do not arrive
    // here.
    default:
      break;
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(device_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size > kMaxInput) return 0;
  ItemRadioType* const type = RadioType();
  if (type == nullptr) __builtin_trap();
  const Ref<ItemRadio> radio(new ItemRadio(type));
  ItemTransmitterType* const walkieType = WalkieType();
  if (walkieType == nullptr) __builtin_trap();
  const Ref<ItemTransmitter> walkie(new ItemTransmitter(walkieType));
  NetworkMessageRef last;
  size_t at = 0;
  // Requires a whole three-byte header, which also keeps size - at - 3 below from wrapping around.
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    // The length is cut to the bytes that remain. Header bytes 2 and 1 mean 2 + 256 = 258, but
    // with size 10 and at 0 the body gets 7.
    const size_t length = std::min<size_t>(size - at - 3, size_t{data[at + 1]} | size_t{data[at + 2]} << 8);
    if (selector % 4 == 3) {
      RunWalkieChunk(*walkie, static_cast<uint8_t>(selector >> 2), data + at + 3, length);
    } else {
      RunDeviceChunk(*radio, last, selector, data + at + 3, length);
    }
    CheckRadio(*radio);
    CheckWalkie(*walkie);
    // Moves on by at least the header, so a chunk of length zero cannot stall the loop.
    at += 3 + length;
  }
  return 0;
}

}  // namespace device_message_fuzz
