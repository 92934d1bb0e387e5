#pragma once
// The contents of the base and core files, read from the bytes between a
// storage file's header and its trailer (CentralEconomy loads and saves the
// files themselves). Every count is checked against the bytes left.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/value_pack.h"

class WRNameTable;
struct WRClass;

// One category's entry of the base file.
struct StoredCategoryStep {
  int32_t index = 0;
  int32_t version = 0;
  int32_t step = 0;
};

// The category table and the date string; false when either is cut.
bool ReadBaseContent(ValuePackReader& in, std::vector<StoredCategoryStep>& stored,
                     std::string& date);

// The three name tables, then the class records linked through their
// indices; null when they form one tree, else why not.
const char* ReadCoreContent(ValuePackReader& in, WRNameTable& categories, WRNameTable& tags,
                            WRNameTable& classNames, std::vector<std::unique_ptr<WRClass>>& loaded);
