/*
 * Turns script values into bytes and back, each as a type header followed by its payload.
 * ReadScriptValue runs a ValueReader over BoundedBytes, recursing into arrays, and advances the
 * caller's position only once the whole value has been read. WriteScriptValue mirrors it: Write
 * and PutType fill a scratch buffer that is appended only on success. Both directions resolve
 * types through a table, built in or installed, whose order both ends must share because built-in
 * types travel by index.
 */
#include "network/messages/script_value.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "core/diagnostics.h"
#include "core/strings/text_match.h"

namespace {

using K = ScriptValueKind;

// The order is part of the wire format. STRING stands at index 5 and travels as ~5, which is -6;
// an entry inserted above it would change the header of every type that follows.
constexpr ScriptValueType kBuiltInTypes[] = {
    {"INT32", K::Archived},  {"INT64", K::Archived},     {"SCALAR", K::Scalar},
    {"BOOL", K::Bool},       {"ARRAY", K::Array},        {"STRING", K::String},
    {"NOTHING", K::Nothing}, {"ANY", K::Nil},       {"NAMESPACE", K::Archived},
    {"IF", K::Archived},     {"WHILE", K::Archived},     {"FOR", K::Archived},
    {"SWITCH", K::Archived}, {"EXCEPTION", K::Archived}, {"WITH", K::Archived},
    {"CODE", K::Archived},
};
// These travel by name, so their order does not matter on the wire.
constexpr ScriptValueType kRegisteredTypes[] = {
    {"OBJECT", K::Object},
    {"VOID", K::Nil},
    {"TEAM_MEMBER", K::TeamMember},
};

class DefaultTypes final : public ScriptValueTypeTable {
 public:
  int BuiltInCount() const override { return static_cast<int>(std::size(kBuiltInTypes)); }
  const ScriptValueType* BuiltIn(int index) const override {
    return index >= 0 && index < BuiltInCount() ? &kBuiltInTypes[index] : nullptr;
  }
  const ScriptValueType* Find(const std::string& name) const override {
    for (const auto& type : kBuiltInTypes)
      if (EqualsIgnoringAsciiCase(type.name, name)) return &type;
    for (const auto& type : kRegisteredTypes)
      if (EqualsIgnoringAsciiCase(type.name, name)) return &type;
    return nullptr;
  }
};

std::atomic<const ScriptValueTypeTable*> installedTypes{nullptr};
std::atomic<ScriptArchivedValueLoader> archivedLoader{nullptr};
// Not reset by installing a loader, so the report appears at most once per process.
std::atomic<bool> archivedLoaderReported{false};

// Reads from a buffer that never hands out a byte past its end.
class BoundedBytes {
 public:
  BoundedBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // used_ never exceeds size_, because Take and Skip test the count before advancing; the
  // subtraction therefore cannot wrap.
  size_t Remaining() const { return size_ - used_; }
  const uint8_t* Here() const { return data_ + used_; }
  size_t Used() const { return used_; }
  bool Take(void* out, size_t count) {
    if (count > Remaining()) return false;
    if (count > 0) std::memcpy(out, Here(), count);
    used_ += count;
    return true;
  }
  bool Skip(size_t count) {
    if (count > Remaining()) return false;
    used_ += count;
    return true;
  }
  bool Int32(int32_t& out) {
    uint8_t bytes[4];
    if (!Take(bytes, 4)) return false;
    // The low byte comes first, whatever the host's byte order: FA FF FF FF reads as -6. Widening
    // to unsigned before the shift keeps the top byte out of the sign bit of an int.
    out = static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
  }
  bool Int64(int64_t& out) {
    uint8_t bytes[8];
    if (!Take(bytes, 8)) return false;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    out = static_cast<int64_t>(value);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t used_ = 0;
};

// One reader serves one outermost value, since elements_ adds up over all its nested arrays.
class ValueReader {
 public:
  ValueReader(BoundedBytes& bytes, const ScriptValueReadOptions& options)
      : bytes_(bytes), options_(options) {}

