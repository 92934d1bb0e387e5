#pragma once
// The network identity of an object: the player that created it and the
// object's number within that player's objects.

#include <cstdint>
#include <string>

#include "banks/streams/load_save_error.h"
#include "network/formats/network_value_types.h"

class ParamArchive;

struct NetworkId {
  // 0: the object has no network id; 1: a static map object.
  int32_t creator = 0;
  int64_t id = 0;

  constexpr NetworkId() = default;
  constexpr NetworkId(int32_t creatorPlayer, int64_t objectId)
      : creator(creatorPlayer), id(objectId) {}
  explicit constexpr NetworkId(const NetworkRef& ref) : creator(ref.creator), id(ref.id) {}

  bool operator==(const NetworkId&) const = default;
  bool IsNull() const { return creator == 0 && id == 0; }
  NetworkRef ToRef() const { return {creator, id}; }

  // "creator:id".
  std::string ToString() const;

  // Saves or loads "creator" and "id" in the archive's current class.
  // Nothing is written or read for archives of the versions 0x10000 to
  // 0x1FFFF, nor saved for an id whose creator is below 2 (no object, or a
  // static map object that the map recreates); a missing "creator" loads 0.
  LSError SerializeArchive(ParamArchive& archive);
  // The same inside the member class `name`; a missing class loads nothing.
  LSError SerializeArchiveMember(ParamArchive& archive, const char* name);
};
