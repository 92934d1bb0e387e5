/*
 * Writes, reads and measures a single value that arrives as a type tag, a compression method and
 * an untyped pointer. NetworkWriteValue and NetworkReadValue first ask ValueMayTravel and then
 * branch on the type, to a writer or reader call or to one of the array helpers. No type tag is
 * written here, so the two switches must mirror each other part by part. Counts taken from a
 * message are checked against the bytes left before an array is resized. NetworkEncodedSize works
 * apart from both and returns a size figure, which for some types differs from the bytes written.
 */
#include "network/formats/network_value_codec.h"

#include <cstring>

#include "core/diagnostics.h"
#include "network/formats/network_quantize.h"
#include "network/formats/network_string_tables.h"

namespace {

constexpr NetworkCompression kNone = NetworkCompression::None;
constexpr NetworkCompression kCompact = NetworkCompression::Compact;

void ReportBadDataType(NetworkDataType type) {
  LstF("Bad data type %d", static_cast<int>(type));
}

// An unchecked cast: the type tag must match the object that the pointer leads to, or the
// behaviour is undefined. The const overload serves writing and measuring, the other one reading.
template <class T>
const T& As(const void* value) {
  return *static_cast<const T*>(value);
}

template <class T>
T& As(void* value) {
  return *static_cast<T*>(value);
}

// ---- writing ----

template <class T, class WriteElement>
void WriteArray(NetworkMessageWriter& writer, const AutoArray<T>& array, WriteElement write) {
  // The count goes first and the elements follow without padding, which is the layout ReadArray
  // expects. The callback has no result, so an unusable method has to be refused before this
  // point; ValueMayTravel does that.
  writer.WriteVarUInt(static_cast<uint32_t>(array.Size()));
  for (const T& element : array) write(element);
}

template <class Allocator>
void WriteRawBytes(NetworkMessageWriter& writer, const AutoArray<uint8_t, Allocator>& bytes) {
  writer.WriteVarUInt(static_cast<uint32_t>(bytes.Size()));
  writer.AppendRaw(bytes.Data(), bytes.Size());
}

// Packs eight elements to a byte, lowest bit first, after the element count. Ten elements take two
// bytes, and element 9 is bit 1 of the second.
void WriteBoolArray(NetworkMessageWriter& writer, const NetworkBoolArray& array) {
  const int count = array.Size();
  writer.WriteVarUInt(static_cast<uint32_t>(count));
  uint8_t* const bits = writer.Reserve((count + 7) / 8);
  if (bits == nullptr) return;
  // The loop only sets bits, so the block must start at zero; this also sends the unused high bits
  // of the last byte as zero.
  std::memset(bits, 0, static_cast<size_t>((count + 7) / 8));
  for (int i = 0; i < count; ++i) {
    if (array[i]) bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  }
}

// Each axis is a varint id and a two-byte Fixed8 value, so values keep steps of 1/256 and wrap
// outside [-128, 128).
void WriteAxes(NetworkMessageWriter& writer, const AutoArray<NetworkInputAxis>& axes) {
  WriteArray(writer, axes, [&](const NetworkInputAxis& axis) {
    writer.WriteVarUInt(axis.id);
    writer.WriteFloat(axis.value, NetworkCompression::Fixed8);
  });
}

// Each entry's flags decide which parts follow, and they go out before those parts so that the
// reader knows what to expect. The order of the parts is fixed and must match ReadInputEntry.
void WriteInputData(NetworkMessageWriter& writer, const NetworkInputMessageData& data) {
  writer.WriteVarUInt(static_cast<uint32_t>(data.header));
  WriteArray(writer, data.entries, [&](const NetworkInputEntry& entry) {
    writer.WriteVarUInt(entry.id);
    writer.WriteVarUInt(entry.flags);
    // Only the flag counts, here and for the parts below: an array whose flag is clear is not sent
    // even if it has elements, while a set flag with an empty array sends a count of 0.
    if ((entry.flags & NetworkInputEntry::kAxes) != 0) WriteAxes(writer, entry.axes);
    if ((entry.flags & NetworkInputEntry::kButtonPairs) != 0) {
      WriteArray(writer, entry.buttonPairs, [&](const NetworkInputButtonPair& pair) {
        writer.WriteVarUInt(pair.id);
        writer.WriteBool(pair.first, kNone);
        writer.WriteBool(pair.second, kNone);
      });
    }
    if ((entry.flags & NetworkInputEntry::kButtons) != 0) {
      WriteArray(writer, entry.buttons, [&](const NetworkInputButton& button) {
        writer.WriteVarUInt(button.id);
        writer.WriteBool(button.pressed, kNone);
      });
    }
    if ((entry.flags & NetworkInputEntry::kSecondAxes) != 0) WriteAxes(writer, entry.secondAxes);
    // Sending depends on the flag alone; hasTarget is not consulted.
    if ((entry.flags & NetworkInputEntry::kTarget) != 0) {
      writer.WriteVarUInt(entry.target.value);
      writer.WriteRef(entry.target.ref, kNone);
      WriteRawBytes(writer, entry.target.data);
    }
  });
}

// ---- reading ----

// Refuses a count that the bytes left cannot hold at `minimum` bytes per
// element (computed in 64 bits), before the caller allocates anything.
bool CountFits(const NetworkMessageReader& reader, int32_t count, int64_t minimum,
               const NetworkValueContext& context) {
  // A varint of 0xFFFFFFFF arrives as -1, hence the sign test. With 10 bytes left and a minimum of
  // 8, a count of 1 passes and a count of 2 is refused.
  if (count >= 0 && static_cast<int64_t>(count) * minimum <= reader.Remaining()) return true;
  LstF("Unexpected array size (size=%d message %s, item %s)", count, context.messageName,
       context.itemName);
  return false;
}

// The count is taken off the reader first, so the check compares it with the bytes that follow it.
bool ReadCount(NetworkMessageReader& reader, int32_t& count, int64_t minimum,
               const NetworkValueContext& context) {
  return reader.ReadVarUInt(count) && CountFits(reader, count, minimum, context);
}

// `minimum` is a lower bound on an element's encoded size, not its exact size. It limits how far a
// small message can make the array grow; each element's own read must still detect a short buffer.
// A refused count leaves the array as it was. A failing element leaves it at its full new size,
// with the elements from there on not completely read.
template <class T, class ReadElement>
bool ReadArray(NetworkMessageReader& reader, AutoArray<T>& array, int64_t minimum,
               const NetworkValueContext& context, ReadElement read) {
  int32_t count;
  if (!ReadCount(reader, count, minimum, context)) return false;
  array.Clear();
  array.Resize(count);
  for (T& element : array) {
    if (!read(element)) return false;
  }
  return true;
}

template <class Allocator>
bool ReadRawBytes(NetworkMessageReader& reader, AutoArray<uint8_t, Allocator>& bytes,
                  const NetworkValueContext& context) {
  int32_t count;
  // One byte per element makes the check exact here, so the bytes passed over by Skip are surely
  // present.
  if (!ReadCount(reader, count, 1, context)) return false;
  // Copied straight in: no zero fill first, and the storage already held
  // (inline, or a reused record's) is kept when it is large enough.
  bytes.Copy(reader.Skip(count), count);
  return true;
}

bool ReadBoolArray(NetworkMessageReader& reader, NetworkBoolArray& array,
                   const NetworkValueContext& context) {
  // ReadCount does not fit here, because its smallest minimum of one byte per element would refuse
  // valid input: 20 elements need only 3 bytes. The block size is therefore computed separately,
  // in 64 bits so that adding 7 to a huge count cannot overflow.
  int32_t count;
  if (!reader.ReadVarUInt(count)) return false;
  // The whole bit block must be there; the bits past the count are ignored.
  if (count < 0 || (static_cast<int64_t>(count) + 7) / 8 > reader.Remaining()) {
    LstF("Unexpected array size (size=%d message %s, item %s)", count, context.messageName,
         context.itemName);
    return false;
  }
  const uint8_t* const bits = reader.Skip((count + 7) / 8);
  array.Clear();
  array.Resize(count);
  for (int i = 0; i < count; ++i) array[i] = (bits[i / 8] >> (i % 8) & 1u) != 0;
  return true;
}

// The minimum of 1 is deliberately loose, as an axis needs at least three bytes; the element reads
// catch what the count check lets through.
bool ReadAxes(NetworkMessageReader& reader, AutoArray<NetworkInputAxis>& axes,
              const NetworkValueContext& context) {
  return ReadArray(reader, axes, 1, context, [&](NetworkInputAxis& axis) {
    return reader.ReadVarint(axis.id) && reader.ReadFloat(axis.value, NetworkCompression::Fixed8);
  });
}

// Takes the parts in the order WriteInputData sends them, guided by the flags just read. A part
// whose flag is clear is not touched, and the first failing part ends the read.
bool ReadInputEntry(NetworkMessageReader& reader, NetworkInputEntry& entry,
                    const NetworkValueContext& context) {
  if (!reader.ReadVarint(entry.id) || !reader.ReadVarint(entry.flags)) return false;
  if ((entry.flags & NetworkInputEntry::kAxes) != 0 && !ReadAxes(reader, entry.axes, context))
    return false;
  if ((entry.flags & NetworkInputEntry::kButtonPairs) != 0 &&
      !ReadArray(reader, entry.buttonPairs, 1, context, [&](NetworkInputButtonPair& pair) {
        return reader.ReadVarint(pair.id) && reader.ReadBool(pair.first, kNone) &&
               reader.ReadBool(pair.second, kNone);
      })) {
    return false;
  }
  if ((entry.flags & NetworkInputEntry::kButtons) != 0 &&
      !ReadArray(reader, entry.buttons, 1, context, [&](NetworkInputButton& button) {
        return reader.ReadVarint(button.id) && reader.ReadBool(button.pressed, kNone);
      })) {
    return false;
  }
  if ((entry.flags & NetworkInputEntry::kSecondAxes) != 0 &&
      !ReadAxes(reader, entry.secondAxes, context)) {
    return false;
  }
  if ((entry.flags & NetworkInputEntry::kTarget) != 0) {
    if (!reader.ReadVarint(entry.target.value) || !reader.ReadRef(entry.target.ref, kNone) ||
        !ReadRawBytes(reader, entry.target.data, context)) {
      return false;
    }
    // Set only once all three parts of the target have arrived, so a true value means a complete
    // target. It is not reset here when the flag is absent.
    entry.hasTarget = true;
  }
  return true;
}

bool ReadInputData(NetworkMessageReader& reader, NetworkInputMessageData& data,
                   const NetworkValueContext& context) {
  // The header is read into a signed 32-bit local, the type that this reader call is used with for
  // counts, and then assigned to the field.
  int32_t header;
  if (!reader.ReadVarUInt(header)) return false;
  data.header = header;
  return ReadArray(reader, data.entries, 1, context, [&](NetworkInputEntry& entry) {
    return ReadInputEntry(reader, entry, context);
  });
}

// ---- script variables ----
//
// The variables of an update are most of its bytes: each is a name (a
// frequent-string id, or 0, the text and its NUL) and a counted byte value.
// They are written and read in one pass over the buffer instead of one
// bounds-checked call per part; the bytes are those of WriteString with
// Compact and WriteRawBytes.

uint8_t* PutVarUIntAt(uint8_t* p, uint32_t value) {
  // Seven bits go into each byte, lowest group first, and bit 7 says that more follow: 300 becomes
  // 0xAC 0x02. Nothing checks the room, so the caller must have up to five bytes reserved at p.
  while (value >= 0x80) {
    *p++ = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  *p++ = static_cast<uint8_t>(value);
  return p;
}

// Works in two passes: the first adds up an upper bound, the second writes through a bare pointer
// into room obtained once. The writes in the second pass have no checks of their own, so any
// change to what is written must also be covered by the sum. On a false return nothing has been
// committed.
bool WriteVariableList(NetworkMessageWriter& writer, const AutoArray<NetworkVariable>& list) {
  // At most: the count, and per variable a 5-byte id or the text with its
  // marker and NUL, a 5-byte count and the value's bytes.
  constexpr int64_t kVarUIntMost = 5;
  int64_t most = kVarUIntMost;
  for (const NetworkVariable& variable : list) {
    // The 2 covers the marker and the NUL, or a table id: ids on the wire go up to 1216 and so
    // take at most two bytes, even when the name is empty. A 3-character name with a 4-byte value
    // is allowed 3 + 2 + 5 + 4 = 14 bytes; sent as text it uses 10.
    most += static_cast<int64_t>(variable.name.Length()) + 2 + kVarUIntMost + variable.value.Size();
  }
  // The limit also keeps the sum within an int for the call below.
  if (most > (int64_t{1} << 30)) {
    ErrF("Cannot encode %d variables: %lld bytes are too many", list.Size(),
         static_cast<long long>(most));
    return false;
  }
  uint8_t* p = writer.Room(static_cast<int>(most));
  if (p == nullptr) return false;
  const DynEnum& frequent = NetworkFrequentStrings();
  p = PutVarUIntAt(p, static_cast<uint32_t>(list.Size()));
  for (const NetworkVariable& variable : list) {
    const char* const name = variable.name.CStr();
    const size_t length = variable.name.Length();
    int32_t id = DynEnum::kNotFound;
    // The filter spares most unknown names the table search. When it says no, id stays kNotFound
    // and the name goes out as text.
    if (NetworkFrequentStringsMayHold(name, length)) id = frequent.GetValue(name);
    if (id != DynEnum::kNotFound) {
      // Shifted by one because 0 announces a text; table index 0 therefore travels as 1.
      p = PutVarUIntAt(p, static_cast<uint32_t>(id) + 1);
    } else {
      *p++ = 0;
      // Empty names skip the copy, since memcpy must not be given a null pointer even for zero
      // bytes. The value's copy below is guarded for the same reason.
      if (length > 0) std::memcpy(p, name, length);
      p += length;
      *p++ = 0;
    }
    const int bytes = variable.value.Size();
    p = PutVarUIntAt(p, static_cast<uint32_t>(bytes));
    if (bytes > 0) std::memcpy(p, variable.value.Data(), static_cast<size_t>(bytes));
    p += bytes;
  }
  // Passes on the real end, which usually lies before the reserved bound.
  writer.Commit(p);
  return true;
}

// A 32-bit varint at p, as the reader takes it: a 5th byte with bit 7 set
// fails, bits beyond 32 fall off.
bool TakeVarintFrom(const uint8_t*& p, const uint8_t* end, uint32_t& value) {
  // p and value change only on success, so a failed call leaves the caller's position intact. The
  // bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300.
  uint32_t result = 0;
  for (int i = 0; i < 5; ++i) {
    // Tests the distance to the end before reading byte i, so a varint cut off by the end of the
    // buffer fails without reading past it.
    if (end - p <= i) return false;
    const uint8_t b = p[i];
    result |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) {
      value = result;
      p += i + 1;
      return true;
    }
  }
  return false;
}

// Reads a well-formed variable list straight into the records and moves the
// reader past it. False, with the reader where it was, on anything the
// general reader reports or fails on (a short buffer, a bad count, an
// unknown id); the records may then hold part of the list.
bool ReadVariableListDirect(NetworkMessageReader& reader, AutoArray<NetworkVariable>& list) {
  // All progress is kept in the local p, and the reader itself is moved only by the Skip at the
  // end. This is what lets the caller start over with the general reader after a false return.
  const uint8_t* const begin = reader.Data() + reader.Position();
  const uint8_t* const end = begin + reader.Remaining();
  const uint8_t* p = begin;
  uint32_t pattern;
  if (!TakeVarintFrom(p, end, pattern)) return false;
  const auto count = static_cast<int32_t>(pattern);
  // At least one byte per variable, as the general reader asks.
  if (count < 0 || count > end - p) return false;
  list.Clear();
  list.Resize(count);
  const DynEnum& frequent = NetworkFrequentStrings();
  for (NetworkVariable& variable : list) {
    if (!TakeVarintFrom(p, end, pattern)) return false;
    const auto id = static_cast<int32_t>(pattern);
    if (id > 0) {
      // Ids run from 1 to the table's size, so this keeps id - 1 within the table. A larger id is
      // left to the general reader.
      if (id > kNetworkFrequentStringCount) return false;
      const InternedString& name = frequent.GetName(id - 1);
      variable.name.Assign(name.CStr(), std::strlen(name.CStr()));
    } else {
      // 0, or a number negative as a signed 32-bit value: the text follows.
      if (p >= end) return false;
      // The search is limited to the bytes left, so a text without its NUL cannot lead beyond the
      // buffer.
      const auto* const textEnd =
          static_cast<const uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
      if (textEnd == nullptr) return false;
      variable.name.Assign(reinterpret_cast<const char*>(p), static_cast<size_t>(textEnd - p));
      // Steps over the NUL, which is not part of the name.
      p = textEnd + 1;
    }
    if (!TakeVarintFrom(p, end, pattern)) return false;
    const auto bytes = static_cast<int32_t>(pattern);
    // Compares with the distance to the end instead of forming p + bytes, which could point far
    // outside the buffer. The sign test catches patterns from 0x80000000 up.
    if (bytes < 0 || bytes > end - p) return false;
    variable.value.Copy(p, bytes);
    p += bytes;
  }
  // Reached only after the whole list was read; the reader now moves past the count and all the
  // variables in one step.
  reader.Skip(static_cast<int>(p - begin));
  return true;
}

// ---- sizes ----

template <class T, class SizeOf>
int ArraySize(const AutoArray<T>& array, SizeOf size) {
  // Counts what WriteArray puts out: the varint of the count, then the sum of the elements. An
  // empty array counts one byte.
  int total = NetworkVarUIntSize(static_cast<uint32_t>(array.Size()));
  for (const T& element : array) total += size(element);
  return total;
}

// Both parts are measured as unsigned, so a negative creator counts the full five bytes. The
// smallest reference takes two bytes, which is the minimum that the reading of reference arrays
// relies on.
int RefSize(const NetworkRef& ref) {
  return NetworkVarUIntSize(static_cast<uint32_t>(ref.creator)) +
         NetworkVarUInt64Size(static_cast<uint64_t>(ref.id));
}

template <class Allocator>
int RawBytesSize(const AutoArray<uint8_t, Allocator>& bytes) {
  return NetworkVarUIntSize(static_cast<uint32_t>(bytes.Size())) + bytes.Size();
}

// The kind is measured as a plain varint; the method applies only to the text.
int LocalizedStringSize(const NetworkLocalizedString& value, NetworkCompression method) {
  return NetworkVarUIntSize(static_cast<uint32_t>(value.kind)) +
         NetworkStringSize(value.text.CStr(), method);
}

// Types whose size is a fixed figure whatever the content.
int FixedFigure(NetworkDataType type) {
  // A result of 0 means that there is no fixed figure and the content must be measured. The
  // figures do not follow the content: an empty IntRefArray counts 24 although its written form is
  // just a count, and a long one also counts 24. No buffer should be sized from them.
  switch (type) {
    case NetworkDataType::IntRefArray:
    case NetworkDataType::TransferAmmoInfoArray:
      return 24;
    case NetworkDataType::RawMatrix:
      return 36;
    case NetworkDataType::NetworkInputMessageData:
      return 32;
    case NetworkDataType::Reserved24:
      return 72;
    default:
      return 0;
  }
}

// Whether values of the type travel with the method; when not, the refusal
// is reported and `answer` holds what the read or write returns. Arrays and
// compound values are refused before their count goes out.
bool ValueMayTravel(NetworkDataType type, NetworkCompression method, bool& answer) {
  // The type is checked before the method, so a bad type is reported as such and never reaches the
  // question of which methods it accepts.
  if (!IsNetworkDataType(type) || IsNetworkMessageType(type) || type == NetworkDataType::ItemSpec ||
      type == NetworkDataType::Reserved24) {
    ReportBadDataType(type);
    // Reserved24 is reported like the others but answered with true: the caller treats the value
    // as done, with no bytes written or read. The other refused types answer false.
    answer = type == NetworkDataType::Reserved24;
    return false;
  }
  if (!NetworkAcceptsCompression(type, method)) {
    ReportUnsupportedCompression(method);
    answer = false;
    return false;
  }
  return true;
}

}  // namespace