  // On failure `value` may hold part of what was read; the caller drops it.
  bool Read(ScriptValue& value, int depth) {
    // The outermost value has depth 1, so a scalar may sit inside 15 nested arrays, at depth 16,
    // but not inside 16.
    if (depth > kScriptValueMaxDepth) return false;
    const ScriptValueType* type = nullptr;
    if (!ReadType(type)) return false;
    // Array elements come through here too, so one refused type at any depth, a nil included,
    // fails the whole value.
    if (options_.remoteSender && !TakenFromRemote(type->kind)) return false;
    switch (type->kind) {
      case K::Nothing:
      case K::Nil: {
        uint8_t marker = 0;
        // The marker decides the result, not the header's type: ANY with marker 0 becomes Nothing,
        // and NOTHING with marker 1 becomes a nil.
        if (!bytes_.Take(&marker, 1)) return false;
        // Any other marker is a value with a type and no data: it counts
        // as read and changes nothing.
        if (marker == 0) {
          value = ScriptValue{};
          value.kind = K::Nothing;
        } else if (marker == 1) {
          // A nil after NOTHING, ANY or the older "VOID" is the nil of ANY.
          value = ScriptValue{};
          value.kind = K::Nil;
          value.typeName = "ANY";
        }
        return true;
      }
      case K::Scalar: {
        uint8_t raw[4];
        if (!bytes_.Take(raw, 4)) return false;
        value = ScriptValue{};
        value.kind = K::Scalar;
        std::memcpy(&value.scalar, raw, 4);
        return true;
      }
      case K::Bool: {
        uint8_t raw = 0;
        if (!bytes_.Take(&raw, 1)) return false;
        value = ScriptValue{};
        value.kind = K::Bool;
        value.flag = raw != 0;
        return true;
      }
      case K::String: {
        const auto* const start = reinterpret_cast<const char*>(bytes_.Here());
        const void* const end = std::memchr(start, 0, bytes_.Remaining());
        // A string without its terminating zero inside the buffer is refused rather than read to
        // the end.
        if (end == nullptr) return false;
        const size_t length = static_cast<size_t>(static_cast<const char*>(end) - start);
        value = ScriptValue{};
        value.kind = K::String;
        value.text.assign(start, length);
        return bytes_.Skip(length + 1);
      }
      case K::Array:
        return ReadArray(value, depth);
      case K::Object:
      case K::TeamMember:
        return ReadObject(type->kind, value);
      case K::Archived:
        return ReadArchived(*type, value);
      case K::Empty:
        break;
    }
    return false;
  }

 private:
  static bool TakenFromRemote(ScriptValueKind kind) {
    return kind == K::Scalar || kind == K::Bool || kind == K::String || kind == K::Array ||
           kind == K::Object;
  }

  bool ReadType(const ScriptValueType*& type) {
    int32_t header = 0;
    if (!bytes_.Int32(header) || header == 0) return false;
    if (header < 0) {
      // The complement maps -1 to index 0 and -6 to index 5. No negative header gives a negative
      // index, and the default table answers null for one that is too large.
      const int index = ~header;
      type = options_.types->BuiltIn(index);
      if (type == nullptr) {
        ErrF("Unknown variable type index %d", index);
        return false;
      }
      return true;
    }
    // A positive header is the length of the name that follows. It is tested before the name is
    // built, so a false length cannot read past the buffer.
    if (static_cast<size_t>(header) > bytes_.Remaining()) return false;
    const std::string name(reinterpret_cast<const char*>(bytes_.Here()),
                           static_cast<size_t>(header));
    bytes_.Skip(static_cast<size_t>(header));
    type = options_.types->Find(name);
    if (type == nullptr) {
      ErrF("Unknown variable type %s", name.c_str());
      return false;
    }
    return true;
  }

  bool ReadArray(ScriptValue& value, int depth) {
    int32_t count = 0;
    // With the line below, this bounds the count before memory is reserved for it: 11 remaining
    // bytes allow at most 2 elements.
    if (!bytes_.Int32(count) || count < 0) return false;
    // Every element needs at least its 4-byte header.
    if (static_cast<size_t>(count) > bytes_.Remaining() / 4) return false;
    // The limit covers the whole value, not one array: 3 inner arrays of 1365 elements make 3 +
    // 4095 = 4098, which is over 4096 and fails.
    elements_ += count;
    if (elements_ > kScriptValueMaxElements) return false;
    ScriptValue array;
    array.kind = K::Array;
    array.elements.resize(static_cast<size_t>(count));
    for (ScriptValue& element : array.elements) {
      if (!Read(element, depth + 1)) return false;
    }
    value = std::move(array);
    return true;
  }

