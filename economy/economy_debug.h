#pragma once
// The economy's debug object: the autotests and debug commands over an area
// of the world. Only the area is kept; its per-tick work says once that
// nothing is behind it.

class EconomyDebug {
 public:
  explicit EconomyDebug(float worldSize) { SetArea(0.0f, 0.0f, worldSize, worldSize); }

  void Tick();
  void SetArea(float startX, float startZ, float endX, float endZ) {
    areaStartX_ = startX;
    areaStartZ_ = startZ;
    areaEndX_ = endX;
    areaEndZ_ = endZ;
  }
  float AreaStartX() const { return areaStartX_; }
  float AreaStartZ() const { return areaStartZ_; }
  float AreaEndX() const { return areaEndX_; }
  float AreaEndZ() const { return areaEndZ_; }

 private:
  float areaStartX_ = 0.0f;
  float areaStartZ_ = 0.0f;
  float areaEndX_ = 0.0f;
  float areaEndZ_ = 0.0f;
};
