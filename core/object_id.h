#pragma once
// A seam for the world's objects, which arrive with a later subsystem: the
// identity they will carry is fixed here so that links and base services can
// name an object before any world exists.
//
// The 64-bit identity of a world object. Objects of the map have the top bit
// set and carry two 20-bit grid coordinates (bits 23-42 and 43-62) and a
// 23-bit index (bits 0-22); other objects are numbered from 1.

#include <cstdint>

#include "core/strings/rstring.h"

class ObjectId {
 public:
  static constexpr uint64_t kMapObjectBit = uint64_t{1} << 63;

  constexpr ObjectId() = default;
  constexpr explicit ObjectId(uint64_t value) : value_(value) {}
  static constexpr ObjectId MapObject(uint32_t gridX, uint32_t gridZ, uint32_t index) {
    return ObjectId(kMapObjectBit | (uint64_t{gridZ & 0xFFFFF} << 43) |
                    (uint64_t{gridX & 0xFFFFF} << 23) | (index & 0x7FFFFF));
  }

  constexpr uint64_t Value() const { return value_; }
  constexpr bool IsNull() const { return value_ == 0; }
  constexpr bool IsMapObject() const { return (value_ & kMapObjectBit) != 0; }
  constexpr uint32_t GridX() const { return static_cast<uint32_t>(value_ >> 23) & 0xFFFFF; }
  constexpr uint32_t GridZ() const { return static_cast<uint32_t>(value_ >> 43) & 0xFFFFF; }
  constexpr uint32_t Index() const { return static_cast<uint32_t>(value_) & 0x7FFFFF; }

  // "Obj-x,z:index" for map objects, "Veh-n" with the number less 1 for the
  // others.
  RString GetDebugName() const;

  friend constexpr bool operator==(ObjectId a, ObjectId b) = default;

 private:
  uint64_t value_ = 0;
};
