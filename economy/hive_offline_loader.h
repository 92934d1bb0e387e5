#pragma once
// The hive's loader without a storage back end: the mission's four files
// below its db folder stand for the back end's answers. Connect reads the
// kinds' flags (economy.xml); LoadInit the dynamic events, the global
// variables and the types, in that order, stopping at the first file that
// fails; LoadTypes the types again. A file that cannot be read or parsed
// fails its step with one line naming it.

#include <array>
#include <string>

#include "economy/hive_loader.h"

class HiveOfflineLoader final : public HiveLoader {
 public:
  enum File : int { kEconomy = 0, kGlobals = 1, kEvents = 2, kTypes = 3 };

  // Resolves the four paths in the current mission.
  HiveOfflineLoader();

  bool LoadTypes() override;
  bool LoadInit(bool customHost) override;
  bool Connect(bool customHost) override;

  const std::string& Path(File file) const { return paths_[static_cast<size_t>(file)]; }

 private:
  bool LoadEvents();
  bool LoadGlobals();

  std::array<std::string, 4> paths_;
};
