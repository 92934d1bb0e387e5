#pragma once
// One queued economy command of the autotest tree, and the converted script
// elements it is made from.

#include <cstdint>
#include <string>

#include "core/math/vector3.h"

// One element of the autotest request as the script command converted it.
struct AutoTestArgument {
  enum Kind { kNumber, kString, kOther };
  Kind kind = kOther;
  float number = 0.0f;
  std::string text;
};

// What the table found wrong with the elements after the keyword.
struct AutoTestOutcome {
  // The index of the first element whose type was refused; -1: none.
  int32_t wrongElement = -1;
  AutoTestArgument::Kind expected = AutoTestArgument::kNumber;
};

struct AutoTestKeyword {
  int32_t id = 0;
  std::string name;
};

// What a "map" filter projects.
enum AutoTestFilterKind : int32_t {
  kFilterNone = 0,
  kFilterName = 1,
  kFilterCategory = 2,
  kFilterTag = 3,
  kFilterEvery = 4,
  kFilterLoot = 5,
  kFilterInfected = 6,
  kFilterAnimal = 7,
  kFilterVehicle = 8,
  kFilterPlayer = 9,
  kFilterProxy = 10,
  kFilterProxyStatic = 11,
  kFilterProxyDynamic = 12,
  kFilterProxyAbandoned = 13,
  kFilterInvalid = 14,
};

struct AutoTest {
  // A second name: the observed class or event, the building class.
  std::string target;
  std::string name;
  bool repeating = false;
  Vector3 position{0.0f, 0.0f, 0.0f};
  // Radius, spacing, margin or amount, by keyword.
  float value = 0.0f;
  float angle = 0.0f;
  float areaWidth = 0.0f;
  float areaDepth = 0.0f;
  float delay = 30.0f;
  float countdown = 0.0f;
  int32_t count = 0;
  int32_t maxCount = 0;
  // The projection's size in cells.
  int32_t resolution = 1024;
  int32_t executions = 0;
  const AutoTestKeyword* keyword = nullptr;
  int32_t filterKind = kFilterNone;

  // A delay above 0 repeats the node every delay seconds.
  void SetDelay(float seconds) {
    delay = seconds;
    countdown = seconds;
    repeating = seconds > 0.0f;
  }
};
