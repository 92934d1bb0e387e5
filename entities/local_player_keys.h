#pragma once
// The keys of the machine's own player in this frame, for what an armed
// entity does with them itself (its headlights). The dedicated server has
// no player of its own: unless a machine with input installs its answer,
// input is off and no key is down.

class LocalPlayerKeys {
 public:
  virtual ~LocalPlayerKeys() = default;
  // The world takes no input now (a cut scene, a menu).
  virtual bool InputOff() const { return true; }
  // "Headlights" went down in this frame.
  virtual bool HeadlightsPressed() const { return false; }
};

// The installed answer, or the neutral one; never null.
LocalPlayerKeys& CurrentLocalPlayerKeys();
// Installing null goes back to the neutral answer.
void InstallLocalPlayerKeys(LocalPlayerKeys* keys);
