#include "tests/config/config_fixture.h"

#include <gtest/gtest.h>

#include "config/class_db.h"

namespace vorn::test {

VehicleConfig::VehicleConfig() {
  vehicles = file.AddClass("CfgVehicles");
  vehicle = vehicles->AddClass("Vehicle");
  vehicle->AddFloat("maxSpeed", 80.0f);
  vehicle->AddInt("armor", 10);
  car = vehicles->AddClass("Car");
  car->SetBase(vehicle);
  car->AddFloat("maxSpeed", 120.0f);
  const ParamEntryPtr wheels = car->AddArray("wheels");
  wheels->AddValue("fl");
  wheels->AddValue("fr");
  file.SetFile(&file);
}

std::vector<std::string> Warnings(const RecordingFrameFunctions& recorder) {
  std::vector<std::string> texts;
  for (const RecordedCall& call : recorder.Calls()) {
    if (call.slot == Slot::ErrorMessageLevel && call.level == 3) texts.push_back(call.text);
  }
  return texts;
}

std::vector<std::string> MemberNames(const ParamClass& owner) {
  std::vector<std::string> names;
  for (int i = 0; i < owner.GetEntryCount(); ++i)
    names.emplace_back(owner.GetEntryByIndex(i)->GetName().CStr());
  return names;
}

ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  EXPECT_NE(entry, nullptr);
  return *entry->GetEntry()->GetClassInterface();
}

std::unique_ptr<ParamArchiveLoadEntry> LoadFrom(ParamClass& root) {
  return std::make_unique<ParamArchiveLoadEntry>(
      std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
}

}  // namespace vorn::test
