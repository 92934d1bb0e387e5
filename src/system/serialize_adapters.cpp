/*
 * Turns values into a tagged byte stream and back: one tag byte, then the value's raw bytes as
 * they lie in memory. Object pointers become ids, which the output side hands out while filling
 * its table of contents; the input side resolves them through the table given to SetToc and the
 * objects given to SetCreatedObject, so both must come before references are read. Strings go
 * inline or as an index into a shared table. Failures do not stop the work: they raise
 * writeFailed_ or readError_, and later calls carry on.
 */
#include "src/system/serialize_adapters.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/zrn/input_stream.h"
#include "src/system/engine_log.h"
#include "src/system/static_buffer.h"
#include "src/system/streams.h"

namespace zrn {
namespace {

// Marks the length word of a string as an index: index 3 is stored as 0x80000003.
constexpr uint32_t kIndexedString = 0x80000000u;
// As an unsigned word this has the index bit set too, so a reader must test for it before testing
// kIndexedString.
constexpr int32_t kNullString = -1;

// The largest payload: a matrix of twelve floats.
constexpr uint32_t kMaxPayload = 48;

// std::less orders unrelated pointers consistently, which the plain operator does not promise; the
// binary searches depend on that.
bool ObjectBefore(const void* a, const void* b) {
  return std::less<const void*>()(a, b);
}

// Compares addresses, not characters.
bool TextBefore(const char* a, const char* b) {
  return std::less<const char*>()(a, b);
}

// A type code as its four characters, low byte first; four spaces for none.
struct TypeText {
  // Code 0x44434241 becomes "ABCD".
  explicit TypeText(uint32_t type) {
    for (int i = 0; i < 4; ++i) {
      text[i] = type == 0 ? ' ' : static_cast<char>(type >> (8 * i));
    }
    text[4] = 0;
  }
  char text[5];
};

}  // namespace

// Output -----------------------------------------------------------------------

SerializeOutputAdapter::SerializeOutputAdapter(COutputStream& stream, StaticBuffer* strings)
    : stream_(&stream), staticBuffer_(strings) {}

// Tag and payload go out in a single Write. The size must not exceed kMaxPayload, which is what
// the local buffer is made for.
void SerializeOutputAdapter::Put(SerializeTag tag, const void* payload, uint32_t size) {
  unsigned char bytes[1 + kMaxPayload];
  bytes[0] = tag;
  std::memcpy(bytes + 1, payload, size);
  if (stream_->Write(bytes, size + 1) != size + 1) writeFailed_ = true;
}

void SerializeOutputAdapter::WriteBool(bool value) {
  // Normalized to 1 because ReadBool takes only that value as true.
  const uint8_t byte = value ? 1 : 0;
  Put(kSerializeBool, &byte, 1);
}

void SerializeOutputAdapter::WriteByte(uint8_t value) {
  Put(kSerializeByte, &value, 1);
}

void SerializeOutputAdapter::WriteShort(int16_t value) {
  Put(kSerializeShort, &value, sizeof value);
}

void SerializeOutputAdapter::WriteUInt(uint32_t value) {
  Put(kSerializeUInt, &value, sizeof value);
}

void SerializeOutputAdapter::WriteInt(int32_t value) {
  Put(kSerializeInt, &value, sizeof value);
}

void SerializeOutputAdapter::WriteFloat(float value) {
  Put(kSerializeFloat, &value, sizeof value);
}

void SerializeOutputAdapter::WriteVector(const Vector3& value) {
  const float floats[3] = {value.x, value.y, value.z};
  Put(kSerializeVector, floats, sizeof floats);
}

void SerializeOutputAdapter::WriteVector4(const float (&value)[4]) {
  Put(kSerializeVector4, value, sizeof value);
}

void SerializeOutputAdapter::WriteMatrix(const SerializeMatrix& value) {
  // Stored as the third, second and first axis, then the position.
  const Vector3 order[4] = {value[2], value[1], value[0], value[3]};
  float floats[12];
  for (int i = 0; i < 4; ++i) {
    floats[3 * i] = order[i].x;
    floats[3 * i + 1] = order[i].y;
    floats[3 * i + 2] = order[i].z;
  }
  Put(kSerializeMatrix, floats, sizeof floats);
}

void SerializeOutputAdapter::WriteBlock(const uint32_t (&value)[6]) {
  Put(kSerializeBlock, value, sizeof value);
}

// Writes the string tag, then an int with a tag of its own, then the characters without a
// terminator. "abc" takes 1 + 1 + 4 + 3 = 9 bytes. The int is -1 for null, an index with the top
// bit set, or the length.
void SerializeOutputAdapter::WriteString(const char* text) {
  const uint8_t tag = kSerializeString;
  if (stream_->Write(&tag, 1) != 1) writeFailed_ = true;
  if (text == nullptr) {
    WriteInt(kNullString);
    return;
  }
  // Only texts found in the static buffer go by index; without such a buffer every text is written
  // inline.
  if (staticBuffer_ != nullptr && staticBuffer_->Contains(text) &&
      staticBuffer_->Find(text) != nullptr) {
    WriteInt(static_cast<int32_t>(StringIndex(text) | kIndexedString));
    return;
  }
  const auto length = static_cast<uint32_t>(std::strlen(text));
  WriteInt(static_cast<int32_t>(length));
  if (length > 0 && stream_->Write(text, length) != length) writeFailed_ = true;
}

// Stores just the id. The object's own data is not written here, but ObjectId enters the object in
// the table of contents.
void SerializeOutputAdapter::WriteReference(uint32_t type, const void* object) {
  const uint8_t tag = kSerializeReference;
  if (stream_->Write(&tag, 1) != 1) writeFailed_ = true;
  WriteInt(static_cast<int32_t>(ObjectId(type, object)));
}

// Gives an object the same id at each mention. objects_ is sorted by address for the search, while
// toc_ keeps the order of first mention; a record's entry links the two. Id 0 is kept for null, so
// the first object gets 1.
uint32_t SerializeOutputAdapter::ObjectId(uint32_t type, const void* object) {
  if (object == nullptr) return 0;
  const auto found = std::lower_bound(
      objects_.begin(), objects_.end(), object,
      [](const ObjectRecord& record, const void* key) { return ObjectBefore(record.object, key); });
  if (found != objects_.end() && found->object == object) {
    SerializeTocEntry& entry = toc_[found->entry];
    // An object first mentioned without a type takes it from a later mention; a type once set
    // stays.
    if (entry.type == 0) entry.type = type;
    return entry.id;
  }
  const auto index = static_cast<uint32_t>(toc_.size());
  SerializeTocEntry entry;
  entry.type = type;
  entry.object = object;
  // Ids count the stream's objects, so equal saves give equal bytes.
  entry.id = index + 1;
  toc_.push_back(entry);
  // Inserting at the position the search found keeps objects_ sorted. The iterator is still good
  // because only toc_ has changed since.
  objects_.insert(found, ObjectRecord{object, index});
  return entry.id;
}

// Numbers strings from 0 in order of first use. Equal texts at different addresses get separate
// indices.
uint32_t SerializeOutputAdapter::StringIndex(const char* text) {
  const auto found = std::lower_bound(
      stringMap_.begin(), stringMap_.end(), text,
      [](const StringRecord& record, const char* key) { return TextBefore(record.text, key); });
  if (found != stringMap_.end() && found->text == text) return found->index;
  const auto index = static_cast<uint32_t>(strings_.size());
  strings_.push_back(text);
  stringMap_.insert(found, StringRecord{text, index});
  return index;
}

// Input ------------------------------------------------------------------------

SerializeInputAdapter::SerializeInputAdapter(CInputStream& stream) : stream_(&stream) {}

SerializeInputAdapter::~SerializeInputAdapter() = default;

// Starts over with no created objects, so call it before SetCreatedObject. created_ runs parallel
// to toc_, and ids_ is a copy of the ids sorted for FindEntry.
void SerializeInputAdapter::SetToc(std::vector<SerializeTocEntry> entries) {
  toc_ = std::move(entries);
  created_.assign(toc_.size(), nullptr);
  ids_.clear();
  ids_.reserve(toc_.size());
  for (uint32_t i = 0; i < toc_.size(); ++i) ids_.push_back(IdRecord{toc_[i].id, i});
  // The first entry of an id wins.
  std::stable_sort(ids_.begin(), ids_.end(),
                   [](const IdRecord& a, const IdRecord& b) { return a.id < b.id; });
}

void SerializeInputAdapter::SetCreatedObject(uint32_t entry, void* object) {
  if (entry < created_.size()) created_[entry] = object;
}

// Returns a position in toc_, or -1 for an unknown id.
int32_t SerializeInputAdapter::FindEntry(uint32_t id) const {
  const auto found =
      std::lower_bound(ids_.begin(), ids_.end(), id,
                       [](const IdRecord& record, uint32_t key) { return record.id < key; });
  return found != ids_.end() && found->id == id ? static_cast<int32_t>(found->entry) : -1;
}

// Moves the stream past data of other objects embedded in the one being read, so its values appear
// contiguous. Relies on toc_ being ordered by dataStart; a negative current_ turns it off.
void SerializeInputAdapter::SkipNestedData() {
  if (current_ < 0) return;
  const uint64_t start = stream_->Tell();
  uint64_t position = start;
  const auto count = static_cast<int64_t>(toc_.size());
  // At position 100, with entries 100 to 140, 110 to 120 and 140 to 160 next, the first moves the
  // position to 140, the inner loop passes the second as already covered, and another round goes
  // on to 160.
  while (current_ + 1 < count && position >= toc_[current_ + 1].dataStart) {
    ++current_;
    position += toc_[current_].dataSize;
    while (current_ + 1 < count &&
           uint64_t{toc_[current_ + 1].dataStart} + toc_[current_ + 1].dataSize <= position) {
      ++current_;
    }
  }
  // Seeks once, after all the jumps are added up, and not at all when nothing was embedded here.
  if (position != start) stream_->Seek(position);
}

void SerializeInputAdapter::RawRead(void* destination, uint32_t size) {
  SkipNestedData();
  const uint32_t delivered = stream_->Read(destination, size);
  if (delivered != size) {
    // Missing bytes become zero, so callers never see uninitialized memory after a short read.
    std::memset(static_cast<char*>(destination) + delivered, 0, size - delivered);
    readError_ = true;
  }
}

void SerializeInputAdapter::ReadTag() {
  // The tag is not checked: a mismatch is not detected.
  uint8_t tag = 0;
  RawRead(&tag, 1);
}

// Values have to be read in the order and with the widths they were written; a different width
// would shift everything that follows.
void SerializeInputAdapter::ReadTagged(void* value, uint32_t size) {
  ReadTag();
  RawRead(value, size);
}

bool SerializeInputAdapter::ReadBool() {
  return ReadByte() == 1;
}

// Copies raw bytes into the value, so it suits only plain types such as the integers and float
// used below.
template <class Value>
Value SerializeInputAdapter::ReadTaggedValue() {
  Value value{};
  ReadTagged(&value, sizeof value);
  return value;
}

uint8_t SerializeInputAdapter::ReadByte() {
  return ReadTaggedValue<uint8_t>();
}

int16_t SerializeInputAdapter::ReadShort() {
  return ReadTaggedValue<int16_t>();
}

uint32_t SerializeInputAdapter::ReadUInt() {
  return ReadTaggedValue<uint32_t>();
}

int32_t SerializeInputAdapter::ReadInt() {
  return ReadTaggedValue<int32_t>();
}

float SerializeInputAdapter::ReadFloat() {
  return ReadTaggedValue<float>();
}

Vector3 SerializeInputAdapter::ReadVector() {
  float floats[3];
  ReadTagged(floats, sizeof floats);
  return Vector3(floats[0], floats[1], floats[2]);
}

void SerializeInputAdapter::ReadVector4(float (&value)[4]) {
  ReadTagged(value, sizeof value);
}

void SerializeInputAdapter::ReadMatrix(SerializeMatrix& value) {
  float floats[12];
  ReadTagged(floats, sizeof floats);
  // Stored as the third, second and first axis, then the position.
  static constexpr int kMemoryIndex[4] = {2, 1, 0, 3};
  for (int i = 0; i < 4; ++i) {
    value[kMemoryIndex[i]] = Vector3(floats[3 * i], floats[3 * i + 1], floats[3 * i + 2]);
  }
}

void SerializeInputAdapter::ReadBlock(uint32_t (&value)[6]) {
  ReadTagged(value, sizeof value);
}

// An inline string is returned in a buffer that the next inline string overwrites; copy it if it
// must last longer. Null means a stored null or a failure, which readError_ tells apart.
const char* SerializeInputAdapter::ReadString() {
  ReadTag();
  const int32_t stored = ReadInt();
  if (stored == kNullString) return nullptr;
  const auto value = static_cast<uint32_t>(stored);
  if ((value & kIndexedString) != 0) {
    const uint32_t index = value & ~kIndexedString;
    if (index < strings_.size()) return strings_[index];
    readError_ = true;
    return nullptr;
  }
  // One byte of the buffer is needed for the terminator, so a length equal to its size is already
  // too long. Skipping the characters leaves the stream at the next value.
  if (value >= kStringBufferSize) {
    stream_->Skip(value);
    readError_ = true;
    return nullptr;
  }
  if (text_ == nullptr) text_ = std::make_unique<char[]>(kStringBufferSize);
  // The characters directly follow their length, so they are read without another look for
  // embedded data.
  const uint32_t delivered = value > 0 ? stream_->Read(text_.get(), value) : 0;
  if (delivered != value) readError_ = true;
  // Terminates after the bytes that arrived, so a cut string is returned shortened.
  text_[delivered] = 0;
  return text_.get();
}

// The strict and silent form: an unknown id, another type or an object not stored gives null
// without a log line. The tag and id are consumed in each case, so reading can go on.
void* SerializeInputAdapter::ReadTypedReference(uint32_t type) {
  ReadTag();
  const auto id = static_cast<uint32_t>(ReadInt());
  if (id == 0) return nullptr;
  const int32_t index = FindEntry(id);
  if (index < 0 || toc_[index].type != type || !toc_[index].stored) return nullptr;
  return created_[index];
}

// The lenient form: a differing type is only logged and the object is still returned, so the
// caller must be ready for another type. An expected type of 0 accepts any without a message.
void* SerializeInputAdapter::ReadReference(uint32_t expectedType) {
  ReadTag();
  const auto id = static_cast<uint32_t>(ReadInt());
  if (id == 0) return nullptr;
  const int32_t index = FindEntry(id);
  if (index < 0) {
    EngineLog(kLogError, kLogChannelSerialize,
              "SerializeInputAdapter::ReadReference - Object not presented in TOC. Type '%s'",
              TypeText(expectedType).text);
    return nullptr;
  }
  const SerializeTocEntry& entry = toc_[index];
  if (expectedType != 0 && expectedType != entry.type) {
    EngineLog(kLogInformation, kLogChannelSerialize,
              "Referencing object as different type. Stored type '%s', referenced as '%s'",
              TypeText(entry.type).text, TypeText(expectedType).text);
  }
  if (entry.stored && created_[index] != nullptr) return created_[index];
  // Used only in the messages below; an index out of range or an empty slot gives "NULL" instead
  // of a bad access.
  const char* const className =
      entry.classNameIndex >= 0 && static_cast<size_t>(entry.classNameIndex) < classNames_.size() &&
              classNames_[entry.classNameIndex] != nullptr
          ? classNames_[entry.classNameIndex]
          : "NULL";
  // An object that was stored but not created is logged as an error; one never stored is only
  // information. Both give null.
  if (entry.stored) {
    EngineLog(kLogError, kLogChannelSerialize,
              "SerializeInputAdapter::ReadReference - Not created object. Type '%s', Class '%s'",
              TypeText(expectedType).text, className);
  } else {
    EngineLog(kLogInformation, kLogChannelSerialize,
              "SerializeInputAdapter::ReadReference - Not stored object. Type '%s', Class '%s'",
              TypeText(expectedType).text, className);
  }
  return nullptr;
}

}  // namespace zrn
