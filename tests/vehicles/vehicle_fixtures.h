#pragma once
// Vehicle classes of a test configuration made through the type bank: the
// test registers the simulation "testtransport" as a plain crewed vehicle
// type, and persons and items of plain inventory types to sit and hold.

#include <string>

#include <gtest/gtest.h>

#include "entities/entity_creation.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

namespace vehicles_test {

// The base classes of every test configuration, so that the reports a test
// looks for are its own.
inline std::string VehicleBaseClasses() {
  return vorn::test::VehicleBaseClass("testtransport") + vorn::test::kCrewClasses;
}

class VehicleTest : public entities_test::TypeModelTest {
 protected:
  VehicleTest() { vorn::test::RegisterVehicleSimulation<TransportType>("testtransport"); }
  ~VehicleTest() override { vorn::test::UnregisterVehicleSimulation("testtransport"); }

  // CfgVehicles with the base classes and the given classes.
  void UseVehicles(const std::string& classes) {
    UseConfig("class CfgVehicles {" + VehicleBaseClasses() + classes + "};");
  }

  const TransportType* Type(const char* name) {
    return static_cast<const TransportType*>(BoundType(name));
  }

  Ref<Transport> MakeVehicle(const char* name) {
    Ref<Object> made(NewVehicle(name, "", false, &bank_));
    EXPECT_TRUE(made) << name;
    if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) return Ref<Transport>();
    return Ref<Transport>(static_cast<Transport*>(made.Get()));
  }

  EntityAIType* PlainType(const char* base) {
    return static_cast<EntityAIType*>(BoundType(base));
  }

  Ref<Person> MakePerson() { return Ref<Person>(new Person(nullptr, PlainType("PersonBase"), CreationRecord{})); }
  Ref<EntityAI> MakeItem(const char* className = "ItemBase") {
    return Ref<EntityAI>(new EntityAI(nullptr, PlainType(className), CreationRecord{}));
  }
};

}  // namespace vehicles_test