// The value must point to the object that belongs to the type. Single values return the writer's
// own result. Arrays return true once the type and method were accepted and the elements handed
// over, because the results of the element calls are not collected.
bool NetworkWriteValue(NetworkMessageWriter& writer, NetworkDataType type,
                       NetworkCompression method, const void* value) {
  bool refusal = false;
  if (!ValueMayTravel(type, method, refusal)) return refusal;
  switch (type) {
    case NetworkDataType::Bool:
      return writer.WriteBool(As<bool>(value), method);
    case NetworkDataType::Byte:
      return writer.WriteByte(As<uint8_t>(value), method);
    case NetworkDataType::Integer:
      return writer.WriteInt(As<int32_t>(value), method);
    case NetworkDataType::Int64:
      return writer.WriteInt64(As<int64_t>(value), method);
    case NetworkDataType::Float:
      return writer.WriteFloat(As<float>(value), method);
    case NetworkDataType::String:
      return writer.WriteString(As<RString>(value), method);
    case NetworkDataType::StringB:
      return writer.WriteStringB(As<InternedString>(value), method);
    case NetworkDataType::RawData:
      WriteRawBytes(writer, As<NetworkRawData>(value));
      return true;
    case NetworkDataType::Time:
      return writer.WriteTime(As<int32_t>(value), method);
    case NetworkDataType::Vector:
      return writer.WriteVector(As<Vector3>(value), method);
    case NetworkDataType::Matrix:
      return writer.WriteMatrix(As<Matrix3>(value), method);
    case NetworkDataType::Quaternion:
      return writer.WriteQuaternion(As<Quaternion>(value), method);
    case NetworkDataType::BoolArray:
      // The method plays no part in the layout of a bool array or of raw data; it only had to pass
      // the check above.
      WriteBoolArray(writer, As<NetworkBoolArray>(value));
      return true;
    case NetworkDataType::IntArray:
      WriteArray(writer, As<NetworkIntArray>(value),
                 [&](int32_t v) { writer.WriteInt(v, method); });
      return true;
    case NetworkDataType::FloatArray:
      WriteArray(writer, As<NetworkFloatArray>(value),
                 [&](float v) { writer.WriteFloat(v, method); });
      return true;
    case NetworkDataType::StringArray:
    // Shares both storage and byte layout with StringArray. The two differ only in how strictly
    // NetworkReadValue checks the count.
    case NetworkDataType::StringList:
      WriteArray(writer, As<NetworkStringArray>(value),
                 [&](const RString& v) { writer.WriteString(v, method); });
      return true;
    case NetworkDataType::StringBArray:
      WriteArray(writer, As<NetworkStringBArray>(value),
                 [&](const InternedString& v) { writer.WriteStringB(v, method); });
      return true;
    case NetworkDataType::Sentence:
      // One method serves both the text and the number of a word, so it has to be one that strings
      // and floats both support.
      WriteArray(writer, As<NetworkSentence>(value).words, [&](const NetworkSentenceWord& word) {
        writer.WriteString(word.word, method);
        writer.WriteFloat(word.value, method);
      });
      return true;
    case NetworkDataType::Ref:
      return writer.WriteRef(As<NetworkRef>(value), method);
    case NetworkDataType::RefArray:
      WriteArray(writer, As<NetworkRefArray>(value),
                 [&](const NetworkRef& v) { writer.WriteRef(v, method); });
      return true;
    case NetworkDataType::IntRefArray:
      WriteArray(writer, As<NetworkIntRefArray>(value), [&](const NetworkIntRef& v) {
        writer.WriteInt(v.value, method);
        writer.WriteRef(v.ref, method);
      });
      return true;
    case NetworkDataType::RawMatrix:
      return writer.WriteRawMatrix(As<Matrix3>(value), method);
    case NetworkDataType::Block16Array:
      WriteArray(writer, As<NetworkBlock16Array>(value),
                 [&](const NetworkBlock16& v) { writer.WriteBlock16(v, method); });
      return true;
    case NetworkDataType::LocalizedString:
      return writer.WriteLocalizedString(As<NetworkLocalizedString>(value), method);
    case NetworkDataType::LocalizedStringArray:
      WriteArray(writer, As<NetworkLocalizedStringArray>(value),
                 [&](const NetworkLocalizedString& v) { writer.WriteLocalizedString(v, method); });
      return true;
    case NetworkDataType::Variables: {
      const auto& variables = As<NetworkVariables>(value);
      // The owner must come first, and the list is not started if writing it fails. Names and
      // values have a fixed form here that does not depend on the method passed in.
      return writer.WriteRef(variables.owner, kNone) && WriteVariableList(writer, variables.variables);
    }
    case NetworkDataType::SynchronizedVariables:
      // Each part has its own fixed method, whatever the caller passed; the reading case must name
      // the same three.
      WriteArray(writer, As<NetworkSynchronizedVariables>(value),
                 [&](const NetworkSynchronizedVariable& variable) {
                   writer.WriteString(variable.name, kCompact);
                   writer.WriteFloat(variable.value, NetworkCompression::UnitVarInt);
                   writer.WriteString(variable.expression, kCompact);
                 });
      return true;
    case NetworkDataType::TransferAmmoInfoArray:
      // As above, the parts use fixed methods: a Compact integer and a one-byte float that covers
      // -1 to 1.
      WriteArray(writer, As<NetworkTransferAmmoInfoArray>(value),
                 [&](const NetworkTransferAmmoInfo& info) {
                   writer.WriteInt(info.count, kCompact);
                   writer.WriteFloat(info.value, NetworkCompression::SignedUnitByte);
                 });
      return true;
    case NetworkDataType::NetworkInputMessageData:
      WriteInputData(writer, As<NetworkInputMessageData>(value));
      return true;
    default:
      return false;  // refused above
  }
}

