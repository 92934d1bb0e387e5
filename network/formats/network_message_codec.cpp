/*
 * Writes, reads, measures and copies message bodies by walking a format's items in order and
 * reaching each bound field through its offset. Encoding, decoding and sizing ask Presence which
 * items the change mask leaves out, while copying ignores the mask. Nested messages recurse
 * through the same body routines with a depth count, their format looked up by the type number
 * stored as the item's default. The switches over data types have to agree: a change to the bytes
 * encoding writes for an item needs the same change in decoding and in the size estimate.
 */
#include "network/formats/network_message_codec.h"

#include <cstdio>
#include <string>

#include "core/diagnostics.h"
#include "network/formats/network_message_registry.h"

namespace {

using T = NetworkDataType;

constexpr int32_t kLoginType = 13;
// Carries the administrator's password.
constexpr int32_t kNetworkCommandType = 79;
constexpr int kDumpBefore = 32;
constexpr int kDumpCurrent = 64;

using MessageArray = AutoArray<NetworkMessageRef>;

// Walks the items with the presence rule of the change mask: a flagged item
// is present when its bit is set; unflagged items, and flagged ones met
// after the mask's bits run out, are always present.
class Presence {
 public:
  // The mask is taken once, here, so when decoding this object may only be built after
  // ReadDiffMask has filled the message's mask.
  explicit Presence(const NetworkMessage& message) { message.GetDiffMask(mask_); }
  // Call this exactly once per item, in format order, because a flagged item uses up one bit. With
  // the bits 1, 0 and the items A flagged, B unflagged, C flagged, D flagged: A is present, B is
  // present without using a bit, C is absent, and D is present because no bits are left.
  bool Next(const NetworkMessageFormatItem& item) {
    if (!item.value.Diff() || !mask_.HasUnread()) return true;
    return mask_.ReadNext();
  }

 private:
  NetworkDiffMask mask_;
};

// For message items the default's storage holds the nested type number, not a message. Without
// storage the result is -1, which then goes to the format lookup like any other number.
int32_t NestedType(const NetworkMessageFormatItem& item) {
  const auto* const type = static_cast<const int32_t*>(item.value.Storage());
  return type != nullptr ? *type : -1;
}

// ---- encoding ----

struct Encoder {
  NetworkMessageWriter& writer;

  bool Body(NetworkMessage& message, const NetworkMessageFormat& format, int depth);
  bool Nested(NetworkMessage* nested, const NetworkMessageFormatItem& item,
              const NetworkMessage& outer, int depth);
  bool Spec(const NetworkFormatValue& itemSpec);
};

// Looks up the nested format and recurses into Body. A failure is reported here with the item's
// name, and the false result passes up through each enclosing Body, so the whole encode stops.
bool Encoder::Nested(NetworkMessage* nested, const NetworkMessageFormatItem& item,
                     const NetworkMessage& outer, int depth) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(NestedType(item));
  if (nested == nullptr || format == nullptr) {
    ErrF("Cannot encode item %s of %s: %s", item.name.CStr(), outer.GetClassName(),
         nested == nullptr ? "no nested message" : "the nested type has no format");
    return false;
  }
  // The outermost body runs at depth 0 and each nested one adds 1, so with the limit of 8 a
  // message may have eight levels below it; the ninth is refused. This also ends the recursion for
  // a message that contains itself.
  if (depth >= kMaxNetworkMessageNesting) {
    ErrF("Cannot encode item %s of %s: nested too deep", item.name.CStr(), outer.GetClassName());
    return false;
  }
  // The time is not part of a nested body, so the nested record itself is changed here to match
  // its outer message. Decoder::Nested does the same on the receiving side.
  nested->time = outer.time;
  return Body(*nested, *format, depth + 1);
}

