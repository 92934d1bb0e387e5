#pragma once
// The tagged value encoding in which engine objects save and load their
// fields. Every value is a one-byte tag and a little-endian payload; object
// pointers become 32-bit ids that the owner's table of contents (TOC) maps
// back to objects; strings go inline or as an index into a shared list.
// The owner supplies the stream, writes and reads the TOC and the string
// list, and creates the objects that references resolve to.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"

namespace zrn {

class CInputStream;
class COutputStream;
class StaticBuffer;

enum SerializeTag : uint8_t {
  kSerializeString = 0,
  kSerializeBool = 3,
  kSerializeByte = 5,
  kSerializeShort = 7,
  kSerializeUInt = 8,
  kSerializeInt = 9,
  kSerializeFloat = 10,
  kSerializeVector = 13,
  kSerializeVector4 = 14,
  kSerializeMatrix = 16,
  kSerializeBlock = 18,
  kSerializeReference = 19,
};

// A 3x4 matrix in memory order: the first, second and third axis, then the position.
using SerializeMatrix = Vector3[4];

// One object that was referenced or stored. The owner fills in where its data
// lies and whether it was stored; entries are ordered by data start.
struct SerializeTocEntry {
  // Four-character code, low byte first; 0 while not given.
  uint32_t type = 0;
  int32_t classNameIndex = -1;
  // While writing: the object.
  const void* object = nullptr;
  uint32_t dataStart = 0;
  uint32_t dataSize = 0;
  bool stored = false;
  // The object's id in the stream: unique, non-zero, counted per stream.
  uint32_t id = 0;
};

class SerializeOutputAdapter {
 public:
  // strings may be null; texts interned in it are written by index.
  SerializeOutputAdapter(COutputStream& stream, StaticBuffer* strings);

  void WriteBool(bool value);
  void WriteByte(uint8_t value);
  void WriteShort(int16_t value);
  void WriteUInt(uint32_t value);
  void WriteInt(int32_t value);
  void WriteFloat(float value);
  void WriteVector(const Vector3& value);
  void WriteVector4(const float (&value)[4]);
  void WriteMatrix(const SerializeMatrix& value);
  void WriteBlock(const uint32_t (&value)[6]);
  // Null, an index into the string list, or the length and the characters.
  void WriteString(const char* text);
  void WriteReference(uint32_t type, const void* object);

  // 0 for null; otherwise the object's id, entering it in the TOC the first
  // time. A known entry without a type takes the given one.
  uint32_t ObjectId(uint32_t type, const void* object);
  // The text's index in the string list, appended the first time.
  uint32_t StringIndex(const char* text);

  std::vector<SerializeTocEntry>& Toc() { return toc_; }
  const std::vector<SerializeTocEntry>& Toc() const { return toc_; }
  const std::vector<const char*>& Strings() const { return strings_; }
  // Whether the stream took fewer bytes than it was given.
  bool WriteFailed() const { return writeFailed_; }

 private:
  struct ObjectRecord {
    const void* object;
    uint32_t entry;
  };
  struct StringRecord {
    const char* text;
    uint32_t index;
  };

  void Put(SerializeTag tag, const void* payload, uint32_t size);

  std::vector<ObjectRecord> objects_;
  std::vector<SerializeTocEntry> toc_;
  std::vector<const char*> strings_;
  COutputStream* stream_;
  StaticBuffer* staticBuffer_;
  std::vector<StringRecord> stringMap_;
  bool writeFailed_ = false;
};

class SerializeInputAdapter {
 public:
  // The longest inline string is one byte shorter.
  static constexpr uint32_t kStringBufferSize = 16384;

  explicit SerializeInputAdapter(CInputStream& stream);
  ~SerializeInputAdapter();
  SerializeInputAdapter(const SerializeInputAdapter&) = delete;
  SerializeInputAdapter& operator=(const SerializeInputAdapter&) = delete;

  // The owner's tables: the TOC (its ids fill the id map), the class names
  // that entries point at, and the string list.
  void SetToc(std::vector<SerializeTocEntry> entries);
  void SetClassNames(std::vector<const char*> names) { classNames_ = std::move(names); }
  void SetStrings(std::vector<const char*> strings) { strings_ = std::move(strings); }
  // The object created for a TOC entry.
  void SetCreatedObject(uint32_t entry, void* object);
  // The entry whose data is being read; -1 reads without skipping nested data.
  void SetCurrentEntry(int32_t entry) { current_ = entry; }
  int32_t CurrentEntry() const { return current_; }
  const std::vector<SerializeTocEntry>& Toc() const { return toc_; }

  bool ReadBool();
  uint8_t ReadByte();
  int16_t ReadShort();
  uint32_t ReadUInt();
  int32_t ReadInt();
  float ReadFloat();
  Vector3 ReadVector();
  void ReadVector4(float (&value)[4]);
  void ReadMatrix(SerializeMatrix& value);
  void ReadBlock(uint32_t (&value)[6]);
  // Null, a string-list entry, or an inline text in this adapter's buffer,
  // valid until the next string is read.
  const char* ReadString();
  // The created object of the referenced entry, or null (logged when the
  // reference cannot be resolved).
  void* ReadReference(uint32_t expectedType);
  // The same, null for an entry stored under another type.
  void* ReadTypedReference(uint32_t type);

  // Set by a short read, a string longer than the buffer or an index outside
  // the string list; the values read since are undefined.
  bool ReadError() const { return readError_; }

 private:
  struct IdRecord {
    uint32_t id;
    uint32_t entry;
  };

  // Skips the data of objects stored inside the current one's.
  void SkipNestedData();
  void RawRead(void* destination, uint32_t size);
  void ReadTag();
  void ReadTagged(void* value, uint32_t size);
  // One tagged plain value; zero when it cannot be read.
  template <class Value>
  Value ReadTaggedValue();
  int32_t FindEntry(uint32_t id) const;

  std::vector<IdRecord> ids_;
  std::vector<SerializeTocEntry> toc_;
  std::vector<const char*> classNames_;
  CInputStream* stream_;
  std::vector<const char*> strings_;
  bool readError_ = false;
  std::vector<void*> created_;
  int32_t current_ = -1;
  std::unique_ptr<char[]> text_;
};

}  // namespace zrn