  bool ReadObject(ScriptValueKind kind, ScriptValue& value) {
    int32_t creator = 0;
    int64_t id = 0;
    // Sixteen bytes in all: the creator, 4 bytes that Write fills with zero, and the id.
    if (!bytes_.Int32(creator) || !bytes_.Skip(4) || !bytes_.Int64(id)) return false;
    const NetworkId named(creator, id);
    const ScriptValueObjects* const objects = options_.objects;
    const bool found =
        !named.IsNull() && objects != nullptr &&
        (kind == K::Object ? objects->IsWorldObject(named) : objects->IsTeamMember(named));
    // An id that names nothing is still a successful read. The kind stays and the id becomes null,
    // so one missing object does not fail the array around it.
    value = ScriptValue{};
    value.kind = kind;
    value.object = found ? named : NetworkId{};
    return true;
  }

  bool ReadArchived(const ScriptValueType& type, ScriptValue& value) {
    // Tested before the loader is fetched, so neither a remote sender's bytes nor a server's ever
    // reach it.
    if (options_.remoteSender || options_.onServer) return false;
    const ScriptArchivedValueLoader loader = archivedLoader.load();
    if (loader == nullptr) {
      if (!archivedLoaderReported.exchange(true))
        LstF("ScriptArchivedValueLoader (%s): not present in this build", type.name);
      return false;
    }
    ScriptValue loaded;
    if (!loader(type, bytes_.Here(), bytes_.Remaining(), loaded)) return false;
    // Set after the loader returns, so the kind and type name follow the header whatever the
    // loader put there.
    loaded.kind = K::Archived;
    loaded.typeName = type.name;
    value = std::move(loaded);
    // The archive runs to the end of the buffer: whatever an array would
    // read after it finds nothing left, and the array fails.
    return bytes_.Skip(bytes_.Remaining());
  }

  BoundedBytes& bytes_;
  const ScriptValueReadOptions& options_;
  int elements_ = 0;
};

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

bool PutType(std::vector<uint8_t>& out, const ScriptValueTypeTable& types, ScriptValueKind kind,
             const std::string& name) {
  for (int i = 0; i < types.BuiltInCount(); ++i) {
    const ScriptValueType* const type = types.BuiltIn(i);
    // For most kinds the first built-in type of that kind will do. Many types share Archived, so
    // there the name must match as well.
    if (type->kind == kind &&
        (kind != K::Archived || EqualsIgnoringAsciiCase(type->name, name))) {
      PutInt32(out, ~i);
      return true;
    }
  }
  // Indexed by ScriptValueKind, so it must follow the order of that enum. It has no entry for
  // Archived, the last kind, which takes its name from the value instead.
  static constexpr const char* kRegisteredNames[] = {"", "NOTHING", "VOID",   "",           "",
                                                     "", "",        "OBJECT", "TEAM_MEMBER"};
  const std::string typeName =
      kind == K::Archived || kind == K::Nil ? name : kRegisteredNames[static_cast<int>(kind)];
  // The kind must match too: a name that resolves to another kind would make the reader expect a
  // different payload.
  const ScriptValueType* const type = types.Find(typeName);
  if (typeName.empty() || type == nullptr || type->kind != kind) return false;
  // OBJECT is absent from the default built-in list, so it goes out as the length 6 and its six
  // letters, 10 bytes before the payload.
  PutInt32(out, static_cast<int32_t>(typeName.size()));
  out.insert(out.end(), typeName.begin(), typeName.end());
  return true;
}

// An archived value takes the rest of the bytes, so a reader finds nothing
// after it: one that is or ends with one must come last.
bool EndsWithArchived(const ScriptValue& value) {
  if (value.kind == K::Archived) return true;
  // Only the last element matters, at each level: [1, [2, CODE]] ends with an archive, [[1, CODE],
  // 2] does not.
  return value.kind == K::Array && !value.elements.empty() && EndsWithArchived(value.elements.back());
}

std::string LastArchivedType(const ScriptValue& value) {
  // Call only when EndsWithArchived is true; otherwise the descent could reach an empty array,
  // which has no last element.
  return value.kind == K::Array ? LastArchivedType(value.elements.back()) : value.typeName;
}

// A failure may leave part of the value in `out`, so WriteScriptValue passes a buffer it can drop.
bool Write(const ScriptValue& value, std::vector<uint8_t>& out, const ScriptValueTypeTable& types) {
  switch (value.kind) {
    case K::Empty:
      ErrF("Transfer of uninitialized variables is not supported");
      return false;
    case K::TeamMember:
      ErrF("Transfer of AI structures is not supported");
      return false;
    case K::Nothing:
      if (!PutType(out, types, value.kind, "")) return false;
      out.push_back(0);
      return true;
    case K::Nil:
      // The name matters only for a table without a built-in nil. The default one has ANY at index
      // 7, so a "VOID" nil is written as -8 and comes back as ANY.
      if (!PutType(out, types, value.kind, value.typeName.empty() ? "VOID" : value.typeName))
        return false;
      out.push_back(1);
      return true;
    case K::Scalar: {
      if (!PutType(out, types, value.kind, "")) return false;
      uint8_t raw[4];
      std::memcpy(raw, &value.scalar, 4);
      out.insert(out.end(), raw, raw + 4);
      return true;
    }
    case K::Bool:
      if (!PutType(out, types, value.kind, "")) return false;
      out.push_back(value.flag ? 1 : 0);
      return true;
    case K::String:
      if (!PutType(out, types, value.kind, "")) return false;
      out.insert(out.end(), value.text.begin(), value.text.end());
      out.push_back(0);
      return true;
    case K::Array:
      // The last element is exempt, since nothing in this array follows it. Writing i + 1 < size
      // keeps an empty array from wrapping below zero.
      for (size_t i = 0; i + 1 < value.elements.size(); ++i) {
        if (EndsWithArchived(value.elements[i])) {
          LstF("Transfer of an array with a %s value before its last element is not supported",
               LastArchivedType(value.elements[i]).c_str());
          return false;
        }
      }
      if (!PutType(out, types, value.kind, "")) return false;
      PutInt32(out, static_cast<int32_t>(value.elements.size()));
      for (const ScriptValue& element : value.elements) {
        if (!Write(element, out, types)) return false;
      }
      return true;
    case K::Object: {
      if (!PutType(out, types, value.kind, "")) return false;
      PutInt32(out, value.object.creator);
      PutInt32(out, 0);
      const auto id = static_cast<uint64_t>(value.object.id);
      for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(id >> (8 * i)));
      return true;
    }
    case K::Archived:
      // Without kept bytes there is nothing to send. The archive carries no length, which is why
      // it has to come last.
      if (value.archive.empty() || !PutType(out, types, value.kind, value.typeName)) return false;
      out.insert(out.end(), value.archive.begin(), value.archive.end());
      return true;
  }
  return false;
}

}  // namespace