// Mirrors NetworkWriteValue case by case. On false the value may already hold part of the data,
// and the reader need not be where it started, so neither should be used as if the read had
// succeeded. For Reserved24 the result is true and the value is untouched.
bool NetworkReadValue(NetworkMessageReader& reader, NetworkDataType type, NetworkCompression method,
                      void* value, const NetworkValueContext& context) {
  bool refusal = false;
  if (!ValueMayTravel(type, method, refusal)) return refusal;
  switch (type) {
    case NetworkDataType::Bool:
      return reader.ReadBool(As<bool>(value), method);
    case NetworkDataType::Byte:
      return reader.ReadByte(As<uint8_t>(value), method);
    case NetworkDataType::Integer:
      return reader.ReadInt(As<int32_t>(value), method);
    case NetworkDataType::Int64:
      return reader.ReadInt64(As<int64_t>(value), method);
    case NetworkDataType::Float:
      return reader.ReadFloat(As<float>(value), method);
    case NetworkDataType::String:
      return reader.ReadString(As<RString>(value), method);
    case NetworkDataType::StringB:
      return reader.ReadStringB(As<InternedString>(value), method);
    case NetworkDataType::RawData:
      return ReadRawBytes(reader, As<NetworkRawData>(value), context);
    case NetworkDataType::Time:
      return reader.ReadTime(As<int32_t>(value), method);
    case NetworkDataType::Vector:
      return reader.ReadVector(As<Vector3>(value), method);
    case NetworkDataType::Matrix:
      return reader.ReadMatrix(As<Matrix3>(value), method);
    case NetworkDataType::Quaternion:
      return reader.ReadQuaternion(As<Quaternion>(value), method);
    case NetworkDataType::BoolArray:
      return ReadBoolArray(reader, As<NetworkBoolArray>(value), context);
    case NetworkDataType::IntArray:
      // The minimum has to suit the shortest accepted method: a Compact integer may take one byte,
      // though an uncompressed one takes four. A higher minimum would refuse valid messages.
      return ReadArray(reader, As<NetworkIntArray>(value), 1, context,
                       [&](int32_t& v) { return reader.ReadInt(v, method); });
    case NetworkDataType::FloatArray:
      return ReadArray(reader, As<NetworkFloatArray>(value), 1, context,
                       [&](float& v) { return reader.ReadFloat(v, method); });
    case NetworkDataType::StringArray:
      return ReadArray(reader, As<NetworkStringArray>(value), 1, context,
                       [&](RString& v) { return reader.ReadString(v, method); });
    case NetworkDataType::StringList:
      // Eight bytes per element, as the peer checks: a list of short
      // strings at the very end of a message is refused.
      return ReadArray(reader, As<NetworkStringArray>(value), 8, context,
                       [&](RString& v) { return reader.ReadString(v, method); });
    case NetworkDataType::StringBArray:
      return ReadArray(reader, As<NetworkStringBArray>(value), 1, context,
                       [&](InternedString& v) { return reader.ReadStringB(v, method); });
    case NetworkDataType::Sentence:
      // At least one byte for the text, which may be a table id, and at least one for the number.
      return ReadArray(
          reader, As<NetworkSentence>(value).words, 2, context, [&](NetworkSentenceWord& word) {
            return reader.ReadString(word.word, method) && reader.ReadFloat(word.value, method);
          });
    case NetworkDataType::Ref:
      return reader.ReadRef(As<NetworkRef>(value), method);
    case NetworkDataType::RefArray:
      // A reference is two varints, so it cannot take fewer than two bytes.
      return ReadArray(reader, As<NetworkRefArray>(value), 2, context,
                       [&](NetworkRef& v) { return reader.ReadRef(v, method); });
    case NetworkDataType::IntRefArray:
      return ReadArray(reader, As<NetworkIntRefArray>(value), 2, context, [&](NetworkIntRef& v) {
        return reader.ReadInt(v.value, method) && reader.ReadRef(v.ref, method);
      });
    case NetworkDataType::RawMatrix:
      return reader.ReadRawMatrix(As<Matrix3>(value), method);
    case NetworkDataType::Block16Array:
      // These blocks have a fixed size of 16 bytes, so the count check is exact.
      return ReadArray(reader, As<NetworkBlock16Array>(value), 16, context,
                       [&](NetworkBlock16& v) { return reader.ReadBlock16(v, method); });
    case NetworkDataType::LocalizedString:
      return reader.ReadLocalizedString(As<NetworkLocalizedString>(value), method);
    case NetworkDataType::LocalizedStringArray:
      return ReadArray(
          reader, As<NetworkLocalizedStringArray>(value), 2, context,
          [&](NetworkLocalizedString& v) { return reader.ReadLocalizedString(v, method); });
    case NetworkDataType::Variables: {
      auto& variables = As<NetworkVariables>(value);
      // The owner is read outside the fast path, so the position that a fallback returns to is the
      // start of the list, just after the owner.
      if (!reader.ReadRef(variables.owner, kNone)) return false;
      // The fast path handles the regular case. When it gives up, it has not moved the reader, and
      // ReadArray clears whatever it left in the list.
      if (ReadVariableListDirect(reader, variables.variables)) return true;
      // Anything irregular: the general reader, from the same position,
      // makes the same reports and failures as every other array.
      return ReadArray(reader, variables.variables, 1, context, [&](NetworkVariable& variable) {
        return reader.ReadString(variable.name, kCompact) &&
               ReadRawBytes(reader, variable.value, context);
      });
    }
    case NetworkDataType::SynchronizedVariables:
      return ReadArray(reader, As<NetworkSynchronizedVariables>(value), 1, context,
                       [&](NetworkSynchronizedVariable& variable) {
                         if (!reader.ReadString(variable.name, kCompact) ||
                             !reader.ReadFloat(variable.value, NetworkCompression::UnitVarInt) ||
                             !reader.ReadString(variable.expression, kCompact)) {
                           return false;
                         }
                         // Called only when a callback is set, and only after all three parts of
                         // the variable were read. It runs during the loop, so if a later element
                         // fails, the earlier expressions have already been passed to it.
                         if (context.compileExpression != nullptr)
                           context.compileExpression(variable);
                         return true;
                       });
    case NetworkDataType::TransferAmmoInfoArray:
      return ReadArray(reader, As<NetworkTransferAmmoInfoArray>(value), 1, context,
                       [&](NetworkTransferAmmoInfo& info) {
                         return reader.ReadInt(info.count, kCompact) &&
                                reader.ReadFloat(info.value, NetworkCompression::SignedUnitByte);
                       });
    case NetworkDataType::NetworkInputMessageData:
      return ReadInputData(reader, As<NetworkInputMessageData>(value), context);
    default:
      return false;  // refused above
  }
}

