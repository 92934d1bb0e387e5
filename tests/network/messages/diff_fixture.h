#pragma once
// A small update class with a format of its own, registered under a
// reserved type number for the life of one test: two object-id items, then
// five items that take part in differences and one that does not.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"

namespace vorn::test {

inline constexpr int32_t kFixtureType = 114;

class NetworkMessageFixtureUpdate final : public NetworkMessageObjectUpdate {
 public:
  const char* GetClassName() const override { return "NetworkMessageFixtureUpdate"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kFixtureType; }
  void* Field(int32_t index) override;

  int32_t health = 0;
  float speed = 0.0f;
  RString label;
  AutoArray<int32_t> slots;
  Vector3 heading;
  int32_t unflagged = 0;
};

// Registers the fixture format and class; unregisters on destruction.
class FixtureRegistration {
 public:
  FixtureRegistration();
  ~FixtureRegistration();
  FixtureRegistration(const FixtureRegistration&) = delete;
  FixtureRegistration& operator=(const FixtureRegistration&) = delete;
};

// A complete record with every field set.
Ref<NetworkMessageFixtureUpdate> FullFixture();

}  // namespace vorn::test