// Writes a description as data type, method, diff flag and default value, the order in which
// Decoder::Spec reads them. The checks come after the first three writes, so a refused description
// leaves those bytes in the writer.
bool Encoder::Spec(const NetworkFormatValue& itemSpec) {
  writer.WriteVarUInt(static_cast<uint32_t>(itemSpec.DataType()));
  writer.WriteVarUInt(static_cast<uint32_t>(itemSpec.Compression()));
  writer.WriteBool(itemSpec.Diff(), NetworkCompression::None);
  // An item description of item descriptions has no wire form.
  if (itemSpec.DataType() == T::ItemSpec) {
    ErrF("Cannot encode an item description of type ItemSpec");
    return false;
  }
  if (!itemSpec.HasStorage()) {
    ErrF("Cannot encode an item description without a default");
    return false;
  }
  // A message type's default is its nested type number, so it is written as an integer and not
  // through the general value writer.
  if (IsNetworkMessageType(itemSpec.DataType())) {
    return writer.WriteInt(*static_cast<const int32_t*>(itemSpec.Storage()),
                           NetworkCompression::VarUInt);
  }
  return NetworkWriteValue(writer, itemSpec.DataType(), itemSpec.Compression(), itemSpec.Storage());
}

// Writes the mask, then each present item. A failing item ends the walk at once and what was
// written before it stays in the writer, so the output is usable only when this returns true.
bool Encoder::Body(NetworkMessage& message, const NetworkMessageFormat& format, int depth) {
  message.WriteDiffMask(writer, format);
  Presence presence(message);
  for (int i = 0; i < format.NItems(); ++i) {
    const NetworkMessageFormatItem& item = format.Item(i);
    if (!presence.Next(item)) continue;
    const T type = item.value.DataType();
    // An unbound item has no field in the record, yet it still takes its place on the wire: plain
    // values and item descriptions send the item's default, an array sends a count of 0, an
    // optional message sends an absent flag, and a required message fails.
    void* const field =
        item.offset != NetworkMessageFormatItem::kUnbound ? message.Field(item.offset) : nullptr;
    const NetworkCompression method = item.value.Compression();
    bool ok = true;
    switch (type) {
      case T::Message:
        ok = Nested(field != nullptr ? static_cast<NetworkMessageRef*>(field)->Get() : nullptr,
                    item, message, depth);
        break;
      case T::OptionalMessage: {
        NetworkMessage* const nested =
            field != nullptr ? static_cast<NetworkMessageRef*>(field)->Get() : nullptr;
        ok = writer.WriteByte(nested != nullptr ? 1 : 0, method) &&
             (nested == nullptr || Nested(nested, item, message, depth));
        break;
      }
      case T::MessageArray: {
        static const MessageArray kEmpty;
        const MessageArray& array =
            field != nullptr ? *static_cast<const MessageArray*>(field) : kEmpty;
        writer.WriteVarUInt(static_cast<uint32_t>(array.Size()));
        // Each element gets a presence byte before its body, so null elements keep their place: an
        // array of message, null, message is sent as 3, 1, body, 0, 1, body.
        for (int e = 0; ok && e < array.Size(); ++e) {
          NetworkMessage* const nested = array[e].Get();
          ok = writer.WriteByte(nested != nullptr ? 1 : 0, method) &&
               (nested == nullptr || Nested(nested, item, message, depth));
        }
        break;
      }
      case T::ItemSpec:
        ok = field != nullptr ? Spec(*static_cast<const NetworkFormatValue*>(field))
                              : Spec(item.value);
        break;
      default: {
        const void* const value = field != nullptr ? field : item.value.Storage();
        // Reports a known data type that has neither a field nor a default. Reserved24 and numbers
        // that are not data types go on to NetworkWriteValue, whose result decides.
        if (value == nullptr && IsNetworkDataType(type) && type != T::Reserved24) {
          ErrF("Cannot encode item %s of %s: no value", item.name.CStr(), message.GetClassName());
          return false;
        }
        ok = NetworkWriteValue(writer, type, method, value);
        break;
      }
    }
    if (!ok) return false;
  }
  return true;
}

// ---- decoding ----

enum class Outcome { kOk, kFailed, kReported };

// Holds only references, so the reader and the options have to outlive it. Every nested body
// advances the same reader.
struct Decoder {
  NetworkMessageReader& reader;
  const NetworkDecodeOptions& options;

