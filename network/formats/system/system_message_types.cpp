/*
 * Collects the message types of all subjects into one table indexed by type number and answers
 * lookups from it. Each subject function returns a span of bindings; the table keeps pointers into
 * those spans and copies nothing. It is built on the first lookup and only read afterwards.
 */
#include "network/formats/system/system_message_types.h"

#include "network/formats/network_message_catalogue.h"
#include "network/formats/system/chat_messages.h"
#include "network/formats/system/chat_radio_and_marker_messages.h"
#include "network/formats/system/connection_messages.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/formats/system/file_signature_messages.h"
#include "network/formats/system/inventory_messages.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/formats/system/login_queue_messages.h"
#include "network/formats/system/mission_and_file_transfer_messages.h"
#include "network/formats/system/player_action_messages.h"
#include "network/formats/system/script_and_action_messages.h"
#include "network/formats/system/weapon_ammo_messages.h"
#include "network/formats/system/weapon_fire_messages.h"

namespace {

using SubjectTypes = std::span<const NetworkMessageTypeBinding> (*)();

// Every subject of the folder, each listing the types it provides; one a line.
// clang-format off
constexpr SubjectTypes kSubjects[] = {
    &ConnectionMessageTypes,
    &ChatMessageTypes,
    &FileSignatureMessageTypes,
    &InventoryMessageTypes,
    &WeaponAmmoMessageTypes,
    &PlayerActionMessageTypes,
    &WeaponFireMessageTypes,
    &LoginAndServerStateMessageTypes,
    &LoginQueueMessageTypes,
    &MissionAndFileTransferMessageTypes,
    &ChatRadioAndMarkerMessageTypes,
    &DecalSoundAndWeatherMessageTypes,
    &ScriptAndActionMessageTypes,
};
// clang-format on

// Type number → binding, filled once from the subjects.
struct BindingTable {
  // Starts all null, so a number that no subject lists is reported as not provided.
  const NetworkMessageTypeBinding* byType[kNetworkMessageTypeCount] = {};

  BindingTable() {
    for (const SubjectTypes subject : kSubjects) {
      // The number is used as an index directly, so it must lie from 0 to kNetworkMessageTypeCount
      // - 1. If two subjects list the same number, the later one in kSubjects wins.
      for (const NetworkMessageTypeBinding& binding : subject()) byType[binding.type] = &binding;
    }
  }
};

}  // namespace

const NetworkMessageTypeBinding* FindSystemMessageType(int32_t type) {
  static const BindingTable table;
  // The range test comes first, so -1 or the count itself gives null without touching the array.
  return type >= 0 && type < kNetworkMessageTypeCount ? table.byType[type] : nullptr;
}
