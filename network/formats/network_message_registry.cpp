/*
 * Keeps two parallel tables indexed by message type, one of formats and one of constructors, and
 * makes new records from them. A non-null constructor is what lookup and creation count as
 * registered, while NetworkFormatObject hands out the format in either state, so that it can be
 * filled beforehand. Numbers out of range are turned away before a table is indexed.
 */
#include "network/formats/network_message_registry.h"

#include "core/diagnostics.h"
#include "network/formats/network_message_codec.h"

namespace {

struct TypeTables {
  NetworkMessageFormat formats[kNetworkMessageTypeCount];
  NetworkMessageCreator creators[kNetworkMessageTypeCount] = {};
};

TypeTables& Tables() {
  // Built on the first call, so code that runs during static initialization can already use the
  // tables.
  static TypeTables tables;
  return tables;
}

// Types below this describe formats (the item and the format record).
constexpr int32_t kFirstDefaultedType = 2;

bool InRange(int32_t type) {
  return type >= 0 && type < kNetworkMessageTypeCount;
}

}  // namespace

NetworkMessageFormat* NetworkFormatObject(int32_t type) {
  return InRange(type) ? &Tables().formats[type] : nullptr;
}

const NetworkMessageFormat* GetNetworkMessageFormat(int32_t type) {
  return InRange(type) && Tables().creators[type] != nullptr ? &Tables().formats[type] : nullptr;
}

void UnregisterNetworkMessageCreator(int32_t type) {
  if (!InRange(type)) return;
  Tables().creators[type] = nullptr;
  // The format object itself stays in place, so pointers to it remain valid.
  Tables().formats[type].MarkRegistered(false);
}

void RegisterNetworkMessageCreator(int32_t type, NetworkMessageCreator create) {
  if (!InRange(type)) return;
  Tables().creators[type] = create;
  Tables().formats[type].MarkRegistered();
}

NetworkMessageCreator GetNetworkMessageCreator(int32_t type) {
  return InRange(type) ? Tables().creators[type] : nullptr;
}

NetworkMessageRef CreateNetworkMessage(int32_t type) {
  if (!InRange(type) || Tables().creators[type] == nullptr) {
    ErrF("Unregistered message type %s", GetNetworkMessageTypeName(type));
    return nullptr;
  }
  NetworkMessageRef message(Tables().creators[type]());
  // The two format-description types have no defaults to give: their item
  // description holds a format, not a value.
  if (type >= kFirstDefaultedType) ApplyDefaults(*message, Tables().formats[type]);
  return message;
}