  Outcome Body(NetworkMessage& message, const NetworkMessageFormat& format, int32_t type,
               int depth);
  Outcome Item(NetworkMessage& message, const NetworkMessageFormatItem& item, void* field,
               int depth);
  Outcome Nested(NetworkMessageRef& slot, const NetworkMessageFormatItem& item,
                 const NetworkMessage& outer, int depth);
  bool Spec(NetworkFormatValue& itemSpec);
  void Report(const NetworkMessage& message, const NetworkMessageFormatItem& item, int32_t type,
              int start) const;
  // Called by the Body that reports the failure; outer levels pass kReported on without calling
  // it, so the innermost reason is kept.
  void Fail(NetworkDecodeFailure reason) const {
    if (options.failure != nullptr) *options.failure = reason;
  }
  void Line(const std::string& text) const {
    if (options.report != nullptr) {
      options.report(options.reportUser, text.c_str());
    } else {
      LstF("%s", text.c_str());
    }
  }
};

// Returns kFailed for problems found before the nested body starts, so that the outer Body reports
// them against its own item. Once the nested Body runs, it does its own reporting.
Outcome Decoder::Nested(NetworkMessageRef& slot, const NetworkMessageFormatItem& item,
                        const NetworkMessage& outer, int depth) {
  const int32_t type = NestedType(item);
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (format == nullptr || depth >= kMaxNetworkMessageNesting) return Outcome::kFailed;
  NetworkMessageRef nested = CreateNetworkMessage(type);
  if (nested == nullptr) return Outcome::kFailed;
  nested->time = outer.time;
  // The slot is filled before the body is read, so after a failure it holds a partly read message.
  slot = nested;
  return Body(*nested, *format, type, depth + 1);
}

// Type and method come from the wire and are checked before Set and Allocate use them. From there
// on the description has been replaced, even if reading its default then fails.
bool Decoder::Spec(NetworkFormatValue& itemSpec) {
  uint32_t type;
  uint32_t compression;
  bool diff;
  if (!reader.ReadVarint(type) || !reader.ReadVarint(compression) ||
      !reader.ReadBool(diff, NetworkCompression::None)) {
    return false;
  }
  const auto dataType = static_cast<T>(type);
  const auto method = static_cast<NetworkCompression>(compression);
  // Only types with storage and a wire form, with a method they accept; an
  // item description of item descriptions has none.
  if (type >= static_cast<uint32_t>(kNetworkDataTypeCount) || dataType == T::Reserved24 ||
      dataType == T::ItemSpec || !NetworkAcceptsCompression(dataType, method)) {
    return false;
  }
  itemSpec.Set(dataType, method, diff);
  itemSpec.Allocate();
  if (IsNetworkMessageType(dataType)) {
    return reader.ReadInt(*static_cast<int32_t*>(itemSpec.Storage()), NetworkCompression::VarUInt);
  }
  // A description's default belongs to no particular message or item, so both names are left
  // empty.
  const NetworkValueContext context{"", "", options.compileExpression};
  return NetworkReadValue(reader, dataType, method, itemSpec.Storage(), context);
}

// Reads one item into its field. With a null field the bytes are still consumed, into a scratch
// value, because the next item starts where this one ends.
Outcome Decoder::Item(NetworkMessage& message, const NetworkMessageFormatItem& item, void* field,
                      int depth) {
  const T type = item.value.DataType();
  switch (type) {
    case T::Message: {
      NetworkMessageRef scratch;
      return Nested(field != nullptr ? *static_cast<NetworkMessageRef*>(field) : scratch, item,
                    message, depth);
    }
    case T::OptionalMessage: {
      bool present;
      if (!reader.ReadBool(present, NetworkCompression::None)) return Outcome::kFailed;
      // An absent message leaves the field untouched, so it keeps whatever it held before the
      // read.
      if (!present) return Outcome::kOk;
      NetworkMessageRef scratch;
      return Nested(field != nullptr ? *static_cast<NetworkMessageRef*>(field) : scratch, item,
                    message, depth);
    }
    case T::MessageArray: {
      int32_t count;
      if (!reader.ReadVarUInt(count)) return Outcome::kFailed;
      // Each element takes at least its presence byte, so a count above the bytes left cannot be
      // genuine. With 3 bytes left, a count of 5 is refused here, before Resize would allocate for
      // it.
      if (count < 0 || count > reader.Remaining()) {
        LstF("Unexpected array size (size=%d message %s, item %s)", count, message.GetClassName(),
             item.name.CStr());
        return Outcome::kFailed;
      }
      MessageArray scratch;
      MessageArray& array = field != nullptr ? *static_cast<MessageArray*>(field) : scratch;
      // Emptied before resizing so that elements marked absent, which the loop skips, do not keep
      // messages from an earlier read.
      array.Clear();
      array.Resize(count);
      for (NetworkMessageRef& element : array) {
        bool present;
        if (!reader.ReadBool(present, NetworkCompression::None)) return Outcome::kFailed;
        if (!present) continue;
        const Outcome outcome = Nested(element, item, message, depth);
        if (outcome != Outcome::kOk) return outcome;
      }
      return Outcome::kOk;
    }
    case T::ItemSpec: {
      NetworkFormatValue scratch;
      return Spec(field != nullptr ? *static_cast<NetworkFormatValue*>(field) : scratch)
                 ? Outcome::kOk
                 : Outcome::kFailed;
    }
    default:
      break;
  }
  if (!IsNetworkDataType(type)) {
    LstF("Bad data type %d in message %s, item %s", static_cast<int>(type), message.GetClassName(),
         item.name.CStr());
    return Outcome::kFailed;
  }
  const NetworkValueContext context{message.GetClassName(), item.name.CStr(),
                                    options.compileExpression};
  if (field != nullptr) {
    return NetworkReadValue(reader, type, item.value.Compression(), field, context)
               ? Outcome::kOk
               : Outcome::kFailed;
  }
  // Unbound: read into a scratch value that is dropped.
  NetworkFormatValue scratch(type, item.value.Compression(), false);
  scratch.Allocate();
  if (!scratch.HasStorage()) return Outcome::kFailed;
  return NetworkReadValue(reader, type, item.value.Compression(), scratch.Storage(), context)
             ? Outcome::kOk
             : Outcome::kFailed;
}

