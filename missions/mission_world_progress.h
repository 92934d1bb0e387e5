#pragma once
// The missions layer's side of the World's progress seam: the World's
// loading progress is a Progress, and the warning state the World resets at
// every clean-up is the frame functions' one.

#include <memory>

#include "missions/progress.h"
#include "world/world_progress.h"

class MissionWorldProgress : public WorldProgress {
 public:
  // A progress titled by the string table's text of the id.
  void CreateWithTitle(const char* titleId) override;
  void CreateUntitled() override;
  void AddToTotal(uint64_t bytes) override;
  // The outermost progress's refresh; the keep-alive without one.
  void Refresh() override;
  void Release() override { progress_.reset(); }
  void ResetWarningMessages() override;

 private:
  std::unique_ptr<Progress> progress_;
};

// Installs the process's one object as the World's progress.
void InstallMissionWorldProgress();
