/*
 * Shows the World's loading through a Progress this object owns, at most one at a time. Creating
 * one replaces the last, and additions to the total are dropped while there is none.
 */
#include "missions/mission_world_progress.h"

#include "app/frame_functions.h"
#include "banks/stringtable/stringtable_set.h"
#include "core/global_alive.h"

void MissionWorldProgress::CreateWithTitle(const char* titleId) {
  // Destroys the old progress first; assignment alone would build the new one while the old still
  // existed.
  progress_.reset();
  const RString title = LocalizeStringByName(titleId != nullptr ? titleId : "");
  progress_ = CreateProgressWithTitle(false, title.CStr(), std::string(), false, 0, 0);
}

void MissionWorldProgress::CreateUntitled() {
  progress_.reset();
  progress_ = CreateProgress(false, false, 0, 0);
}

void MissionWorldProgress::AddToTotal(uint64_t bytes) {
  if (progress_ != nullptr) progress_->AddTotal(static_cast<float>(bytes));
}

void MissionWorldProgress::Refresh() {
  if (Progress* const outermost = OutermostProgress()) {
    outermost->Refresh();
  } else {
    GlobalAlive();
  }
}

void MissionWorldProgress::ResetWarningMessages() {
  ResetWarnings();
}

void InstallMissionWorldProgress() {
  static MissionWorldProgress progress;
  InstallWorldProgress(&progress);
}