// Must agree with PutVarUIntAt: 127 takes one byte, 128 takes two, 16384 takes three, and the
// largest value takes five.
int NetworkVarUIntSize(uint32_t value) {
  int bytes = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++bytes;
  }
  return bytes;
}

// The same count for 64 bits, with ten bytes at most. A negative number cast to unsigned has its
// top bit set and so takes all ten.
int NetworkVarUInt64Size(uint64_t value) {
  int bytes = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++bytes;
  }
  return bytes;
}

int NetworkIntSize(int32_t value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
      return 4;
    case NetworkCompression::VarUInt:
      // Measured by bit pattern, so each negative number takes five bytes; Compact is the form
      // that keeps small negative numbers short.
      return NetworkVarUIntSize(static_cast<uint32_t>(value));
    case NetworkCompression::Compact: {
      // Sign and magnitude: bit 0 holds the sign and the magnitude sits above it. -3 becomes 7 and
      // takes one byte, -64 becomes 129 and takes two. Subtracting from 0u avoids the signed
      // overflow that negating INT32_MIN would cause; its magnitude is then shifted out entirely,
      // leaving 1.
      const uint32_t magnitude =
          value >= 0 ? static_cast<uint32_t>(value) : 0u - static_cast<uint32_t>(value);
      return NetworkVarUIntSize((magnitude << 1) | (value < 0 ? 1u : 0u));
    }
    default:
      LstF("Unsupported compression method %d", static_cast<int>(method));
      return 0;
  }
}

