/*
 * Moves the fields of typed message bodies into and out of network records, matching each field to
 * a record item by name. TransferMsg checks the record's type, then the body's VisitFields walks
 * its fields through a BodyTransfer, which copies in the context's direction and does nothing more
 * after the first failure. Item positions are remembered in a cache shared by all bodies of one
 * class. The table network_bodies.inc is expanded twice, first into the visits and then into the
 * list behind CreateNetworkBody. SendNetworkBody and ReceiveNetworkBody wrap the transfer for
 * callers.
 */
#include "network/messages/network_bodies.h"

#include <array>
#include <atomic>
#include <cstring>

#include "core/diagnostics.h"
#include "network/formats/network_message_drops.h"
#include "network/formats/network_message_registry.h"
#include "core/strings/text_match.h"

// Where each visited field's item sits in its type's format, by the
// field's place in the visit. Found by name on first use and checked by
// name on every use, so a format filled anew is found again.
class NetworkBodyItemCache {
 public:
  // A field visited at place 64 or later gets -1 from Find, which fails the whole transfer, so a
  // body with more fields needs a higher limit.
  static constexpr int kMaxFields = 64;

  NetworkBodyItemCache() {
    // -1 marks a place not looked up yet; 0 would already be a real item index.
    for (auto& index : indices_) index.store(-1, std::memory_order_relaxed);
  }

  int Find(int ordinal, const char* name, const NetworkMessageFormat& format) {
    if (ordinal < 0 || ordinal >= kMaxFields) return -1;
    // Relaxed order is enough because the index is only a hint that guards no other data: threads
    // that race here store an index they found themselves, and a stale one is caught by the check
    // below or leads to a new search.
    const int cached = indices_[ordinal].load(std::memory_order_relaxed);
    // The bound comes before the name, since a format filled anew may have fewer items than when
    // the index was stored.
    if (cached >= 0 && cached < format.NItems() && format.Item(cached).name == name) return cached;
    for (int i = 0; i < format.NItems(); ++i) {
      if (EqualsIgnoringAsciiCase(format.Item(i).name.CStr(), name)) {
        indices_[ordinal].store(i, std::memory_order_relaxed);
        return i;
      }
    }
    return -1;
  }

 private:
  std::array<std::atomic<int>, kMaxFields> indices_;
};

namespace {

// Moves each visited field between the body and the context's record.
class BodyTransfer final : public NetworkBodyFieldVisitor {
 public:
  // The direction is read once here and holds for the whole visit. One BodyTransfer serves one
  // visit, because its field counter and result are not reset.
  BodyTransfer(NetworkMessageContext& context, const NetworkMessageFormat& format,
               NetworkBodyItemCache& cache, const char* bodyName)
      : context_(context),
        format_(format),
        cache_(cache),
        bodyName_(bodyName),
        sending_(context.IsSending()) {}

  int32_t Result() const { return result_; }

