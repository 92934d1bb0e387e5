/*
 * Fills the format of each message type, registers the function that creates its record, and
 * answers lookups by type number. A type takes its format and class from its own code where it has
 * some, and otherwise from the class table through NetworkMessageTableClass. MembersOf joins the
 * two halves of a table type: the format builder and the record's constructor walk the same list,
 * so an item's offset names the field that holds its value. The member lists and class names are
 * made on first use and never freed, so pointers into them stay valid until the program ends.
 */
#include "network/formats/network_message_catalogue.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/math/quaternion.h"
#include "network/formats/network_format_description.h"
#include "network/formats/network_message_catalogue.inc"
#include "network/formats/network_message_classes.inc"
#include "network/formats/network_message_error.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/system/system_message_types.h"

namespace {

// NetworkMessage itself, for the table classes: its pure operations are the
// table class's own.
class NetworkMessagePlainStandInBase : public NetworkMessage {};

// Handed out by reference for type numbers out of range, so callers of NetworkMessageCatalogue
// need no null check.
constexpr NetworkMessageCatalogueEntry kReservedEntry = {"", NetworkMessageKind::Reserved, -1};

// The classes of update messages that answer -1 when asked for their type.
constexpr bool AnswersNoType(int32_t type) {
  // Both ends of a pair belong to it: 46 falls in {45, 46}, while 47 falls in no pair and answers
  // false. The table classes also use this list to tell updates from other messages, so a change
  // here alters their error values as well as their type answer.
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

const NetworkMessageClassEntry* FindClassEntry(int32_t type) {
  for (const NetworkMessageClassEntry& entry : kNetworkMessageClassTable) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

// Parents are linked by name, so the text is compared and not the pointer. A parent without a
// table entry gives null, which ends the walks up the chain; className must not be null.
const NetworkMessageClassEntry* FindClassEntryByName(const char* className) {
  for (const NetworkMessageClassEntry& entry : kNetworkMessageClassTable) {
    if (std::strcmp(entry.className, className) == 0) return &entry;
  }
  return nullptr;
}

// Whether the class and every class it derives from describe their
// members. A parent whose members are not described leaves the class
// undescribed too: a format with a gap would misread every item after it.
bool IsDescribed(const NetworkMessageClassEntry& entry) {
  // A parent outside the table ends the walk without counting as undescribed. The parent names
  // must not form a circle, or this walk and the one in MembersOf would not end.
  for (const NetworkMessageClassEntry* at = &entry; at != nullptr;
       at = FindClassEntryByName(at->parent)) {
    if (!at->described) return false;
  }
  return true;
}

// The whole member list of every table class, parents' members first; made
// once, then only read.
using MemberList = std::vector<const NetworkMessageMember*>;

// Returns an empty list for a type out of range, outside the table or not fully described. The
// lists hold pointers to the table's own member entries, not copies.
const MemberList& MembersOf(int32_t type) {
  static const auto* const lists = [] {
    auto* const made = new MemberList[kNetworkMessageTypeCount];
    for (const NetworkMessageClassEntry& entry : kNetworkMessageClassTable) {
      if (!entry.described) continue;
      if (!IsDescribed(entry)) continue;
      std::vector<const NetworkMessageClassEntry*> chain;
      for (const NetworkMessageClassEntry* at = &entry; at != nullptr;
           at = FindClassEntryByName(at->parent)) {
        chain.push_back(at);
      }
      // The chain was gathered from the class up to its topmost parent, so it is walked backwards.
      // With 3 members in the parent and 2 in the class, the class's own members get the indices 3
      // and 4.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const NetworkMessageMember& member : (*it)->members)
          made[entry.type].push_back(&member);
      }
    }
    return made;
  }();
  static const MemberList kNone;
  return type >= 0 && type < kNetworkMessageTypeCount ? lists[type] : kNone;
}

// Must agree with kHasObjectId of the table class: the format reserves fields 0 and 1 exactly
// where the record answers them with its object id. If the two differed, every member would be
// bound two fields off.
bool IsObjectBase(NetworkMessageBase base) {
  return base == NetworkMessageBase::ObjectUpdate || base == NetworkMessageBase::WholeObject;
}

// One member's storage: a plain value, or the nested messages of the
// nested-message types.
struct MemberValue {
  NetworkDataType type = NetworkDataType::Bool;
  NetworkFormatValue value;
  NetworkMessageRef nested;
  AutoArray<NetworkMessageRef> nestedArray;

  // The returned pointer has no type of its own: the caller must treat it according to the
  // member's type, as a message reference, an array of references or the value's storage.
  void* Field() {
    // Tested before the general message test, so that an array member yields nestedArray and not
    // the single reference.
    if (type == NetworkDataType::MessageArray) return &nestedArray;
    if (IsNetworkMessageType(type)) return &nested;
    return value.Storage();
  }
};

// The class of a type whose members come from the class table: it stands on
// its base and holds one value per member, in member order, behind the
// object id fields where the base has them.
template <class Base>
class NetworkMessageTableClass final : public Base {
 public:
  static constexpr bool kHasObjectId = std::is_base_of_v<NetworkMessageNetworkObject, Base>;

  // The array is sized once and never grows, so pointers from Field stay valid as long as the
  // record lives. The defaults of the member table are not applied here; they go into the format's
  // items.
  explicit NetworkMessageTableClass(int32_t type) : type_(type) {
    const MemberList& members = MembersOf(type);
    count_ = static_cast<int32_t>(members.size());
    // A type without described members keeps values_ null; Field then never reaches it, because no
    // index is below a count of 0.
    if (count_ == 0) return;
    values_ = std::make_unique<MemberValue[]>(static_cast<size_t>(count_));
    for (int32_t i = 0; i < count_; ++i) {
      values_[i].type = members[i]->type;
      if (IsNetworkMessageType(members[i]->type)) continue;
      values_[i].value.Set(members[i]->type, members[i]->compression, false);
      values_[i].value.Allocate();
    }
  }
  const char* GetClassName() const override { return NetworkMessageClassName(type_); }
  int32_t GetNMType() const override { return AnswersNoType(type_) ? -1 : type_; }
  // Gives the real number even where GetNMType answers -1, so the format of an update can still be
  // found.
  int32_t FormatType() const override { return type_; }
  void* Field(int32_t index) override {
    // With an object id, index 5 becomes member 3. A negative index only gets smaller and ends in
    // null like one past the last member.
    if constexpr (kHasObjectId) {
      if (index == 0) return &this->objectCreator;
      if (index == 1) return &this->objectId;
      index -= 2;
    }
    return index >= 0 && index < count_ ? values_[index].Field() : nullptr;
  }

  float CalculateError(const NetworkMessage& previous) const override {
    const NetworkMessageFormat* const format = Format();
    // FormatType is compared because GetNMType answers -1 for all update classes and could not
    // tell two of them apart. Values of different types must not be weighed with one format, so a
    // mismatch gives 0.
    if (format == nullptr || previous.FormatType() != type_ || !IsUpdate()) return 0.0f;
    return NetworkWeighedDifference(*this, previous, *format);
  }
  float CalculateErrorOverTime(const NetworkMessage& previous, float seconds) const override {
    const NetworkMessageFormat* const format = Format();
    if (format == nullptr || previous.FormatType() != type_ || !IsUpdate()) return 0.0f;
    return NetworkWeighedDrift(*this, previous, *format, seconds);
  }
  // Damage updates weigh their content; other updates are always worth
  // sending to a receiver that has nothing; other classes answer 0.
  float CalculateInitialError() const override {
    if (!IsUpdate()) return 0.0f;
    // Update class 1 is the damage update; the rest return the largest float before a format is
    // even looked up.
    if (NetworkMessageCatalogue(type_).updateClass != 1) return kNetworkAlwaysSendError;
    const NetworkMessageFormat* const format = Format();
    return format != nullptr ? NetworkDamageContentError(*this, *format) : 0.0f;
  }

 private:
  bool IsUpdate() const { return AnswersNoType(type_); }
  const NetworkMessageFormat* Format() const { return GetNetworkMessageFormat(type_); }

  int32_t type_;
  int32_t count_ = 0;
  std::unique_ptr<MemberValue[]> values_;
};

// Writes into the value of a format item, which must have been allocated before; without storage
// the default is dropped.
void SetMemberDefault(const NetworkMessageMember& member, NetworkFormatValue& value) {
  void* const storage = value.Storage();
  if (storage == nullptr) return;
  switch (member.type) {
    case NetworkDataType::Bool:
      *static_cast<bool*>(storage) = member.number != 0.0f;
      break;
    case NetworkDataType::Integer:
      *static_cast<int32_t*>(storage) = static_cast<int32_t>(member.number);
      break;
    case NetworkDataType::Float:
      *static_cast<float*>(storage) = member.number;
      break;
    case NetworkDataType::String:
      *static_cast<RString*>(storage) = member.text;
      break;
    // All components start as `number`, and the text then replaces as many as it supplies: number
    // 5 with the text "1 2" gives (1, 2, 5).
    case NetworkDataType::Vector: {
      Vector3 vector(member.number, member.number, member.number);
      if (member.text[0] != '\0')
        std::sscanf(member.text, "%f %f %f", &vector.x, &vector.y, &vector.z);
      *static_cast<Vector3*>(storage) = vector;
      break;
    }
    // In a format item the storage of a nested type is an integer naming the nested message's
    // type, whereas a record's field of that type holds message references.
    case NetworkDataType::Message:
    case NetworkDataType::OptionalMessage:
    case NetworkDataType::MessageArray:
      *static_cast<int32_t*>(storage) = static_cast<int32_t>(member.number);  // the nested type
      break;
    case NetworkDataType::Quaternion:
      // Only w is written; the other components stay as the allocation left them.
      static_cast<Quaternion*>(storage)->w = member.number;
      break;
    case NetworkDataType::Matrix: {
      // Scaling the identity leaves the off-diagonal elements at 0, so the number 2 gives a matrix
      // with 2 on its diagonal.
      Matrix3 matrix = kIdentityMatrix3;
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) matrix(row, column) *= member.number;
      }
      *static_cast<Matrix3*>(storage) = matrix;
      break;
    }
    default:
      break;  // arrays, ids and records start empty
  }
}

