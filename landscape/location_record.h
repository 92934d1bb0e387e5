#pragma once
// A named map location as the Landscape keeps it: the fields the world
// file and the mountain tops use, and for a configured location the
// missions' own location it was made from.

#include <string>

#include "core/math/vector3.h"
#include "missions/records/location.h"

struct LocationRecord {
  std::string typeName;
  LocationDrawStyle drawStyle = LocationDrawStyle::kIcon;
  Vector3 position;
  std::string text;
  std::string className;
  // Higher ranks first; a mountain top's is its height.
  float priority = 0;
  float isolation = 0;
  // The location of a world's "Names"; null for the world file's.
  Ref<Location> location;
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
