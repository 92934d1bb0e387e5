#include "network/formats/network_message_catalogue.h"

#include <array>
#include <string>
#include <utility>

#include "network/formats/network_format_description.h"
#include "network/formats/network_message_catalogue.inc"
#include "network/formats/network_message_classes.inc"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/system_message_types.h"

namespace {

// NetworkMessage itself, for the template above: its pure operations are
// the stand-in's own.
class NetworkMessagePlainStandInBase : public NetworkMessage {};

constexpr NetworkMessageCatalogueEntry kReservedEntry = {"", NetworkMessageKind::Reserved, -1};

// The classes of update messages that answer -1 when asked for their type.
constexpr bool AnswersNoType(int32_t type) {
  constexpr std::pair<int32_t, int32_t> kRanges[] = {
      {43, 43},   {45, 46},   {48, 48},   {50, 50},   {56, 57},   {59, 62},   {64, 78},
      {80, 84},   {87, 88},   {113, 113}, {124, 124}, {133, 133}, {138, 138}, {152, 153},
      {156, 157}, {171, 171}, {183, 187}, {223, 224}, {226, 227},
  };
  for (const auto& [first, last] : kRanges) {
    if (type >= first && type <= last) return true;
  }
  return false;
}

// The class of a type whose members come with the object kinds that fill
// them: it stands on its base and has no fields yet, so its format stays
// empty.
template <class Base>
class NetworkMessageStandIn final : public Base {
 public:
  explicit NetworkMessageStandIn(int32_t type) : type_(type) {}
  const char* GetClassName() const override { return NetworkMessageClassName(type_); }
  int32_t GetNMType() const override { return AnswersNoType(type_) ? -1 : type_; }
  int32_t FormatType() const override { return type_; }
  void* Field(int32_t) override { return nullptr; }

 private:
  int32_t type_;
};

const NetworkMessageClassEntry* FindClassEntry(int32_t type) {
  for (const NetworkMessageClassEntry& entry : kNetworkMessageClassTable) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

template <int32_t Type>
NetworkMessage* MakeStandIn() {
  const NetworkMessageClassEntry* const entry = FindClassEntry(Type);
  switch (entry != nullptr ? entry->base : NetworkMessageBase::Plain) {
    case NetworkMessageBase::ObjectUpdate:
      return new NetworkMessageStandIn<NetworkMessageObjectUpdate>(Type);
    case NetworkMessageBase::WholeObject:
      return new NetworkMessageStandIn<NetworkMessageWholeObject>(Type);
    case NetworkMessageBase::Plain:
      break;
  }
  return new NetworkMessageStandIn<NetworkMessagePlainStandInBase>(Type);
}

template <int32_t... Types>
constexpr auto StandInTable(std::integer_sequence<int32_t, Types...>) {
  return std::array<NetworkMessageCreator, sizeof...(Types)>{&MakeStandIn<Types>...};
}

}  // namespace

std::span<const NetworkMessageClassEntry> NetworkMessageClassTable() {
  return kNetworkMessageClassTable;
}

const NetworkMessageCatalogueEntry& NetworkMessageCatalogue(int32_t type) {
  return type >= 0 && type < kNetworkMessageTypeCount ? kNetworkMessageCatalogue[type]
                                                      : kReservedEntry;
}

const char* NetworkMessageClassName(int32_t type) {
  static const auto* const names = [] {
    auto* const made = new std::string[kNetworkMessageTypeCount];
    for (int32_t t = 0; t < kNetworkMessageTypeCount; ++t)
      made[t] = std::string("NetworkMessage") + kNetworkMessageCatalogue[t].name;
    return made;
  }();
  return type >= 0 && type < kNetworkMessageTypeCount ? names[type].c_str() : "NetworkMessage";
}

bool NetworkMessageAnswersNoType(int32_t type) {
  return AnswersNoType(type);
}

const char* GetNetworkMessageTypeName(int32_t type) {
  return NetworkMessageCatalogue(type).name;
}

void RegisterNetworkFormats() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  static constexpr auto kStandIns =
      StandInTable(std::make_integer_sequence<int32_t, kNetworkMessageTypeCount>());
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    const NetworkMessageCatalogueEntry& entry = kNetworkMessageCatalogue[type];
    NetworkMessageFormat& format = *NetworkFormatObject(type);
    switch (type) {
      case NetworkMessageMsgFormatItem::kType:
        NetworkMessageMsgFormatItem::ScanOffsets(
            NetworkMessageMsgFormatItem::CreateFormat(entry.updateClass, format));
        RegisterNetworkMessageCreator(
            type, []() -> NetworkMessage* { return new NetworkMessageMsgFormatItem; });
        break;
      case NetworkMessageMsgFormat::kType:
        NetworkMessageMsgFormat::ScanOffsets(
            NetworkMessageMsgFormat::CreateFormat(entry.updateClass, format));
        RegisterNetworkMessageCreator(
            type, []() -> NetworkMessage* { return new NetworkMessageMsgFormat; });
        break;
      default:
        if (const NetworkMessageTypeBinding* const own = FindSystemMessageType(type)) {
          own->scanOffsets(own->createFormat(entry.updateClass, format));
          RegisterNetworkMessageCreator(type, own->create);
        } else if (entry.kind != NetworkMessageKind::Reserved) {
          RegisterNetworkMessageCreator(type, kStandIns[type]);
        }
        break;
    }
  }
}

void CreateFormatObjectId(NetworkMessageFormatBase& format) {
  const int creator = format.AddItem("objectCreator", NetworkDataType::Integer,
                                     NetworkCompression::VarUInt, "", 0, 0.0f);
  format.Item(creator).value.Allocate();
  const int id =
      format.AddItem("objectId", NetworkDataType::Int64, NetworkCompression::VarUInt, "", 0, 0.0f);
  format.Item(id).value.Allocate();
}

void ScanObjectIdOffsets(NetworkMessageFormatBase& format, int32_t creatorField, int32_t idField) {
  format.SetItemOffset("objectCreator", creatorField);
  format.SetItemOffset("objectId", idField);
}
