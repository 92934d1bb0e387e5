/*
 * Supplies a message class and its format for tests, without relying on a real message type. The
 * format's items are given plain indexes as offsets, and Field turns such an index into the
 * address of a member. The order of the cases, the names and the items therefore has to stay the
 * same, and the members' types have to fit the items.
 */
#include "tests/network/messages/diff_fixture.h"

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"

namespace vorn::test {

void* NetworkMessageFixtureUpdate::Field(int32_t index) {
  switch (index) {
    case 0:
      return &objectCreator;
    case 1:
      return &objectId;
    case 2:
      return &health;
    case 3:
      return &speed;
    case 4:
      return &label;
    case 5:
      return &slots;
    case 6:
      return &heading;
    case 7:
      return &unflagged;
    default:
      return nullptr;
  }
}

FixtureRegistration::FixtureRegistration() {
  using T = NetworkDataType;
  using M = NetworkCompression;
  NetworkMessageFormat& format = *NetworkFormatObject(kFixtureType);
  // The format object is looked up by type number and outlives this registration, so items left in
  // it are cleared first.
  format.Clear();
  CreateFormatObjectId(format);
  // An errorKind of 1 lets an item take part in differences; 0 leaves it out, as for "unflagged".
  const auto add = [&](const char* name, T type, M method, int32_t errorKind) {
    format.Item(format.AddItem(name, type, method, "", errorKind, 1.0f)).value.Allocate();
  };
  add("health", T::Integer, M::Compact, 1);
  add("speed", T::Float, M::None, 1);
  add("label", T::String, M::None, 1);
  add("slots", T::IntArray, M::Compact, 1);
  add("heading", T::Vector, M::None, 1);
  add("unflagged", T::Integer, M::None, 0);
  const char* const names[] = {"objectCreator", "objectId", "health",  "speed",
                               "label",         "slots",    "heading", "unflagged"};
  for (int32_t i = 0; i < 8; ++i) format.SetItemOffset(names[i], i);
  RegisterNetworkMessageCreator(
      kFixtureType, []() -> NetworkMessage* { return new NetworkMessageFixtureUpdate; });
}

FixtureRegistration::~FixtureRegistration() {
  UnregisterNetworkMessageCreator(kFixtureType);
  NetworkFormatObject(kFixtureType)->Clear();
}

// Values differ from the defaults, so a lost field shows.
Ref<NetworkMessageFixtureUpdate> FullFixture() {
  Ref<NetworkMessageFixtureUpdate> full(new NetworkMessageFixtureUpdate);
  full->objectCreator = 3;
  full->objectId = 77;
  full->health = 90;
  full->speed = 2.5f;
  full->label = "runner";
  full->slots.Add(4);
  full->slots.Add(5);
  full->heading = Vector3(1, 2, 3);
  full->unflagged = 11;
  full->time = 1000;
  return full;
}

}  // namespace vorn::test
