#pragma once
// Small trees for the configuration tests, built through the tree's own API,
// and a recorder of the configuration warnings.

#include <memory>
#include <string>
#include <vector>

#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "tests/support/recording_frame_functions.h"

namespace vorn::test {

// config.cpp
//   CfgVehicles
//     Vehicle { maxSpeed = 80.0; armor = 10; }
//     Car : Vehicle { maxSpeed = 120.0; wheels[] = {"fl", "fr"}; }
struct VehicleConfig {
  VehicleConfig();

  ParamFile file{"config.cpp"};
  ParamClass* vehicles = nullptr;
  ParamClass* vehicle = nullptr;
  ParamClass* car = nullptr;
};

// The texts of the level-3 warnings recorded so far.
std::vector<std::string> Warnings(const RecordingFrameFunctions& recorder);

// The member names of a class in member order.
std::vector<std::string> MemberNames(const ParamClass& owner);

// The tree a save archive over a class has written.
ParamClass& SavedRoot(const ParamArchive& archive);

// A loading archive over a tree.
std::unique_ptr<ParamArchiveLoadEntry> LoadFrom(ParamClass& root);

}  // namespace vorn::test
