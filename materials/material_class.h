#pragma once
// A material class: the code behind one kind of surface. It declares the
// parameter table whose rows are the value slots of its materials and the
// keys of material files, and answers the material system and the render
// pipeline through the slots below.
//
// Rows are added only while the class is constructed, so a row's index never
// changes; classes keep the indices they were answered in class-wide
// variables and read a material's values by them.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/zrn/generic_class.h"
#include "materials/material_source.h"
#include "resources/material_link.h"

class TiXmlElement;

namespace zrn {

class IMaterialSystem;
class Material;
class MaterialFileKeys;
struct MaterialGeometry;
struct RenderView;
struct LightList;

// Which clone a class may make: its name (null: any class) and the creation
// flags.
struct MaterialFilter {
  const char* className = nullptr;
  uint32_t creationFlags = 0;
};

class MaterialClass : public GenericClass<MaterialVarDef> {
 public:
  explicit MaterialClass(IMaterialSystem& owner);
  ~MaterialClass() override;
  MaterialClass(const MaterialClass&) = delete;
  MaterialClass& operator=(const MaterialClass&) = delete;

  using GenericClass::GetClassName;
  using GenericClass::IsKindOf;

  virtual void GetClassName(const char*& name) const = 0;
  virtual void GetDescription(const char*& text) const { text = nullptr; }
  virtual bool IsAbstract() const { return false; }
  virtual bool IsSelectable() const { return false; }
  virtual bool IsGeometryClass() const { return true; }
  virtual bool IsKindOf(const char* name) const { return false; }
  virtual int32_t CompareMaterials(const Material& a, const Material& b) const;
  virtual void ReleaseResources() {}
  virtual int32_t CreateDeviceResources(const TiXmlElement* settings) { return 0; }
  virtual void CreateShaders() {}
  virtual bool AreTexturesReady(Material& material) const;
  virtual bool ApplySettings(const TiXmlElement* settings) { return true; }
  virtual bool ValidateMaterial(Material& material) { return true; }
  virtual void OnMaterialDestroyed(Material& material) {}
  virtual void OnMaterialAcquired(Material& material) {}
  virtual void OnMaterialReleased(Material& material) {}
  virtual void FillDefaults(Material& material) {}
  virtual void BeginPass(int32_t context, const RenderView* view, int32_t pass) {}
  virtual void ResetRenderState(int32_t context) {}
  virtual int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                               const LightList* lights) {
    return 0;
  }
  virtual void BindObject(int32_t context, const MaterialDrawObject* object) {
    currentObject_ = object;
  }
  virtual void DrawGeometry(int32_t context, const MaterialGeometry& geometry) {}
  virtual void PrepareItem(int32_t context, const MaterialDrawObject* object,
                           const MaterialGeometry& geometry) {}
  virtual void DrawInstances(int32_t context, const MaterialGeometry& geometry,
                             const float* matrices, uint32_t count) {}
  virtual bool HasFeature(uint32_t flags) const { return false; }
  virtual bool MatchesFilter(const MaterialFilter& filter) const { return false; }
  virtual uint32_t GetMaxInstances() const { return 1; }
  virtual void BeginFrame() { currentObject_ = nullptr; }
  virtual void EndFrame() { currentObject_ = nullptr; }
  virtual void GetSpriteFrames(const Material& material, int32_t& columns, int32_t& rows) const {
    columns = 0;
    rows = 0;
  }
  virtual int32_t ReservedQuery() const { return 0; }

  // Appends the row and answers its index; a named row is found by name.
  uint32_t AddParameter(MaterialVarDef&& row);
  uint32_t ParameterCount() const { return static_cast<uint32_t>(PropertyCount()); }
  const MaterialVarDef* Parameter(uint32_t index) const {
    return Variable(static_cast<int32_t>(index));
  }
  // -1 when the class has no row of that name.
  int32_t FindParameterIndex(std::string_view name) const { return FindVariable(name); }

  // Where a value bound to the source is read: the source's own storage, or
  // the member variable of the object being drawn, or a default of the
  // value kind when the object has no such variable.
  const void* ResolveVariable(const ValueSource& source) const;

  // The keys a material file of this class may write, made on first use.
  const MaterialFileKeys& FileKeys() const;

  IMaterialSystem& Owner() const { return owner_; }
  const MaterialDrawObject* CurrentObject() const { return currentObject_; }

  // The addressing state of the clamp bits (bit 0 clamp U, bit 1 clamp V).
  static uint32_t SamplerState(uint32_t clampBits);

 private:
  IMaterialSystem& owner_;
  const MaterialDrawObject* currentObject_ = nullptr;
  mutable std::once_flag fileKeysMade_;
  mutable std::unique_ptr<const MaterialFileKeys> fileKeys_;
};

// The class's literal name; empty for a null class.
std::string_view ClassNameOf(const MaterialClass* materialClass);

// A parameter row of the usual editor widgets, added to the class's table;
// each answers the row's index.
uint32_t AddSliderRow(MaterialClass& owner, const char* name, const char* range,
                      const char* defaultText, const char* tooltip, const char* widget = "slider");
uint32_t AddColourRow(MaterialClass& owner, const char* name, const char* defaultText,
                      const char* tooltip);
uint32_t AddCheckboxRow(MaterialClass& owner, const char* name, const char* defaultText,
                        const char* tooltip);

}  // namespace zrn