// Builds one dump line: the label Current, offset 16 and the bytes 0a ff give "Current
// (0x00000010): 0a ff". Each byte needs four characters: a space, two digits and the terminator.
std::string HexLine(const char* label, int offset, const uint8_t* bytes, int count) {
  char head[48];
  std::snprintf(head, sizeof(head), "%s (0x%08x):", label, static_cast<unsigned>(offset));
  std::string line = head;
  for (int i = 0; i < count; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof(byte), " %02x", bytes[i]);
    line += byte;
  }
  return line;
}

// The start offset is the reader's position before the failed item, since the reader may have
// moved on by the time this runs.
void Decoder::Report(const NetworkMessage& message, const NetworkMessageFormatItem& item,
                     int32_t type, int start) const {
  char head[512];
  std::snprintf(head, sizeof(head), "Unexpected message data (message %s, item %s)",
                message.GetClassName(), item.name.CStr());
  Line(head);
  // These two types get the headline only. The type is that of the body being read, which for a
  // nested message is the nested type.
  if (type == kLoginType || type == kNetworkCommandType) return;
  // Clamped to the start of the data: an item at 10 shows the 10 bytes from 0, one at 100 shows
  // the 32 bytes from 68. The second line is clamped to the end in the same way.
  const int before = start > kDumpBefore ? start - kDumpBefore : 0;
  Line(HexLine("Before", before, reader.Data() + before, start - before));
  const int left = reader.Size() - start;
  Line(HexLine("Current", start, reader.Data() + start, left < kDumpCurrent ? left : kDumpCurrent));
}

// Reads the mask, then each present item, and turns an item's kFailed into a report, a reason and
// kReported. Items before the failing one have already been stored in the record.
Outcome Decoder::Body(NetworkMessage& message, const NetworkMessageFormat& format, int32_t type,
                      int depth) {
  // Defaults go in before anything is read, so items missing from the wire keep them and the
  // others are overwritten. Nested bodies pass through here with their own type and get their
  // defaults too.
  if (options.applyDefaults && type >= 2) ApplyDefaults(message, format);
  if (!message.ReadDiffMask(reader, format)) {
    char head[512];
    std::snprintf(head, sizeof(head), "Unexpected message data (message %s, item %s)",
                  message.GetClassName(), "change mask");
    Line(head);
    // Either the mask ran out of bytes or it named bits the format lacks.
    Fail(reader.RanOut() ? NetworkDecodeFailure::Truncated : NetworkDecodeFailure::ChangeMask);
    return Outcome::kReported;
  }
  Presence presence(message);
  for (int i = 0; i < format.NItems(); ++i) {
    const NetworkMessageFormatItem& item = format.Item(i);
    if (!presence.Next(item)) continue;
    void* const field =
        item.offset != NetworkMessageFormatItem::kUnbound ? message.Field(item.offset) : nullptr;
    const int start = reader.Position();
    const Outcome outcome = Item(message, item, field, depth);
    if (outcome == Outcome::kReported) return outcome;
    if (outcome == Outcome::kFailed) {
      Report(message, item, type, start);
      Fail(reader.RanOut() ? NetworkDecodeFailure::Truncated : NetworkDecodeFailure::BadItem);
      return Outcome::kReported;
    }
  }
  return Outcome::kOk;
}

