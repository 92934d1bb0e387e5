/*
 * Supplies configurable material classes: PlainClass registers its parameter rows in the
 * constructor and keeps their indices public, so tests can set values by row, and the two derived
 * classes each change how it answers the system. Its shader family comes from the owning system
 * and is given back on a reload and on destruction, so the system must still be alive then.
 */
#pragma once
// Small material classes for the material system's tests: a concrete class
// with one row of each kind the tests set, an abstract one, one that
// refuses registration, and one that serves only some creation flags.

#include <string>

#include "materials/material_class.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"

namespace zrn::test {

class PlainClass : public MaterialClass {
 public:
  explicit PlainClass(IMaterialSystem& owner, const char* name = "MatPlain",
                      uint32_t servedMask = 0xFFFFFFFFu)
      : MaterialClass(owner), name_(name), served_(servedMask) {
    // Each call returns the index of the row it added, and that index is how a test later
    // addresses the value.
    floatRow = AddParameter(MaterialVarDef(1, 0, "Scale", 4, "1", "slider", "0 3 0.01", ""));
    colorRow = AddParameter(MaterialVarDef(7, 0, "Tint", 3, "1 1 1 1", "color", nullptr, ""));
    intRow = AddParameter(MaterialVarDef(8, 0, "Count", 0, "0", "editbox", nullptr, ""));
    boolRow = AddParameter(MaterialVarDef(10, 0, "Flag", 0, "false", "checkbox", nullptr, ""));
    stringRow = AddParameter(MaterialVarDef(11, 0, "Label", 0, "", "editbox", nullptr, ""));
    matrixRow = AddParameter(MaterialVarDef(5, 0, "Transform", 0, "", "editbox", nullptr, ""));
    resourceRow = AddParameter(MaterialVarDef(15, 0, "Other", 0, "", "editbox", nullptr, ""));
    colorMapRow = AddParameter(MaterialVarDef(9, 0, "ColorMap", 0, "", "texture", nullptr, ""));
    normalMapRow = AddParameter(MaterialVarDef(9, 2, "NormalMap", 0, "", "texture", nullptr, ""));
    pointerRow = AddParameter(MaterialVarDef(12, 0, "Owner", 0, "", "editbox", nullptr, ""));
  }
  // The pointer refers to the class's own copy of the name and is valid as long as the class
  // lives.
  void GetClassName(const char*& name) const override { name = name_.c_str(); }
  bool IsKindOf(const char* name) const override { return name != nullptr && name_ == name; }
  bool MatchesFilter(const MaterialFilter& filter) const override {
    // A null name in the filter accepts any class.
    if (filter.className != nullptr && name_ != filter.className) return false;
    // Every requested flag must be served: with a served mask of 1, a request for 3 leaves bit 2
    // over and fails, while a request for 0 passes.
    return (filter.creationFlags & ~served_) == 0;
  }
  void CreateShaders() override {
    const char* const dimensions[] = {"ALPHA", nullptr};
    // Gives back the reference from an earlier call, so repeated reloads hold one family reference
    // and not one per reload.
    if (family != nullptr) family->Release();
    family = Owner().CreateSuperShader("test/ps_plain", 4, dimensions, nullptr);
    family->Precompile();
  }
  ~PlainClass() override {
    if (family != nullptr) family->Release();
  }

  uint32_t floatRow, colorRow, intRow, boolRow, stringRow, matrixRow, resourceRow, colorMapRow,
      normalMapRow, pointerRow;
  ISuperShader* family = nullptr;

 private:
  std::string name_;
  uint32_t served_;
};

class AbstractClass final : public PlainClass {
 public:
  explicit AbstractClass(IMaterialSystem& owner) : PlainClass(owner, "MatAbstract") {}
  bool IsAbstract() const override { return true; }
  // Refuses even an empty filter, so a search by filter does not turn up the abstract class.
  bool MatchesFilter(const MaterialFilter&) const override { return false; }
};

class RefusingClass final : public PlainClass {
 public:
  explicit RefusingClass(IMaterialSystem& owner) : PlainClass(owner, "MatRefusing") {}
  // Any code other than 0 reports failure, and this one makes the system refuse the registration.
  int32_t CreateDeviceResources(const TiXmlElement*) override { return 3; }
};

}  // namespace zrn::test