// Builds a table class's format: the object id items where the base has
// them, then one item per member with its default; nothing while the class
// is not described.
void BuildTableFormat(const NetworkMessageClassEntry& entry, NetworkMessageFormat& format) {
  // Returns before the id items are added, so an undescribed class keeps a format with no items at
  // all.
  if (!IsDescribed(entry)) return;
  if (IsObjectBase(entry.base)) CreateFormatObjectId(format);
  // Counts record fields, not members: in an object message the third member is bound to field 4,
  // which Field maps back to member 2.
  int32_t field = IsObjectBase(entry.base) ? 2 : 0;
  // Binding goes by item name, so the two id items must have been added first.
  if (IsObjectBase(entry.base)) ScanObjectIdOffsets(format, 0, 1);
  for (const NetworkMessageMember* const member : MembersOf(entry.type)) {
    const int index = format.AddItem(member->name, member->type, member->compression, "",
                                     member->errorKind, member->errorCoefficient);
    NetworkFormatValue& value = format.Item(index).value;
    value.Allocate();
    SetMemberDefault(*member, value);
    format.Item(index).offset = field++;
  }
}

// A registered creator takes no arguments, so the type number has to be part of the function
// itself; hence one instance per type. A type without a table entry gets a plain record with no
// fields.
template <int32_t Type>
NetworkMessage* MakeStandIn() {
  const NetworkMessageClassEntry* const entry = FindClassEntry(Type);
  switch (entry != nullptr ? entry->base : NetworkMessageBase::Plain) {
    case NetworkMessageBase::ObjectUpdate:
      return new NetworkMessageTableClass<NetworkMessageObjectUpdate>(Type);
    case NetworkMessageBase::WholeObject:
      return new NetworkMessageTableClass<NetworkMessageWholeObject>(Type);
    case NetworkMessageBase::Plain:
      break;
  }
  return new NetworkMessageTableClass<NetworkMessagePlainStandInBase>(Type);
}

