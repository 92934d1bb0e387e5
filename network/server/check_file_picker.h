#pragma once
// The file a periodic signature check asks about: a data file near a
// player, drawn by the world. Until the world exists the stand-in draws
// nothing, and the regular check asks for a bank by index instead.

#include <cstdint>
#include <string>

#include "core/math/vector3.h"

class ICheckFilePicker {
 public:
  virtual ~ICheckFilePicker() = default;
  // One random data file near the position (a terrain file, a landscape
  // list entry, the model of an object nearby or the world file); empty
  // when the draw found none.
  virtual std::string RandomFileNear(const Vector3& centre) = 0;
  // The prefix of the open bank that holds the file (longest prefix, letter
  // case ignored); empty when no bank holds it.
  virtual std::string BankPrefixOf(const std::string& file) = 0;
};

ICheckFilePicker& NoCheckFilePicker();