  // The plain types differ only in the item type they demand: Int and Time both move an int32_t,
  // yet an Integer item does not satisfy Time.
  void Int(const char* name, int32_t& value) override {
    Plain(name, NetworkDataType::Integer, value);
  }
  void Int64(const char* name, int64_t& value) override {
    Plain(name, NetworkDataType::Int64, value);
  }
  void Float(const char* name, float& value) override {
    Plain(name, NetworkDataType::Float, value);
  }
  void Bool(const char* name, bool& value) override { Plain(name, NetworkDataType::Bool, value); }
  void Vec(const char* name, Vector3& value) override {
    Plain(name, NetworkDataType::Vector, value);
  }
  void Time(const char* name, int32_t& value) override {
    Plain(name, NetworkDataType::Time, value);
  }
  // The item is a full 32-bit Integer although the field is one byte. Receiving keeps the low 8
  // bits, so 258 arrives as 2 and -1 as 255; nothing is refused for its range.
  void ByteEnum(const char* name, uint8_t& value) override {
    int32_t* const item = Item<int32_t>(name, NetworkDataType::Integer);
    if (item == nullptr) return;
    if (sending_) {
      *item = value;
    } else {
      value = static_cast<uint8_t>(*item & 0xFF);
    }
  }
  // A received text over the limit fails the transfer inside Within and leaves the body's field as
  // it was. Sent texts are not measured.
  void Str(const char* name, RString& value) override {
    RString* const item = Item<RString>(name, NetworkDataType::String);
    if (item == nullptr) return;
    if (sending_) {
      *item = value;
    } else if (Within(*item)) {
      value = *item;
    }
  }
  void Loc(const char* name, NetworkLocalizedString& value) override {
    auto* const item = Item<NetworkLocalizedString>(name, NetworkDataType::LocalizedString);
    if (item == nullptr) return;
    if (sending_) {
      *item = value;
    } else if (Within(item->text)) {
      value = *item;
    }
  }
  void Bytes(const char* name, NetworkRawData& value) override {
    Array(Item<NetworkRawData>(name, NetworkDataType::RawData), value, kNetworkBufferLimit);
  }
  void Ints(const char* name, NetworkIntArray& value) override {
    Array(Item<NetworkIntArray>(name, NetworkDataType::IntArray), value, kNetworkBodyArrayLimit);
  }
  void Floats(const char* name, NetworkFloatArray& value) override {
    Array(Item<NetworkFloatArray>(name, NetworkDataType::FloatArray), value,
          kNetworkBodyArrayLimit);
  }
  // Either item type is accepted because both are accessed as the same NetworkStringArray.
  void Strs(const char* name, NetworkStringArray& value) override {
    auto* const item = ItemOf<NetworkStringArray>(
        name, {NetworkDataType::StringArray, NetworkDataType::StringList});
    if (item == nullptr) return;
    if (!sending_) {
      // The texts are only measured here. If one is too long the loop stops, and Array then sees
      // the failed result and copies nothing, so the field never holds part of a list.
      for (int i = 0; i < item->Size() && result_ < 2; ++i) Within((*item)[i]);
    }
    Array(item, value, kNetworkBodyArrayLimit);
  }
  void Locs(const char* name, NetworkLocalizedStringArray& value) override {
    auto* const item =
        Item<NetworkLocalizedStringArray>(name, NetworkDataType::LocalizedStringArray);
    if (item == nullptr) return;
    if (!sending_) {
      for (int i = 0; i < item->Size() && result_ < 2; ++i) Within((*item)[i].text);
    }
    Array(item, value, kNetworkBodyArrayLimit);
  }
  void Ammo(const char* name, NetworkTransferAmmoInfoArray& value) override {
    Array(Item<NetworkTransferAmmoInfoArray>(name, NetworkDataType::TransferAmmoInfoArray), value,
          kNetworkBodyArrayLimit);
  }
  // The received sentence is copied whole, and only after its word count, each word and the extra
  // text have passed their limits.
  void Sentence(const char* name, NetworkSentence& value) override {
    auto* const item = Item<NetworkSentence>(name, NetworkDataType::Sentence);
    if (item == nullptr) return;
    if (sending_) {
      *item = value;
      return;
    }
    if (item->words.Size() > kNetworkBodyArrayLimit) return Fail();
    for (int i = 0; i < item->words.Size() && result_ < 2; ++i) Within(item->words[i].word);
    if (result_ < 2 && Within(item->extra)) value = *item;
  }
  // The link itself is resolved by TransferRef; this step only finds the Ref item and records the
  // outcome, so a result below 2 lets the visit go on.
  void Reference(const char* name, NetworkTrackerRef& link, NetworkObjectKind kind) override {
    NetworkRef* const item = Item<NetworkRef>(name, NetworkDataType::Ref);
    if (item != nullptr) Step(TransferRef(context_, *item, link, kind));
  }
  void HeldReference(const char* name, NetworkHeldLink& link, NetworkObjectKind kind) override {
    NetworkRef* const item = Item<NetworkRef>(name, NetworkDataType::Ref);
    if (item != nullptr) Step(TransferRef(context_, *item, link, kind));
  }
  void References(const char* name, AutoArray<Ref<NetworkObject>>& objects) override {
    auto* const item = Item<NetworkRefArray>(name, NetworkDataType::RefArray);
    if (item != nullptr) Step(TransferRefArray(context_, *item, objects, true));
  }
  // The lookup is spelled out instead of using Item because the format item is needed again below:
  // its stored value names the record type to create when nothing is held.
  void NestedRecord(const char* name, NetworkNestedRecord& nested) override {
    const int index = Find(name);
    if (index < 0) return;
    const NetworkMessageFormatItem& format = format_.Item(index);
    const NetworkDataType type = format.value.DataType();
    if (type != NetworkDataType::Message && type != NetworkDataType::OptionalMessage)
      return Mismatch(name);
    auto* const item = static_cast<NetworkMessageRef*>(Field(format, name));
    if (item == nullptr) return;
    if (!sending_) {
      // An optional record that did not arrive leaves the held one in place, so a reused body
      // keeps its earlier record.
      if (*item != nullptr) nested.record = *item;
      return;
    }
    // A held record is cloned, so the outgoing message has its own copy. With none held, a record
    // of the format's nested type is made, and if the format names no type or creation fails, the
    // send fails.
    const auto* const nestedType = static_cast<const int32_t*>(format.value.Storage());
    *item = nested.record != nullptr ? nested.record->Clone()
            : nestedType != nullptr  ? CreateNetworkMessage(*nestedType)
                                     : NetworkMessageRef();
    if (*item == nullptr) Fail();
  }
  void NestedArray(const char* name, NetworkBodyArray& bodies) override {
    auto* const item = Item<AutoArray<NetworkMessageRef>>(name, NetworkDataType::MessageArray);
    if (item == nullptr) return;
    // The count is checked before the nested transfer starts, so an oversized array is refused
    // before any body is filled from it.
    if (!sending_ && item->Size() > kNetworkBodyArrayLimit) return Fail();
    Step(TransferNestedMessageArray(context_, *item, bodies));
  }
  // Picks the one buffer that travels. Version 2 at level 2 is the only case that depends on
  // direction: the sender's c arrives in the receiver's b. Version 1 uses a at whatever level, and
  // version 3, for example, moves nothing.
  void Signature(const char* name, int32_t version, int32_t level, NetworkRawData& a,
                 NetworkRawData& b, NetworkRawData& c) override {
    NetworkRawData* buffer = nullptr;
    if (version == 1) {
      buffer = &a;
    } else if (version == 2 && (level == 0 || level == 1)) {
      buffer = &b;
    } else if (version == 2 && level == 2) {
      buffer = sending_ ? &c : &b;
    }
    // Bytes would have counted this field through Find, so the skipped case counts it by hand.
    // Otherwise later fields would use their neighbour's cache slot, and bodies of different
    // versions would keep overwriting each other's indices.
    if (buffer == nullptr) {
      ++ordinal_;  // the item keeps its place in the visit
      return;
    }
    Bytes(name, *buffer);
  }

