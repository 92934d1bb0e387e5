#pragma once
// A playable sound as the sound system lists it: counted, tracked by links
// that read null once it dies, told when the volumes change and started by
// the sound system's commit once it asked to play.

#include "core/links/llink.h"

class AbstractWave : public RemoveLLinks {
 public:
  // Recomputes the voice's volume from the sound system's gains.
  virtual void UpdateVolume() = 0;
  // Asked to play and not yet started.
  virtual bool IsPlayRequested() const = 0;
  // Starts the play asked for; false when it cannot start yet.
  virtual bool DoPlay() = 0;
  virtual void ClearPlayRequest() = 0;
};
