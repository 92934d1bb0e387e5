#pragma once
// Glasses a character may wear: one shared type per "CfgGlasses" class,
// which knows its model and how many characters wear it.

#include <cstdint>
#include <map>
#include <string>

#include "core/ref_count.h"
#include "core/strings/rstring.h"

class GlassesType : public RefCount {
 public:
  // Reads "CfgGlasses" >> name >> "model".
  void Load(const RString& name);
  void AddUse() { ++useCount_; }
  void ReleaseUse() { useCount_ = useCount_ > 0 ? useCount_ - 1 : 0; }

  const RString& Name() const { return name_; }
  // Empty for glasses without a model (the class "None").
  const RString& Model() const { return model_; }
  int32_t UseCount() const { return useCount_; }

 private:
  RString name_;
  RString model_;
  int32_t useCount_ = 0;
};

// The glasses types by name; a name asked first is loaded then.
class GlassesTypeBank {
 public:
  Ref<GlassesType> Get(const RString& name);
  void Clear() { types_.clear(); }

 private:
  std::map<std::string, Ref<GlassesType>> types_;
};
GlassesTypeBank& TheGlassesTypeBank();
