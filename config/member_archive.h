#pragma once
// The typed-member operations of the save/load archive that small value
// objects use to store themselves. The archive answers them; tests answer
// them with a plain map. Each returns 0, or an error code such as
// kNoEntryError when a member is missing on load (the value is then left as
// it was).

#include "core/strings/rstring.h"

class IMemberArchive {
 public:
  static constexpr int kNoEntryError = 10;

  virtual ~IMemberArchive() = default;

  virtual bool IsSaving() const = 0;
  virtual int SerializeString(const char* name, RString& value, int minVersion) = 0;
  virtual int SerializeFloat(const char* name, float& value, int minVersion) = 0;
  // Forgets the member whose failure was recorded last.
  virtual void ClearErrorContext() = 0;
};
