#pragma once
// What loading a moves type does between its waits for animation files:
// keep the loading progress on screen and tell the frame-duration
// prediction that a long frame is not the new normal. Both live above the
// animation code; the start-up installs them. Without them nothing is done.

class MovesLoadWaits {
 public:
  virtual ~MovesLoadWaits() = default;
  virtual void RefreshProgress() {}
  virtual void ResetFrameDuration(float expectedSeconds) {}
};

MovesLoadWaits& GetMovesLoadWaits();
// Returns the previous one; null restores the stand-in.
MovesLoadWaits* InstallMovesLoadWaits(MovesLoadWaits* waits);
