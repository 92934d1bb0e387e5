#pragma once
// Sources of classes that can never be read again class by class: the owner
// of text configuration, and the wrapper that keeps a source's names but
// stops its classes from being unloaded.

#include <cstdint>

#include "config/param_class_source.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"

// Names the addon or file that owns the classes.
class ParamClassOwner : public IParamClassSource {
 public:
  explicit ParamClassOwner(const char* owner) { SetOwnerName(owner); }

  RString GetOwnerName() const override { return owner_.GetRString(); }
  // The owner name, ":" and the source name.
  RString GetOwnerDescription() const override;
  void SetOwnerName(const char* name) override {
    InternString(owner_, name != nullptr ? name : "");
  }

 private:
  InternedString owner_;
};

class ParamClassOwnerNoUnload final : public ParamClassOwner {
 public:
  explicit ParamClassOwnerNoUnload(const char* owner) : ParamClassOwner(owner) {}

  bool RequestRegion(int32_t offset, uint32_t size) override { return true; }
  void Load(ParamClass& target) override;
  bool ReadBaseName(RString& name, const ParamClassPlaceholder& placeholder) override;
  ParamFile* GetFile() const override { return nullptr; }
  RString GetSourceName() const override { return RString("(no unload)"); }
  bool CanUnload() const override { return false; }
};

// Keeps the wrapped source's owner but never unloads.
class ParamClassOwnerIndirectNoUnload final : public IParamClassSource {
 public:
  explicit ParamClassOwnerIndirectNoUnload(IParamClassSource* wrapped) : wrapped_(wrapped) {}

  bool RequestRegion(int32_t offset, uint32_t size) override { return true; }
  void Load(ParamClass& target) override;
  bool ReadBaseName(RString& name, const ParamClassPlaceholder& placeholder) override;
  ParamFile* GetFile() const override { return nullptr; }
  RString GetOwnerName() const override;
  RString GetOwnerDescription() const override;
  // "(" with the wrapped source's name and " - no unload)".
  RString GetSourceName() const override;
  void SetOwnerName(const char* name) override;
  bool CanUnload() const override { return false; }

 private:
  Ref<IParamClassSource> wrapped_;
};