template <int32_t... Types>
constexpr auto StandInTable(std::integer_sequence<int32_t, Types...>) {
  // The sequence counts up from 0, so the position in the array is the type number.
  return std::array<NetworkMessageCreator, sizeof...(Types)>{&MakeStandIn<Types>...};
}

}  // namespace

std::span<const NetworkMessageMember* const> NetworkMessageClassMembers(int32_t type) {
  return MembersOf(type);
}

std::span<const NetworkMessageClassEntry> NetworkMessageClassTable() {
  return kNetworkMessageClassTable;
}

const NetworkMessageCatalogueEntry& NetworkMessageCatalogue(int32_t type) {
  // The range test must come first, since the number directly indexes the catalogue array.
  return type >= 0 && type < kNetworkMessageTypeCount ? kNetworkMessageCatalogue[type]
                                                      : kReservedEntry;
}

const char* NetworkMessageClassName(int32_t type) {
  // The full names are joined once and kept, so the pointer returned by c_str stays valid and
  // callers need not copy it.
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

// Relies on the members of `baseType` being the first ones of `type`, as they are when one class
// derives from the other. With 10 members against 4, the members 4 to 9 are added; if the base has
// no described members, all are added. Item offsets are not set here, so binding the new items to
// fields is left to the caller.
void AddCatalogueMembersBeyond(NetworkMessageFormat& format, int32_t type, int32_t baseType) {
  const auto all = NetworkMessageClassMembers(type);
  const size_t skip = NetworkMessageClassMembers(baseType).size();
  for (size_t i = skip; i < all.size(); ++i) {
    const NetworkMessageMember& member = *all[i];
    const int index =
        format.AddItem(member.name, member.type, member.compression, "", member.errorKind, member.errorCoefficient);
    NetworkFormatValue& value = format.Item(index).value;
    value.Allocate();
    void* const storage = value.Storage();
    // The item has already been added at this point; only its default is left out.
    if (storage == nullptr) continue;
    switch (member.type) {
      case NetworkDataType::Bool: *static_cast<bool*>(storage) = member.number != 0.0f; break;
      // A nested item's default is its nested type: without it the nested
      // messages would be written with the format of type 0.
      case NetworkDataType::Integer:
      case NetworkDataType::Message:
      case NetworkDataType::MessageArray:
      case NetworkDataType::OptionalMessage:
        *static_cast<int32_t*>(storage) = static_cast<int32_t>(member.number);
        break;
      case NetworkDataType::Float: *static_cast<float*>(storage) = member.number; break;
      default: break;
    }
  }
}

const char* GetNetworkMessageTypeName(int32_t type) {
  return NetworkMessageCatalogue(type).name;
}

void RegisterNetworkFormats() {
  static bool registered = false;
  if (registered) return;
  // Set before the work starts, so a call made during registration returns at once. The flag is a
  // plain bool without a lock, so calls from several threads must be ordered by the callers.
  registered = true;
  static constexpr auto kStandIns =
      StandInTable(std::make_integer_sequence<int32_t, kNetworkMessageTypeCount>());
  for (int32_t type = 0; type < kNetworkMessageTypeCount; ++type) {
    const NetworkMessageCatalogueEntry& entry = kNetworkMessageCatalogue[type];
    NetworkMessageFormat& format = *NetworkFormatObject(type);
    switch (type) {
      case NetworkMessageMsgFormatItem::kType:
        // CreateFormat is the argument of ScanOffsets and therefore runs first; the items must
        // exist before they can be bound to fields.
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
        // A type's own system class is asked for before the table, so it wins if both know the
        // type.
        if (const NetworkMessageTypeBinding* const own = FindSystemMessageType(type)) {
          own->scanOffsets(own->createFormat(entry.updateClass, format));
          RegisterNetworkMessageCreator(type, own->create);
        } else if (entry.kind != NetworkMessageKind::Reserved) {
          if (const NetworkMessageClassEntry* const table = FindClassEntry(type))
            BuildTableFormat(*table, format);
          RegisterNetworkMessageCreator(type, kStandIns[type]);
        }
        break;
    }
  }
}

// The item types match the record's fields, 32 bits for objectCreator and 64 for objectId. The
// order matters too: called on an empty format, this makes them items 0 and 1.
void CreateFormatObjectId(NetworkMessageFormatBase& format) {
  const int creator = format.AddItem("objectCreator", NetworkDataType::Integer,
                                     NetworkCompression::VarUInt, "", 0, 0.0f);
  format.Item(creator).value.Allocate();
  const int id =
      format.AddItem("objectId", NetworkDataType::Int64, NetworkCompression::VarUInt, "", 0, 0.0f);
  format.Item(id).value.Allocate();
}

void ScanObjectIdOffsets(NetworkMessageFormatBase& format, int32_t creatorField, int32_t idField) {
  // Items are found by name, so this works wherever they stand in the format. Table classes pass 0
  // and 1, the indices their Field method answers with the object id.
  format.SetItemOffset("objectCreator", creatorField);
  format.SetItemOffset("objectId", idField);
}