 private:
  // Raises the result to the bad-record code but never lowers a higher one already reported by a
  // step.
  void Fail() {
    if (result_ < kNetworkTransferBadRecord) result_ = kNetworkTransferBadRecord;
  }
  // Results 0 and 1 are dropped, so the visit ends with either the starting result or the failure
  // that stopped it.
  void Step(int32_t result) {
    if (result >= 2) result_ = result;
  }
  // Logged at most once per transfer, since after a failure Find answers -1 without coming here.
  void Mismatch(const char* name) {
    ErrF("Message body %s: item %s is missing or of another type", bodyName_, name);
    Fail();
  }

  // The item's index in the format; -1 (and the transfer stopped) when the
  // transfer has already failed or the format lacks the item.
  int Find(const char* name) {
    // The place is counted even after a failure, before the early return, so the numbering depends
    // only on the order of the visits.
    const int ordinal = ordinal_++;
    if (result_ >= 2) return -1;
    const int index = cache_.Find(ordinal, name, format_);
    if (index < 0) Mismatch(name);
    return index;
  }
  void* Field(const NetworkMessageFormatItem& item, const char* name) {
    // A negative offset means the item has no storage in the record, and is treated like a missing
    // item.
    void* const field = item.offset >= 0 ? context_.Record()->Field(item.offset) : nullptr;
    if (field == nullptr) Mismatch(name);
    return field;
  }
  // The cast from void* is unchecked, so T must be the C++ type stored for every data type listed
  // by the caller.
  template <class T>
  T* ItemOf(const char* name, std::initializer_list<NetworkDataType> types) {
    const int index = Find(name);
    if (index < 0) return nullptr;
    const NetworkMessageFormatItem& item = format_.Item(index);
    for (const NetworkDataType type : types) {
      if (item.value.DataType() == type) return static_cast<T*>(Field(item, name));
    }
    Mismatch(name);
    return nullptr;
  }
  template <class T>
  T* Item(const char* name, NetworkDataType type) {
    return ItemOf<T>(name, {type});
  }
  template <class T>
  void Plain(const char* name, NetworkDataType type, T& value) {
    T* const item = Item<T>(name, type);
    if (item == nullptr) return;
    if (sending_) {
      *item = value;
    } else {
      value = *item;
    }
  }
  // The limit binds only received arrays, and an array of exactly the limit passes. A null item
  // has already failed the transfer in the lookup, so callers may pass it straight in.
  template <class T>
  void Array(AutoArray<T>* item, AutoArray<T>& value, int limit) {
    if (item == nullptr || result_ >= 2) return;
    if (sending_) {
      *item = value;
    } else if (item->Size() > limit) {
      Fail();
    } else {
      value = *item;
    }
  }
  bool Within(const RString& text) {
    if (text.GetLength() <= static_cast<size_t>(kNetworkBodyStringLimit)) return true;
    Fail();
    return false;
  }

