/*
 * Turns action parameters into bytes and back. The write functions append to the caller's vector,
 * with numbers, lengths and identities going through PutWord. On the way back, reads claim their
 * bytes through ActionParamReader::Take, the one place that moves the position, and decode words
 * with WordOf. Nothing in the bytes says what a value is, so reads must follow the order and types
 * of the writes.
 */
#include "entities/action_params.h"

#include <bit>
#include <cstring>

#include "objects/object.h"

namespace action_params {
namespace {

// Shifting fixes the byte order whatever the host's own: 0x12345678 is appended as 78 56 34 12.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t WordOf(const uint8_t* bytes) {
  // Each byte is widened to unsigned before its shift; left as a promoted int, a top byte of 0x80
  // or more would run into the sign bit.
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace
}  // namespace action_params

void WriteIntParam(std::vector<uint8_t>& out, int32_t value) {
  action_params::PutWord(out, static_cast<uint32_t>(value));
}

void WriteFloatParam(std::vector<uint8_t>& out, float value) {
  action_params::PutWord(out, std::bit_cast<uint32_t>(value));
}

void WriteStringParam(std::vector<uint8_t>& out, const RString& text) {
  const size_t length = static_cast<size_t>(text.GetLength());
  action_params::PutWord(out, static_cast<uint32_t>(length));
  out.insert(out.end(), text.CStr(), text.CStr() + length);
}

void WriteNetworkIdParam(std::vector<uint8_t>& out, const NetworkId& id) {
  // Creator 0 stands for no object, so the id is dropped, and the zeros keep the field at the 12
  // bytes ReadObjectRef consumes.
  if (id.creator == 0) {
    out.insert(out.end(), 12, uint8_t{0});
    return;
  }
  action_params::PutWord(out, static_cast<uint32_t>(id.creator));
  const auto wide = static_cast<uint64_t>(id.id);
  action_params::PutWord(out, static_cast<uint32_t>(wide));
  action_params::PutWord(out, static_cast<uint32_t>(wide >> 32));
}

void WriteObjectRef(std::vector<uint8_t>& out, const Object* object) {
  WriteNetworkIdParam(out, object != nullptr ? object->GetNetworkId() : NetworkId());
}

bool ActionParamReader::Take(size_t count, const uint8_t*& from) {
  // Compares with the bytes left instead of adding count to at_, a sum that a huge count could
  // wrap. The subtraction cannot wrap, because at_ grows only by counts that passed this test.
  if (failed_ || count > bytes_.size() - at_) {
    failed_ = true;
    return false;
  }
  from = bytes_.data() + at_;
  at_ += count;
  return true;
}

bool ActionParamReader::ReadInt(int32_t& value) {
  const uint8_t* from = nullptr;
  if (!Take(4, from)) return false;
  value = static_cast<int32_t>(action_params::WordOf(from));
  return true;
}

bool ActionParamReader::ReadFloat(float& value) {
  const uint8_t* from = nullptr;
  if (!Take(4, from)) return false;
  value = std::bit_cast<float>(action_params::WordOf(from));
  return true;
}

bool ActionParamReader::ReadBytes(std::vector<uint8_t>& out, uint32_t limit) {
  int32_t count = 0;
  if (!ReadInt(count)) return false;
  const uint8_t* from = nullptr;
  // The sign is tested before the cast, which would turn -1 into 4294967295. The limit applies
  // even when the bytes are there.
  if (count < 0 || static_cast<uint32_t>(count) > limit) {
    failed_ = true;
    return false;
  }
  if (!Take(static_cast<size_t>(count), from)) return false;
  out.assign(from, from + count);
  return true;
}

bool ReadStringParam(ActionParamReader& reader, RString& text, uint32_t limit) {
  int32_t length = 0;
  if (!reader.ReadInt(length)) return false;
  const uint8_t* from = nullptr;
  if (length < 0 || static_cast<uint32_t>(length) > limit) {
    reader.failed_ = true;
    return false;
  }
  if (!reader.Take(static_cast<size_t>(length), from)) return false;
  // A zero byte inside would cut the text short: no sender writes one.
  if (std::memchr(from, 0, static_cast<size_t>(length)) != nullptr) {
    reader.failed_ = true;
    return false;
  }
  // Reached only after all checks, so a failed read leaves the caller's text as it was.
  text.AssignChars(reinterpret_cast<const char*>(from), static_cast<size_t>(length));
  return true;
}

bool ReadObjectRef(ActionParamReader& reader, NetworkId& id) {
  int32_t creator = 0;
  int32_t low = 0;
  int32_t high = 0;
  if (!reader.ReadInt(creator) || !reader.ReadInt(low) || !reader.ReadInt(high)) return false;
  if (creator == 0) {
    id = NetworkId();
    return true;
  }
  // Going through uint32_t stops sign extension: low -1 and high 1 give 0x1FFFFFFFF, while
  // widening low directly would set all upper bits.
  const uint64_t wide = static_cast<uint64_t>(static_cast<uint32_t>(low)) |
                        static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32;
  id = NetworkId(creator, static_cast<int64_t>(wide));
  return true;
}