int NetworkInt64Size(int64_t value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
      return 8;
    case NetworkCompression::VarUInt:
      return NetworkVarUInt64Size(static_cast<uint64_t>(value));
    default:
      LstF("Unsupported compression method %d", static_cast<int>(method));
      return 0;
  }
}

int NetworkFloatSize(float value, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::None:
    // Compact does not shorten a float; it counts the same four bytes as None.
    case NetworkCompression::Compact:
      return 4;
    case NetworkCompression::UnitByte:
    case NetworkCompression::DoubleUnitByte:
    case NetworkCompression::SignedUnitByte:
    case NetworkCompression::AngleByte:
      return 1;
    case NetworkCompression::UnitVarInt:
    case NetworkCompression::AngleVarInt:
      // The length depends on the step, so the value is quantized just to measure it: 0.5 gives
      // step 0 and one byte, while 0 gives step -127, which becomes 255 and takes two bytes.
      return NetworkIntSize(network_quantize::FloatToVarStep(value, method), kCompact);
    case NetworkCompression::Fixed8:
      return 2;
    default:
      LstF("Unsupported compression method %d", static_cast<int>(method));
      return 0;
  }
}

int NetworkStringSize(const char* text, NetworkCompression method) {
  // A null text counts as an empty one.
  if (text == nullptr) text = "";
  const int length = static_cast<int>(std::strlen(text));
  switch (method) {
    case NetworkCompression::None:
      // The text and its NUL: "abc" counts 4. The table methods add a marker byte in front of a
      // text they do not hold, which makes 5.
      return length + 1;
    case NetworkCompression::Compact:
    case NetworkCompression::ActionNames: {
      // The filter covers the frequent strings only, so it must not be asked on behalf of
      // ActionNames.
      if (method == kCompact && !NetworkFrequentStringsMayHold(text, static_cast<size_t>(length))) return length + 2;
      const DynEnum& table = method == kCompact ? NetworkFrequentStrings() : NetworkActionNames();
      const int32_t id = table.GetValue(text);
      // Adds 1 as the writer does, which matters at the edges: index 127 travels as 128 and takes
      // two bytes.
      return id != DynEnum::kNotFound ? NetworkVarUIntSize(static_cast<uint32_t>(id) + 1)
                                      : length + 2;
    }
    default:
      LstF("Unsupported compression method %d", static_cast<int>(method));
      return 0;
  }
}