// ---- sizes ----

int MaskSize(const NetworkMessage& message, const NetworkMessageFormat& format) {
  NetworkMessageWriter scratch;
  message.WriteDiffMask(scratch, format);
  return scratch.Size();
}

int ItemsSize(const NetworkMessage& message, const NetworkMessageFormat& format, int depth);

// Counts a nested body with its own mask, which ItemsSize leaves out. The cases Encoder::Nested
// refuses count as 0, so the estimate raises no error for a message that cannot be encoded.
int NestedSize(const NetworkMessage* nested, const NetworkMessageFormatItem& item, int depth) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(NestedType(item));
  if (nested == nullptr || format == nullptr || depth >= kMaxNetworkMessageNesting) return 0;
  return MaskSize(*nested, *format) + ItemsSize(*nested, *format, depth + 1);
}

// Mirrors Encoder::Spec; the 1 is the diff flag. Descriptions that Encoder::Spec refuses are
// counted up to the point where it stops.
int SpecSize(const NetworkFormatValue& itemSpec) {
  int size = NetworkVarUIntSize(static_cast<uint32_t>(itemSpec.DataType())) +
             NetworkVarUIntSize(static_cast<uint32_t>(itemSpec.Compression())) + 1;
  if (itemSpec.DataType() == T::ItemSpec || !itemSpec.HasStorage()) return size;
  if (IsNetworkMessageType(itemSpec.DataType())) {
    return size + NetworkIntSize(*static_cast<const int32_t*>(itemSpec.Storage()),
                                 NetworkCompression::VarUInt);
  }
  return size + NetworkEncodedSize(itemSpec.DataType(), itemSpec.Compression(), itemSpec.Storage());
}

int ItemsSize(const NetworkMessage& message, const NetworkMessageFormat& format, int depth) {
  Presence presence(message);
  int total = 0;
  for (int i = 0; i < format.NItems(); ++i) {
    const NetworkMessageFormatItem& item = format.Item(i);
    if (!presence.Next(item)) continue;
    const void* const field =
        item.offset != NetworkMessageFormatItem::kUnbound ? message.Field(item.offset) : nullptr;
    switch (item.value.DataType()) {
      case T::Message:
        total += field != nullptr
                     ? NestedSize(static_cast<const NetworkMessageRef*>(field)->Get(), item, depth)
                     : 0;
        break;
      case T::OptionalMessage:
        total +=
            1 + (field != nullptr
                     ? NestedSize(static_cast<const NetworkMessageRef*>(field)->Get(), item, depth)
                     : 0);
        break;
      case T::MessageArray: {
        if (field == nullptr) {
          // An unbound array is sent as a count of 0, which takes one byte.
          total += 1;
          break;
        }
        const auto& array = *static_cast<const MessageArray*>(field);
        total += NetworkVarUIntSize(static_cast<uint32_t>(array.Size()));
        for (const NetworkMessageRef& element : array)
          total += 1 + NestedSize(element.Get(), item, depth);
        break;
      }
      case T::ItemSpec:
        total += SpecSize(field != nullptr ? *static_cast<const NetworkFormatValue*>(field)
                                           : item.value);
        break;
      default: {
        const void* const value = field != nullptr ? field : item.value.Storage();
        if (value != nullptr)
          total += NetworkEncodedSize(item.value.DataType(), item.value.Compression(), value);
        break;
      }
    }
  }
  return total;
}

// ---- copies ----

bool CopyBody(NetworkMessage& destination, const NetworkMessage& source,
              const NetworkMessageFormat& format, int depth);

