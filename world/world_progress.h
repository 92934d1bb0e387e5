#pragma once
// The loading progress the World shows while it loads: created with a
// string-table title, refreshed by the keep-alive steps and released when
// the load is over. The progress layer installs its own; the stand-in makes
// none.

#include <cstdint>

class WorldProgress {
 public:
  virtual ~WorldProgress() = default;
  // A progress titled by the text of that string-table id; one held before
  // is released.
  virtual void CreateWithTitle(const char* titleId);
  // A progress with no display, not active and no counts.
  virtual void CreateUntitled();
  // Bytes added to the current progress's total.
  virtual void AddToTotal(uint64_t bytes) {}
  virtual void Refresh() {}
  virtual void Release() {}
  // The mission layer's warning state: the highest warning level seen and
  // the pending warning text, forgotten after every clean-up.
  virtual void ResetWarningMessages() {}
};

// The installed progress; never null.
WorldProgress& TheWorldProgress();
// Installs one (null: the stand-in again) and returns the previous.
WorldProgress* InstallWorldProgress(WorldProgress* progress);
