#pragma once
// The weather as the Landscape holds it. The stand-in is a calm sea at
// level 0: no waves, every value 0.

#include "core/ref_count.h"

class Weather : public RefCount {
 public:
  ~Weather() override = default;
  virtual float SeaLevelOffset() const { return 0; }
  virtual float WaveHeight() const { return 0; }
  virtual float Overcast() const { return 0; }
  virtual float Fog() const { return 0; }
  virtual float Rain() const { return 0; }
  virtual float WindSpeed() const { return 0; }
};
