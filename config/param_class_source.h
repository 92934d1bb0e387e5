#pragma once
// Where a class came from: the addon or file that owns it and, for classes of
// a binarized file, the means to read the class body again after it was
// unloaded. The concrete sources belong to the class streaming code.

#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/rstring.h"

class ParamClass;
class ParamClassPlaceholder;
class ParamFile;
struct ParamFileContext;

class IParamClassSource : public RefCount {
 public:
  // Asks for that part of the source and tells whether it can be read now.
  virtual bool RequestRegion(int32_t offset, uint32_t size) = 0;
  // Reads the class body at the class's source offset into the class.
  virtual void Load(ParamClass& target) = 0;
  // The base-class name stored for an unloaded class.
  virtual bool ReadBaseName(RString& name, const ParamClassPlaceholder& placeholder) = 0;
  // The file whose unload list receives the classes; null when none.
  virtual ParamFile* GetFile() const = 0;
  virtual RString GetOwnerName() const = 0;
  virtual RString GetOwnerDescription() const = 0;
  virtual RString GetSourceName() const = 0;
  virtual void SetOwnerName(const char* name) = 0;
  virtual bool CanUnload() const = 0;
  // The header of the binarized file behind the source, kept so that a class
  // read back later need not read it again. Only file sources keep one.
  virtual bool GetCachedHeader(ParamFileContext& context) const { return false; }
  virtual void SetCachedHeader(const ParamFileContext& context) {}
};