  NetworkMessageContext& context_;
  const NetworkMessageFormat& format_;
  NetworkBodyItemCache& cache_;
  const char* bodyName_;
  const bool sending_;
  int ordinal_ = 0;
  int32_t result_ = kNetworkTransferOk;
};

}  // namespace

// On a failed receive, the fields visited before the failure have already been overwritten, so the
// body is then a mix of old and new values.
int32_t NetworkBody::TransferMsg(NetworkMessageContext& context) {
  const int32_t type = GetNMType(context.MessageClass());
  NetworkMessage* const record = context.Record();
  // The type must match before any field is touched, because the offsets used later come from this
  // type's format and are applied to this record.
  if (record == nullptr || record->FormatType() != type) return kNetworkTransferBadRecord;
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (format == nullptr) return kNetworkTransferBadRecord;
  BodyTransfer transfer(context, *format, ItemCache(), BodyName());
  VisitFields(transfer);
  return transfer.Result();
}

// Opens the body of VisitFields and leaves it open: the table's item rows become its statements
// and NETWORK_BODY_END supplies the closing brace. The function-local static gives each class one
// cache, made on first use.
#define NETWORK_BODY(Name, Type)                           \
  NetworkBodyItemCache& Name##Message::ItemCache() const { \
    static NetworkBodyItemCache cache;                     \
    return cache;                                          \
  }                                                        \
  void Name##Message::VisitFields(NetworkBodyFieldVisitor& visitor) {