int NetworkEncodedSize(NetworkDataType type, NetworkCompression method, const void* value) {
  if (!IsNetworkDataType(type)) {
    ReportBadDataType(type);
    return 0;
  }
  // These types count nothing and, unlike an invalid type, are not reported.
  if (IsNetworkMessageType(type) || type == NetworkDataType::ItemSpec) return 0;
  // Reserved24 has no wire form but still counts its figure.
  const bool accepted = type == NetworkDataType::Reserved24
                            ? method == kNone || method == kCompact
                            : NetworkAcceptsCompression(type, method);
  if (!accepted) {
    LstF("Unsupported compression method %d", static_cast<int>(method));
    return 0;
  }
  // Comes before any use of the pointer, so for these types the value is never looked at.
  if (const int fixed = FixedFigure(type); fixed != 0) return fixed;
  const auto string = [method](const RString& s) { return NetworkStringSize(s.CStr(), method); };
  switch (type) {
    case NetworkDataType::Bool:
    case NetworkDataType::Byte:
      return 1;
    case NetworkDataType::Integer:
      return NetworkIntSize(As<int32_t>(value), method);
    case NetworkDataType::Int64:
      return NetworkInt64Size(As<int64_t>(value), method);
    case NetworkDataType::Float:
      return NetworkFloatSize(As<float>(value), method);
    case NetworkDataType::String:
      return string(As<RString>(value));
    case NetworkDataType::StringB:
      return NetworkStringSize(As<InternedString>(value).CStr(), method);
    case NetworkDataType::RawData:
      return RawBytesSize(As<NetworkRawData>(value));
    case NetworkDataType::Time:
      return 4;
    case NetworkDataType::Vector:
      // Three floats, or a single packed 32-bit word for the other methods, whether direction or
      // world position.
      return method == kNone || method == kCompact ? 12 : 4;
    case NetworkDataType::Matrix:
      // Nine floats, or the ten bytes of the packed orientation.
      return method == kNone || method == kCompact ? 36 : 10;
    case NetworkDataType::Quaternion:
      return 16;
    case NetworkDataType::BoolArray: {
      const int count = As<NetworkBoolArray>(value).Size();
      // Counts one byte per element, whereas WriteBoolArray packs eight elements into each byte,
      // so the figure exceeds the written form from two elements up.
      return NetworkVarUIntSize(static_cast<uint32_t>(count)) + count;
    }
    case NetworkDataType::IntArray:
      return ArraySize(As<NetworkIntArray>(value),
                       [&](int32_t v) { return NetworkIntSize(v, method); });
    case NetworkDataType::FloatArray:
      return ArraySize(As<NetworkFloatArray>(value),
                       [&](float v) { return NetworkFloatSize(v, method); });
    case NetworkDataType::StringArray:
    case NetworkDataType::StringList:
      return ArraySize(As<NetworkStringArray>(value), string);
    case NetworkDataType::StringBArray:
      return ArraySize(As<NetworkStringBArray>(value), [&](const InternedString& v) {
        return NetworkStringSize(v.CStr(), method);
      });
    case NetworkDataType::Sentence:
      return ArraySize(As<NetworkSentence>(value).words, [&](const NetworkSentenceWord& word) {
        // The method applies to both parts of a word, as it does when the sentence is written.
        return string(word.word) + NetworkFloatSize(word.value, method);
      });
    case NetworkDataType::Ref:
      return RefSize(As<NetworkRef>(value));
    case NetworkDataType::RefArray:
      return ArraySize(As<NetworkRefArray>(value), RefSize);
    case NetworkDataType::Block16Array:
      return ArraySize(As<NetworkBlock16Array>(value), [](const NetworkBlock16&) { return 16; });
    case NetworkDataType::LocalizedString:
      return LocalizedStringSize(As<NetworkLocalizedString>(value), method);
    case NetworkDataType::LocalizedStringArray:
      return ArraySize(
          As<NetworkLocalizedStringArray>(value),
          [&](const NetworkLocalizedString& v) { return LocalizedStringSize(v, method); });
    case NetworkDataType::Variables: {
      const auto& variables = As<NetworkVariables>(value);
      // Follows the written layout: the owner, the count, then for each variable a Compact name
      // and a counted value. The caller's method is not used, just as in the writing case.
      return RefSize(variables.owner) +
             ArraySize(variables.variables, [](const NetworkVariable& variable) {
               return NetworkStringSize(variable.name.CStr(), kCompact) +
                      RawBytesSize(variable.value);
             });
    }
    case NetworkDataType::SynchronizedVariables:
      return ArraySize(As<NetworkSynchronizedVariables>(value),
                       [](const NetworkSynchronizedVariable& variable) {
                         return NetworkStringSize(variable.name.CStr(), kCompact) +
                                NetworkFloatSize(variable.value, NetworkCompression::UnitVarInt) +
                                NetworkStringSize(variable.expression.CStr(), kCompact);
                       });
    default:
      return 0;
  }
}
