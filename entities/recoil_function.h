#pragma once
// How a weapon kicks the character that fires it: a piecewise-linear curve
// over the time since the shot, read from "CfgRecoils" by name and sampled
// by the character every step while a recoil runs.

#include <string>
#include <vector>

#include "core/ref_count.h"

class ParamClass;
class ParamEntry;

struct RecoilKey {
  float _time = 0;    // since the shot, seconds (cumulative)
  float _valueA = 0;  // the configured y
  float _valueB = 0;  // minus the configured z, or -0.33 y without one
  float _valueC = 0;  // the configured x
};

// The segment a time falls in: where it starts, how long it lasts and the
// summed values at both ends.
struct RecoilSegment {
  float start = 0;
  float duration = 0;
  float startTotal = 0;
  float endTotal = 0;
};

class RecoilFunction : public RefCount {
 public:
  // Reads "CfgRecoils" >> name of the program's configuration.
  explicit RecoilFunction(const std::string& name);
  // Reads "CfgRecoils" >> name of the given configuration.
  RecoilFunction(const ParamClass& config, const std::string& name);

  const std::string& GetName() const { return _name; }
  const std::vector<RecoilKey>& GetKeys() const { return _keys; }

  // The last key whose time is at most t; -1 without keys or before the first.
  int FindSegment(float t) const;
  bool IsSegmentDone(int index, float t) const;
  // Whether t lies at or after the first key; fills the segment record.
  bool Evaluate(float t, RecoilSegment& out) const;
  void Interpolate(int index, float t, float& a, float& b, float& c) const;
  bool IsFinished(float t) const;

 private:
  void Read(const ParamEntry& curve);
  void AddKey(float dt, float x, float y, float z);

  std::string _name;
  std::vector<RecoilKey> _keys;
};
