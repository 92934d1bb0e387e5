#pragma once
// The environment values and cell flags the Landscape computes for a world
// read in source form: the kinds of environment value and the layout of
// the 16 cell-flag bits of a land cell.

#include <cstdint>

// The kind of an environment value; each takes two bits of a land cell's
// byte, at twice its value, and level L of 0 to 3 stands for L / 3.
enum EnvType : int32_t {
  EnvSea = 0,
  EnvForest = 1,
  EnvMeadow = 2,
  EnvHouses = 3,
};

namespace cell_flags {

// The water class of the cell's highest terrain point.
constexpr uint16_t kWaterHighMask = 0x3;
// Objects' footprints cover at least 0.9 of the cell.
constexpr uint16_t kCovered = 1u << 2;
constexpr uint16_t kForest = 1u << 3;
constexpr uint16_t kRoad = 1u << 4;
// The water class of the cell's lowest terrain point.
constexpr int kWaterLowShift = 5;
constexpr uint16_t kWaterLowMask = 0x3u << kWaterLowShift;
constexpr int kCoverageShift = 7;
constexpr uint16_t kCoverageMask = 0x3u << kCoverageShift;
constexpr int kBuildingShift = 9;
constexpr uint16_t kBuildingMask = 0x3u << kBuildingShift;
constexpr int kSlopeShift = 11;
constexpr uint16_t kSlopeMask = 0x7u << kSlopeShift;
constexpr uint16_t kRoadway = 1u << 14;
constexpr uint16_t kHasObjects = 1u << 15;

}  // namespace cell_flags

// 0 at or above -0.5 m, 1 down to -1 m, 2 down to -2.5 m, 3 deeper.
int WaterClass(float height);
// 0 to 7 by the rise per metre: from 0.05, 0.1, 0.15, 0.25, 0.4, 0.6, 0.95.
int SlopeClass(float slope);
