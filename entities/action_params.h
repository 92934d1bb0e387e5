#pragma once
// The byte form of an action's own parameters, as requests and menu entries
// carry them: little-endian values with no padding and no tags, so the
// reader must know the action's class.
//
// The bytes come from the network: a reader never reads past them. Any
// value that does not fit the bytes left, a text longer than the cap or
// holding a zero byte, marks the reader failed, and every later read fails
// too; an action whose parameters failed to read is refused.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/strings/rstring.h"
#include "network/messages/network_id.h"

class Object;

// The longest text a parameter holds.
inline constexpr uint32_t kMaxActionTextParam = 4096;
// The most bytes of script values a scripted action carries (the cap of a
// remote call's arguments).
inline constexpr uint32_t kMaxActionScriptParams = 64 * 1024;

// An int: 4 bytes, two's complement. A float: 4 bytes, IEEE single.
void WriteIntParam(std::vector<uint8_t>& out, int32_t value);
void WriteFloatParam(std::vector<uint8_t>& out, float value);
// The byte length (0 for a missing text), then the bytes.
void WriteStringParam(std::vector<uint8_t>& out, const RString& text);
// The object's network identity: the creator (4 bytes), then the id (8
// bytes); 12 zero bytes for no object or one without an identity.
void WriteObjectRef(std::vector<uint8_t>& out, const Object* object);
void WriteNetworkIdParam(std::vector<uint8_t>& out, const NetworkId& id);

class ActionParamReader {
 public:
  explicit ActionParamReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ReadInt(int32_t& value);
  bool ReadFloat(float& value);
  // `limit` bytes at most.
  bool ReadBytes(std::vector<uint8_t>& out, uint32_t limit);
  bool Failed() const { return failed_; }
  // Every byte read and nothing failed.
  bool Done() const { return !failed_ && at_ == bytes_.size(); }
  size_t Left() const { return failed_ ? 0 : bytes_.size() - at_; }

 private:
  friend bool ReadStringParam(ActionParamReader& reader, RString& text, uint32_t limit);
  bool Take(size_t count, const uint8_t*& from);
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

bool ReadStringParam(ActionParamReader& reader, RString& text,
                     uint32_t limit = kMaxActionTextParam);
// Creator 0 reads as no object (whatever the id).
bool ReadObjectRef(ActionParamReader& reader, NetworkId& id);
