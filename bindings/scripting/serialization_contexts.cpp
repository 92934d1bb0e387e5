/*
 * Moves script values between variables and three kinds of store: a little-endian byte stream, a
 * tagged compact pack and a plain list of parameter objects. The stream and compact contexts
 * supply the reads and writes of single values and leave instances outside the "Object" classes to
 * the base serializer. World objects travel as a network id in the stream and not at all in the
 * compact form. Stream bytes carry no type marks, so a reader must ask for the same kinds in the
 * same order as the writer put them.
 */
#include "bindings/scripting/serialization_contexts.h"

#include <cstring>
#include <utility>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/value_pack.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_object.h"
#include "src/script/vm/script_context.h"

namespace game {

namespace {

// The fewest bytes one item of type takes in a stream: a vector its three
// floats, everything else at least an int32 (a count, a length or a value).
uint32_t SmallestStreamItem(const zrn::VarType* type) {
  // A null type counts as 4 too. This is a lower bound for CountFits, not the real size: a world
  // object takes 12 bytes, 4 for the creator and 8 for the id.
  return type != nullptr && type->Kind() == zrn::kKindVector ? 12u : 4u;
}

// Byte by byte, so the layout does not depend on the host (the compiler
// makes one store of it on a little-endian one).
void PutLittleEndian32(uint8_t* bytes, uint32_t value) {
  // 0x12345678 is stored as 78 56 34 12.
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
  bytes[2] = static_cast<uint8_t>(value >> 16);
  bytes[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t GetLittleEndian32(const uint8_t* bytes) {
  // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

NetworkObject* LookUpInManager(const NetworkId& id) {
  return GetNetworkManager().GetObject(id);
}

zrn::ScriptContext* ContextOf(const zrn::Class& cls) {
  // The class's own module knows its context best; the current one is only the fallback and may be
  // null, which the caller has to check.
  if (cls.Module() != nullptr && cls.Module()->Context() != nullptr) {
    return cls.Module()->Context();
  }
  return zrn::ScriptContext::Current();
}

bool IsStaticArrayForm(const zrn::Variable& variable) {
  if (!variable.IsStaticArray() || variable.ElementCount() == 0) return false;
  // A lone vector is flagged as an array of its three floats.
  return variable.Kind() != zrn::kKindVector || variable.dim2 > 1;
}

bool IsOwningReference(const zrn::Variable& variable) {
  // All three flags are masked but only autoptr may remain, so an autoptr that is also static or
  // const does not count as owning.
  return (variable.flags & (zrn::kVarAutoptr | zrn::kVarStatic | zrn::kVarConst)) ==
         zrn::kVarAutoptr;
}

// Copies one class reference cell of variable: a counted reference through
// its tracker, any other by its pointer. An owning reference is not
// copied, as two holders would give the same instance back twice.
bool CopyReference(const zrn::Variable& variable, const void* from, void* to) {
  if (IsOwningReference(variable)) return false;
  if (!zrn::VarType::IsStrongClassRef(variable)) {
    std::memcpy(to, from, sizeof(void*));
    return true;
  }
  zrn::WeakPtrTracker* source = nullptr;
  // The cell holds a tracker, not the instance. The target gets its reference through Get; copying
  // the cell's bytes would bypass that call. An empty source cell passes null on.
  std::memcpy(&source, from, sizeof(source));
  zrn::WeakPtrBase* const target = source != nullptr ? source->Target() : nullptr;
  zrn::WeakPtrTracker::Get(*static_cast<zrn::WeakPtrTracker**>(to), target);
  return true;
}

// Copies one member's value (all kinds, static arrays element by element).
bool CopyMember(zrn::ScriptContext& context, const zrn::MemberVariable& member, void* from,
                void* to) {
  // The cell of a static array holds a pointer to its storage. The elements are copied, not the
  // pointer, so the two instances do not end up sharing one storage.
  if (IsStaticArrayForm(member)) {
    char* source = nullptr;
    char* target = nullptr;
    std::memcpy(&source, from, sizeof(source));
    std::memcpy(&target, to, sizeof(target));
    if (source == nullptr || target == nullptr) return false;
    const uint32_t units = member.ElementCount();
    switch (member.Kind()) {
      case 1:
      case zrn::kKindInt:
      case zrn::kKindFloat:
      case zrn::kKindVector:
        // Units are 4 bytes each, and a vector array counts its floats: two vectors are 6 units,
        // 24 bytes.
        std::memcpy(target, source, static_cast<size_t>(units) * 4u);
        return true;
      case zrn::kKindString:
        for (uint32_t n = 0; n < units; ++n) {
          const char* text = nullptr;
          std::memcpy(&text, source + n * sizeof(text), sizeof(text));
          // Strings go one by one through the context, since a block copy would only duplicate the
          // text pointers.
          context.SetString(text, &member, reinterpret_cast<const char**>(target + n * sizeof(text)),
                            true);
        }
        return true;
      case zrn::kKindClass: {
        bool ok = true;
        for (uint32_t n = 0; n < units; ++n) {
          // The copy stands left of "&& ok", so the remaining elements are still copied after one
          // has failed.
          ok = CopyReference(member, source + n * sizeof(void*), target + n * sizeof(void*)) && ok;
        }
        return ok;
      }
      default:
        return true;
    }
  }
  switch (member.Kind()) {
    case 1:
    case zrn::kKindInt:
    case zrn::kKindFloat:
      std::memcpy(to, from, 4);
      return true;
    case zrn::kKindVector: {
      // The cell of a lone vector points to its three floats, so both pointers are fetched before
      // the 12 bytes are copied.
      const float* source = nullptr;
      float* target = nullptr;
      std::memcpy(&source, from, sizeof(source));
      std::memcpy(&target, to, sizeof(target));
      if (source == nullptr || target == nullptr) return false;
      std::memcpy(target, source, 12);
      return true;
    }
    case zrn::kKindString: {
      const char* text = nullptr;
      std::memcpy(&text, from, sizeof(text));
      context.SetString(text, &member, static_cast<const char**>(to), true);
      return true;
    }
    case zrn::kKindClass:
      return CopyReference(member, from, to);
    // A kind without a case leaves the target as it was and counts as copied.
    default:
      return true;
  }
}

}  // namespace

bool IsWorldObjectClass(const zrn::Class& cls) {
  // This test picks the form of an instance in the bytes, a network id or its members. Reader and
  // writer must get the same answer for a class, or everything after it is read out of step.
  return cls.IsInheritedByName("Object");
}

// ---- stream contexts ----

ParamsReadContextQStream::ParamsReadContextQStream(QIStream& in, NetworkObjectLookup lookup)
    : in_(in), lookup_(lookup ? std::move(lookup) : NetworkObjectLookup(&LookUpInManager)) {}

// An empty lookup falls back to the network manager's objects.
ParamsReadContextQStream::ParamsReadContextQStream(zrn::Class* cls, QIStream& in,
                                                   NetworkObjectLookup lookup)
    : ParamsReadContext(cls),
      in_(in),
      lookup_(lookup ? std::move(lookup) : NetworkObjectLookup(&LookUpInManager)) {}

uint64_t ParamsReadContextQStream::BytesLeft() const {
  const uint64_t size = in_.GetDataSize();
  const uint64_t at = in_.Tell();
  // A position beyond the end gives 0; the unsigned difference would wrap to a huge count and let
  // any length pass.
  return at < size ? size - at : 0;
}

bool ParamsReadContextQStream::Take(void* destination, uint32_t size) {
  if (in_.IsEof()) return false;
  // One byte found is enough for success, as in TakeWords.
  return in_.Read(destination, size) > 0;
}

int ParamsReadContextQStream::TakeWords(uint32_t* words, uint32_t count) {
  // Past the end flag nothing is read; a read reaching the end fills the
  // missing bytes with 0xFF and counts when it found some.
  if (in_.IsEof() || count > 3) return kNothingRead;
  uint8_t bytes[12];
  const uint64_t found = in_.Read(bytes, 4 * count);
  for (uint32_t n = 0; n < count; ++n) words[n] = GetLittleEndian32(bytes + 4 * n);
  // Three outcomes: with only 05 00 left, one word becomes 0xFFFF0005 and counts as read; with no
  // byte found the words are all 0xFF and the result is kFilledOnly.
  return found > 0 ? kRead : kFilledOnly;
}

bool ParamsReadContextQStream::ReadInt(int32_t* value) {
  uint32_t word = 0;
  const int taken = TakeWords(&word, 1);
  // A failed read can still change the value: kFilledOnly stores -1, while kNothingRead leaves it
  // alone.
  if (taken != kNothingRead) *value = static_cast<int32_t>(word);
  return taken == kRead;
}

bool ParamsReadContextQStream::ReadFloat(float* value) {
  uint32_t word = 0;
  const int taken = TakeWords(&word, 1);
  // Copied as bits, so a word of filling alone arrives as a NaN.
  if (taken != kNothingRead) std::memcpy(value, &word, 4);
  return taken == kRead;
}

bool ParamsReadContextQStream::ReadVector(float* xyz) {
  uint32_t words[3] = {};
  const int taken = TakeWords(words, 3);
  // The three floats are taken in one read, so a vector cut short still counts as read, its
  // missing bytes filled.
  if (taken != kNothingRead) std::memcpy(xyz, words, 12);
  return taken == kRead;
}

bool ParamsReadContextQStream::ReadString(std::string& text) {
  if (in_.IsEof()) {
    // Only this failure clears the text; the ones below leave the caller's old text in place.
    text.clear();
    return false;
  }
  int32_t length = 0;
  if (!ReadInt(&length) || in_.IsEof()) return false;
  // Checked before the resize, so a length of two billion with ten bytes left fails without
  // claiming the memory.
  if (length < 0 || static_cast<uint64_t>(length) > BytesLeft()) return false;
  text.resize(static_cast<size_t>(length));
  if (length > 0) in_.Read(text.data(), static_cast<uint64_t>(length));
  return true;
}

bool ParamsReadContextQStream::ReadInstance(zrn::Instance*& instance, zrn::Class& cls) {
  if (!IsWorldObjectClass(cls)) return ScriptSerializer::ReadInstance(instance, cls);
  int32_t creator = 0;
  uint8_t idBytes[8];
  if (!ReadInt(&creator)) return false;
  // All 12 bytes are taken before the creator is looked at, so a null reference keeps the stream
  // in step as well.
  if (!Take(idBytes, 8)) return false;
  int64_t id = 0;
  // The lowest byte comes first: 01 02 followed by six zeros is id 513.
  for (int n = 0; n < 8; ++n) id |= static_cast<int64_t>(idBytes[n]) << (8 * n);
  instance = nullptr;
  // Creator 0 stands for no object: a successful read of null, without a lookup.
  if (creator == 0) return true;
  NetworkObject* const object = lookup_(NetworkId(creator, id));
  // An object of another class than the variable's would be used through
  // the wrong layout: it reads as null.
  auto* const found = dynamic_cast<zrn::Instance*>(object);
  if (found != nullptr && found->GetClass() != nullptr && found->GetClass()->IsInherited(&cls)) {
    instance = found;
    // The world owns it: a refused entry must not give it back.
    MarkReferenceRead();
  }
  // An object that is not found, or has the wrong class, is still a successful read, since its
  // bytes have been consumed.
  return true;
}

bool ParamsReadContextQStream::CountFits(int32_t count, const zrn::VarType* first,
                                         const zrn::VarType* second) {
  uint64_t item = SmallestStreamItem(first);
  if (second != nullptr) item += SmallestStreamItem(second);
  // Dividing the bytes left avoids the overflow that count times item could have. For pairs of a
  // string and a vector an item is 4 + 12 = 16 bytes, so with 100 bytes left a count of 6 passes
  // and 7 is refused.
  return count >= 0 && static_cast<uint64_t>(count) <= BytesLeft() / item;
}

// The stream's kind is found once here, which spares Put a cast on each write.
ParamsWriteContextQStream::ParamsWriteContextQStream(QOStream& out)
    : out_(out), memoryOnly_(dynamic_cast<QOStrStream*>(&out) != nullptr) {}

ParamsWriteContextQStream::ParamsWriteContextQStream(zrn::Class* cls, QOStream& out)
    : ParamsWriteContext(cls), out_(out), memoryOnly_(dynamic_cast<QOStrStream*>(&out) != nullptr) {}

bool ParamsWriteContextQStream::Put(const void* bytes, size_t size) {
  out_.Write(bytes, size);
  // A memory stream grows and never fails: only other streams are asked.
  return memoryOnly_ || !out_.IsFail();
}

bool ParamsWriteContextQStream::WriteInt(int32_t value) {
  uint8_t bytes[4];
  PutLittleEndian32(bytes, static_cast<uint32_t>(value));
  return Put(bytes, 4);
}

bool ParamsWriteContextQStream::WriteFloat(float value) {
  uint32_t bits = 0;
  // The bits are copied, not converted: 1.0 is 0x3F800000 and goes out as 00 00 80 3F.
  std::memcpy(&bits, &value, 4);
  uint8_t bytes[4];
  PutLittleEndian32(bytes, bits);
  return Put(bytes, 4);
}

bool ParamsWriteContextQStream::WriteVector(const float* xyz) {
  uint8_t bytes[12];
  for (int n = 0; n < 3; ++n) {
    uint32_t bits = 0;
    std::memcpy(&bits, &xyz[n], 4);
    PutLittleEndian32(bytes + 4 * n, bits);
  }
  return Put(bytes, 12);
}

bool ParamsWriteContextQStream::WriteString(const char* text) {
  // Null goes out like an empty string, so a reader cannot tell them apart. No terminator is
  // written: "ab" is 02 00 00 00 61 62.
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  // The length travels as an int32, and this is the largest one.
  if (length > 0x7FFFFFFF) return false;
  if (!WriteInt(static_cast<int32_t>(length))) return false;
  return length == 0 || Put(text, length);
}

bool ParamsWriteContextQStream::WriteInstance(zrn::Instance* instance, zrn::Class& cls) {
  if (!IsWorldObjectClass(cls)) return ScriptSerializer::WriteInstance(instance, cls);
  auto* const object = dynamic_cast<NetworkObject*>(instance);
  // Null and instances that are no network object send a default id, so the entry has 12 bytes in
  // each case.
  const NetworkId id = object != nullptr ? object->GetNetworkId() : NetworkId();
  uint8_t idBytes[8];
  // Made unsigned first, so the shifts work on the plain bits of a negative id too.
  for (int n = 0; n < 8; ++n) idBytes[n] = static_cast<uint8_t>(static_cast<uint64_t>(id.id) >> (8 * n));
  return WriteInt(id.creator) && Put(idBytes, 8);
}

// ---- compact contexts ----

ParamsReadContextBin::ParamsReadContextBin(ValuePackReader& in) : in_(in) {}

ParamsReadContextBin::ParamsReadContextBin(zrn::Class* cls, ValuePackReader& in)
    : ParamsReadContext(cls), in_(in) {}

namespace {

// One whole tagged value: a string's bytes go with its header, so that a
// value of the wrong kind is passed over entirely.
ValuePackValue ReadWholeValue(ValuePackReader& in) {
  const ValuePackValue read = in.ReadValue();
  // If an int is wanted and "abc" comes, the header and its 3 bytes are both consumed, and the
  // next read starts at the next value.
  if (read.kind == ValuePackValue::kStringHeader &&
      !in.Skip(static_cast<size_t>(read.unsignedValue))) {
    return {};
  }
  return read;
}

}  // namespace

bool ParamsReadContextBin::ReadInt(int32_t* value) {
  const ValuePackValue read = ReadWholeValue(in_);
  // Kinds are not converted: a float in the pack fails here, is consumed and leaves the caller's
  // value unchanged.
  if (read.kind != ValuePackValue::kInt) return false;
  *value = static_cast<int32_t>(read.signedValue);
  return true;
}

bool ParamsReadContextBin::ReadFloat(float* value) {
  const ValuePackValue read = ReadWholeValue(in_);
  if (read.kind != ValuePackValue::kFloat) return false;
  *value = read.floatValue;
  return true;
}

bool ParamsReadContextBin::ReadVector(float* xyz) {
  if (in_.Remaining() == 0) return false;
  const Vector3 vector = in_.ReadPackedVector();
  // Checked before the first store, so a failed read leaves the caller's vector whole.
  if (in_.Failed()) return false;
  xyz[0] = vector.x;
  xyz[1] = vector.y;
  xyz[2] = vector.z;
  return true;
}

bool ParamsReadContextBin::ReadString(std::string& text) {
  // Read directly, because ReadWholeValue would already have skipped the text that is needed here.
  const ValuePackValue read = in_.ReadValue();
  // The header read has already checked the length against the bytes left.
  if (read.kind != ValuePackValue::kStringHeader) return false;
  text = in_.ReadBytesAsString(static_cast<size_t>(read.unsignedValue));
  return !in_.Failed();
}

bool ParamsReadContextBin::ReadInstance(zrn::Instance*& instance, zrn::Class& cls) {
  if (!IsWorldObjectClass(cls)) return ScriptSerializer::ReadInstance(instance, cls);
  // Takes nothing from the pack, matching WriteInstance, which puts nothing in; the two must
  // change together.
  instance = nullptr;
  return true;
}

bool ParamsReadContextBin::CountFits(int32_t count, const zrn::VarType*,
                                     const zrn::VarType* second) {
  // Every tagged value takes at least its code byte.
  const uint64_t item = second != nullptr ? 2u : 1u;
  return count >= 0 && static_cast<uint64_t>(count) <= in_.Remaining() / item;
}

ParamsWriteContextBin::ParamsWriteContextBin(ValuePackWriter& out) : out_(out) {}

ParamsWriteContextBin::ParamsWriteContextBin(zrn::Class* cls, ValuePackWriter& out)
    : ParamsWriteContext(cls), out_(out) {}

bool ParamsWriteContextBin::SerializeContainer(void** arguments, zrn::Variable* result) {
  // Counted before the base call, so a value that then fails is counted too.
  ++valueCount_;
  return ScriptSerializer::SerializeContainer(arguments, result);
}

bool ParamsWriteContextBin::WriteInt(int32_t value) {
  out_.WriteInt(value);
  return !out_.Failed();
}

bool ParamsWriteContextBin::WriteFloat(float value) {
  out_.WriteFloat(value);
  return !out_.Failed();
}

bool ParamsWriteContextBin::WriteVector(const float* xyz) {
  out_.WritePackedVector(Vector3(xyz[0], xyz[1], xyz[2]));
  return !out_.Failed();
}

bool ParamsWriteContextBin::WriteString(const char* text) {
  // A string_view must not be built from a null pointer; null is written as an empty string.
  out_.WriteString(text != nullptr ? std::string_view(text) : std::string_view());
  return !out_.Failed();
}

bool ParamsWriteContextBin::WriteInstance(zrn::Instance* instance, zrn::Class& cls) {
  if (!IsWorldObjectClass(cls)) return ScriptSerializer::WriteInstance(instance, cls);
  return true;
}

// ---- direct context ----

ParamsReadContextDirect::ParamsReadContextDirect(std::span<zrn::Instance* const> parameters)
    : parameters_(parameters) {}

ParamsReadContextDirect::ParamsReadContextDirect(zrn::Class* cls,
                                                 std::span<zrn::Instance* const> parameters)
    : ParamsReadContext(cls), parameters_(parameters) {}

bool ParamsReadContextDirect::ReadInstance(zrn::Instance*& instance, zrn::Class& cls) {
  if (next_ >= parameters_.size()) return false;
  // The place moves on before the checks, so a null or mismatched entry is used up and the next
  // call gets the one after it.
  zrn::Instance* const parameter = parameters_[next_++];
  // The class must be exactly cls, a derived one is refused: the offsets below are those of cls.
  if (parameter == nullptr || parameter->GetClass() != &cls) return false;
  zrn::ScriptContext* const context = ContextOf(cls);
  if (context == nullptr) return false;
  // Reading a parameter into itself leaves nothing to copy.
  if (instance == parameter) return true;
  // An instance the caller already holds is filled in place; a new one is made only for null.
  if (instance == nullptr) {
    instance = context->CreateClassInstance(cls, false);
    if (instance == nullptr) return false;
  }
  bool ok = true;
  for (zrn::MemberVariable* member : cls.ChainInstanceMembers()) {
    // Offsets count 4-byte units: offset 3 is byte 12.
    const uint32_t offset = member->offset * 4u;
    // As with "&& ok" above, one member that cannot be copied, such as an owning reference, makes
    // the result false but does not stop the others. The caller's instance then stays set, partly
    // filled.
    ok = CopyMember(*context, *member, zrn::ScriptContext::GetVarPtrAtOffset(*parameter, offset),
                    zrn::ScriptContext::GetVarPtrAtOffset(*instance, offset)) &&
         ok;
  }
  return ok;
}

}  // namespace game