// #name turns the field's own name into the item name, so renaming a field in the table also
// changes the item looked up. The order of the rows is the order of the visit.
#define NETWORK_BODY_INT(name) visitor.Int(#name, name);
#define NETWORK_BODY_INT64(name) visitor.Int64(#name, name);
#define NETWORK_BODY_FLOAT(name) visitor.Float(#name, name);
#define NETWORK_BODY_BOOL(name) visitor.Bool(#name, name);
#define NETWORK_BODY_VEC(name) visitor.Vec(#name, name);
#define NETWORK_BODY_TIME(name) visitor.Time(#name, name);
#define NETWORK_BODY_BYTE_ENUM(name) visitor.ByteEnum(#name, name);
#define NETWORK_BODY_STR(name) visitor.Str(#name, name);
#define NETWORK_BODY_LOC(name) visitor.Loc(#name, name);
#define NETWORK_BODY_BYTES(name) visitor.Bytes(#name, name);
#define NETWORK_BODY_INTS(name) visitor.Ints(#name, name);
#define NETWORK_BODY_FLOATS(name) visitor.Floats(#name, name);
#define NETWORK_BODY_STRS(name) visitor.Strs(#name, name);
#define NETWORK_BODY_LOCS(name) visitor.Locs(#name, name);
#define NETWORK_BODY_AMMO(name) visitor.Ammo(#name, name);
#define NETWORK_BODY_SENTENCE(name) visitor.Sentence(#name, name);
#define NETWORK_BODY_REF(name, Kind) visitor.Reference(#name, name, NetworkObjectKind::Kind);
#define NETWORK_BODY_HELD_REF(name, Kind) \
  visitor.HeldReference(#name, name, NetworkObjectKind::Kind);
#define NETWORK_BODY_REFS(name) visitor.References(#name, name);
#define NETWORK_BODY_NESTED_RECORD(name) visitor.NestedRecord(#name, name);
// Body is not needed here, as the visitor sees the list through its NetworkBodyArray base; the
// class definition uses it to choose the element type.
#define NETWORK_BODY_NESTED_ARRAY(name, Body) visitor.NestedArray(#name, name);
// version and level are read from the body when this line runs. On receive, their rows must
// therefore come before the signature's, or the buffer is chosen from values that have not arrived
// yet.
#define NETWORK_BODY_SIGNATURE(name) \
  visitor.Signature(#name, version, level, name##A, name##B, name##C);
#define NETWORK_BODY_END() }

#include "network/messages/network_bodies.inc"
#include "network/messages/network_bodies_end.inc"

NetworkBodyItemCache& AcceptedKeyMessage::ItemCache() const {
  static NetworkBodyItemCache cache;
  return cache;
}

// The item names are written out because the members end in an underscore. Receiving writes
// through the references, straight into the caller's variables.
void AcceptedKeyMessage::VisitFields(NetworkBodyFieldVisitor& visitor) {
  visitor.Str("name", name_);
  visitor.Bytes("content", content_);
}

NetworkBodyItemCache& AdditionalSignedFilesMessage::ItemCache() const {
  static NetworkBodyItemCache cache;
  return cache;
}

void AdditionalSignedFilesMessage::VisitFields(NetworkBodyFieldVisitor& visitor) {
  visitor.Strs("list", list_);
}

namespace {

// Each body is made straight into the table's pointer type: std::make_unique
// would instantiate its own templates, with their sanitizer checks, for
// every body class, which was nearly half of this file's compile time.
#define NETWORK_BODY(Name, Type)                                 \
  {Type, #Name "Message", []() -> std::unique_ptr<NetworkBody> { \
     return std::unique_ptr<NetworkBody>(new Name##Message());   \
   }},
// In this second expansion the item rows vanish, leaving one table entry per body.
#define NETWORK_BODY_INT(name)
#define NETWORK_BODY_INT64(name)
#define NETWORK_BODY_FLOAT(name)
#define NETWORK_BODY_BOOL(name)
#define NETWORK_BODY_VEC(name)
#define NETWORK_BODY_TIME(name)
#define NETWORK_BODY_BYTE_ENUM(name)
#define NETWORK_BODY_STR(name)
#define NETWORK_BODY_LOC(name)
#define NETWORK_BODY_BYTES(name)
#define NETWORK_BODY_INTS(name)
#define NETWORK_BODY_FLOATS(name)
#define NETWORK_BODY_STRS(name)
#define NETWORK_BODY_LOCS(name)
#define NETWORK_BODY_AMMO(name)
#define NETWORK_BODY_SENTENCE(name)
#define NETWORK_BODY_REF(name, Kind)
#define NETWORK_BODY_HELD_REF(name, Kind)
#define NETWORK_BODY_REFS(name)
#define NETWORK_BODY_NESTED_RECORD(name)
#define NETWORK_BODY_NESTED_ARRAY(name, Body)
#define NETWORK_BODY_SIGNATURE(name)
#define NETWORK_BODY_END()

// The captureless lambda in each entry converts to the plain function pointer that the entry
// stores.
const NetworkBodyEntry kBodies[] = {
#include "network/messages/network_bodies.inc"
};

#include "network/messages/network_bodies_end.inc"

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const NetworkBodyEntry> NetworkBodyTable() {
  return kBodies;
}

// A linear search in which the first entry of a type wins. The two hand-written bodies cannot be
// made this way, as they need the caller's variables to refer to.
std::unique_ptr<NetworkBody> CreateNetworkBody(int32_t type) {
  for (const NetworkBodyEntry& entry : kBodies) {
    if (entry.type == type) return entry.create();
  }
  return nullptr;
}

int32_t SendNetworkBody(NetworkBodyRecordSend& send, int32_t player, NetworkSimpleObject* body,
                        uint32_t flags) {
  if (body == nullptr) return -1;
  const int32_t type = body->GetNMType(NMCCreate);
  const NetworkMessageRef record = CreateNetworkMessage(type);
  if (record == nullptr) return -1;
  record->time = ToWireTime(CurrentNetworkGameClock().NowMs());
  NetworkMessageContext context(record.Get(), send.Component(), 0,
                                NetworkTransferDirection::ObjectToRecord);
  // Sending is stricter than receiving: a result of 1 stops the send here, while a receiver still
  // acts on it.
  if (body->TransferMsg(context) != kNetworkTransferOk) return -1;
  return send.SendRecord(player, *record, type, flags);
}

int32_t ReceiveNetworkBody(NetworkMessage& record, NetworkComponent* component,
                           NetworkSimpleObject& body, NetworkMessageDropSink* drops,
                           const DropSource* source) {
  NetworkMessageContext context(&record, component, 0, NetworkTransferDirection::RecordToObject);
  const int32_t result = body.TransferMsg(context);
  // Both the sink and the source are needed for a count; with either missing the failure shows
  // only in the returned result.
  if (result >= 2 && drops != nullptr && source != nullptr)
    drops->Count(*source, NetworkMessageDropReason::BodyRefused);
  return result;
}