const ScriptValueTypeTable& DefaultScriptValueTypes() {
  static const DefaultTypes types;
  // The acquire pairs with the exchange in InstallScriptValueTypes, so a thread that sees a new
  // table also sees its contents.
  const ScriptValueTypeTable* const installed = installedTypes.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : types;
}

const ScriptValueTypeTable* InstallScriptValueTypes(const ScriptValueTypeTable* types) {
  return installedTypes.exchange(types, std::memory_order_acq_rel);
}

void InstallScriptArchivedValueLoader(ScriptArchivedValueLoader loader) {
  archivedLoader.store(loader);
}

bool ReadScriptValue(const uint8_t*& position, size_t& remaining, ScriptValue& value,
                     const ScriptValueReadOptions& options) {
  BoundedBytes bytes(position, remaining);
  ScriptValue read;
  ValueReader reader(bytes, options);
  if (!reader.Read(read, 1)) return false;
  // A typed value without data reads as nothing new.
  if (read.kind != ScriptValueKind::Empty) value = std::move(read);
  // Reached only on success. A typed value without data still moves past its bytes, 5 for a
  // built-in type, while the caller's value stays as it was.
  position += bytes.Used();
  remaining -= bytes.Used();
  return true;
}

bool ReadScriptValueFromBuffer(ScriptValue& value, const uint8_t* data, size_t size,
                               const ScriptValueReadOptions& options) {
  // `data` and `size` are this function's own copies, so the caller does not learn how much was
  // consumed, and bytes after the value are ignored.
  return ReadScriptValue(data, size, value, options);
}

bool WriteScriptValue(const ScriptValue& value, std::vector<uint8_t>& out,
                      const ScriptValueTypeTable& types) {
  // Keeps earlier contents of `out` intact when a later element of an array turns out not to be
  // writable.
  std::vector<uint8_t> written;
  if (!Write(value, written, types)) return false;
  out.insert(out.end(), written.begin(), written.end());
  return true;
}