// The copy is completed before it is assigned, so on failure the destination keeps its former
// message. A null source is a valid value and clears the destination.
bool CopyNested(NetworkMessageRef& destination, const NetworkMessage* source,
                const NetworkMessageFormatItem& item, int depth) {
  if (source == nullptr) {
    destination = nullptr;
    return true;
  }
  const int32_t type = NestedType(item);
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (format == nullptr || depth >= kMaxNetworkMessageNesting) return false;
  NetworkMessageRef copy = CreateNetworkMessage(type);
  if (copy == nullptr || !CopyBody(*copy, *source, *format, depth + 1)) return false;
  destination = copy;
  return true;
}

// Source and destination must be different records, as clearing the destination array would
// otherwise empty the source. On failure the fields already copied stay changed. The change mask
// is not copied here; NetworkMessage::Clone transfers it afterwards.
bool CopyBody(NetworkMessage& destination, const NetworkMessage& source,
              const NetworkMessageFormat& format, int depth) {
  destination.time = source.time;
  destination.encodedSize = source.encodedSize;
  for (int i = 0; i < format.NItems(); ++i) {
    const NetworkMessageFormatItem& item = format.Item(i);
    if (item.offset == NetworkMessageFormatItem::kUnbound) continue;
    void* const to = destination.Field(item.offset);
    const void* const from = source.Field(item.offset);
    if (to == nullptr || from == nullptr) continue;
    switch (item.value.DataType()) {
      case T::Message:
      case T::OptionalMessage:
        if (!CopyNested(*static_cast<NetworkMessageRef*>(to),
                        static_cast<const NetworkMessageRef*>(from)->Get(), item, depth)) {
          return false;
        }
        break;
      case T::MessageArray: {
        const auto& sourceArray = *static_cast<const MessageArray*>(from);
        auto& array = *static_cast<MessageArray*>(to);
        array.Clear();
        array.Resize(sourceArray.Size());
        for (int e = 0; e < sourceArray.Size(); ++e) {
          if (!CopyNested(array[e], sourceArray[e].Get(), item, depth)) return false;
        }
        break;
      }
      case T::ItemSpec:
        static_cast<NetworkFormatValue*>(to)->Copy(*static_cast<const NetworkFormatValue*>(from));
        break;
      default:
        NetworkCopyValue(item.value.DataType(), to, from);
        break;
    }
  }
  return true;
}

}  // namespace

bool EncodeMessage(NetworkMessageWriter& writer, NetworkMessage& message,
                   const NetworkMessageFormat& format) {
  return Encoder{writer}.Body(message, format, 0);
}

bool DecodeItems(NetworkMessage& message, NetworkMessageReader& reader,
                 const NetworkMessageFormat& format, int32_t messageType,
                 const NetworkDecodeOptions& options) {
  return Decoder{reader, options}.Body(message, format, messageType, 0) == Outcome::kOk;
}

int EstimateItemsSize(const NetworkMessage& message, const NetworkMessageFormat& format) {
  return ItemsSize(message, format, 0);
}

// The message's own change mask is not counted, so for a differential message the frame can be
// larger than this result.
int EstimateSize(const NetworkMessage& message, int32_t messageType, NetworkTimeField time) {
  int size = NetworkVarUIntSize(static_cast<uint32_t>(messageType));
  if (time == NetworkTimeField::Carried) size += 4;
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(messageType);
  if (format != nullptr) size += EstimateItemsSize(message, *format);
  return size;
}

bool CopyMessage(NetworkMessage& destination, const NetworkMessage& source,
                 const NetworkMessageFormat& format) {
  return CopyBody(destination, source, format, 0);
}

void ApplyDefaults(NetworkMessage& message, const NetworkMessageFormat& format) {
  for (int i = 0; i < format.NItems(); ++i) {
    const NetworkMessageFormatItem& item = format.Item(i);
    if (item.offset == NetworkMessageFormatItem::kUnbound) continue;
    const T type = item.value.DataType();
    // The default of a message item is a type number, while its field holds message references, so
    // copying one into the other would corrupt the field.
    if (IsNetworkMessageType(type)) continue;
    if (type == T::ItemSpec) {
      LstF("Bad data type %d", static_cast<int>(type));
      continue;
    }
    void* const field = message.Field(item.offset);
    if (field != nullptr && item.value.HasStorage())
      NetworkCopyValue(type, field, item.value.Storage());
  }
}
