#pragma once
// A named map location as the Landscape keeps it: the fields the world
// file and the mountain tops use, until the missions' own location type
// takes its place.

#include <string>

#include "core/math/vector3.h"

enum class LocationDrawStyle : int { kIcon = 0, kArea = 1, kMount = 2, kName = 3 };

struct LocationRecord {
  std::string typeName;
  LocationDrawStyle drawStyle = LocationDrawStyle::kIcon;
  Vector3 position;
  std::string text;
  std::string className;
  // Higher ranks first; a mountain top's is its height.
  float priority = 0;
  float isolation = 0;
};

// A "Mount" location at a mountain top.
inline LocationRecord MountLocation(const Vector3& top) {
  LocationRecord location;
  location.typeName = "Mount";
  location.drawStyle = LocationDrawStyle::kMount;
  location.position = top;
  location.priority = top.y;
  return location;
}
