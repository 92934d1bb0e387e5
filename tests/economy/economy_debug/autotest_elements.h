#pragma once
// The converted script elements of an autotest request, as the script
// command hands them over.

#include <string>

#include "economy/economy_debug/autotest.h"

inline AutoTestArgument Number(float value) {
  AutoTestArgument argument;
  argument.kind = AutoTestArgument::kNumber;
  argument.number = value;
  return argument;
}

inline AutoTestArgument Text(const std::string& value) {
  AutoTestArgument argument;
  argument.kind = AutoTestArgument::kString;
  argument.text = value;
  return argument;
}

// The storage root of the storage folder fixture's mission.
inline constexpr const char* kReportRoot = "storage_1\\M.W\\";
