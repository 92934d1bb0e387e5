#pragma once
// The base of every object that stores its state in a keyed archive. One
// routine both saves and loads: it asks the archive which way it is going.

#include "banks/streams/load_save_error.h"

class ParamArchive;

class SerializeClass {
 public:
  virtual ~SerializeClass() = default;

  // True when the object holds only its default state, so that an archive
  // may leave it out.
  virtual bool IsDefaultValue(ParamArchive& archive) const { return false; }
  // Saves or loads the object's members; the first error stops it.
  virtual LSError Serialize(ParamArchive& archive) = 0;
  // Puts the defaults in place when a load finds nothing to read.
  virtual void LoadDefaultValues(ParamArchive& archive) {}
};
