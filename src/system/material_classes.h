#pragma once
// The engine's built-in material classes: one instance of each is made and
// handed to the material system while the device is set up, on the server
// too (materials name their class when they load, even where nothing is
// drawn). The particle variants' kind tests and tile counts live here; the
// rest of a class's behaviour belongs to the material system, which is not
// part of this server: the default registry only records the classes and
// answers lookups.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/generic_class.h"

namespace zrn {

// What a material answers for its integer parameters: the parameter's
// constant, or the value read from the source it is bound to.
class MaterialParameterValues {
 public:
  virtual ~MaterialParameterValues() = default;
  virtual int32_t IntParameter(std::string_view name) const = 0;
};

struct TileCounts {
  int32_t u = 0;
  int32_t v = 0;
  constexpr bool operator==(const TileCounts&) const = default;
};

class MaterialClass : public GenericClass<MaterialVarDef> {
 public:
  MaterialClass(std::string_view className, std::string_view description)
      : GenericClass(std::string(className)), description_(description) {}

  using GenericClass::IsKindOf;
  const char* ClassName() const { return Name().c_str(); }
  const std::string& Description() const { return description_; }
  // Whether the class is, or derives from, the class of that exact name.
  virtual bool IsKindOf(std::string_view className) const { return className == Name(); }
  // The number of texture tiles in U and V; 0 and 0 unless a class knows them.
  virtual TileCounts GetTileCounts(const MaterialParameterValues& material) const { return {}; }

 private:
  std::string description_;
};

class MatWorldClass : public MaterialClass {
 public:
  MatWorldClass() : MaterialClass("MatWorldClass", "World material") {}

  using MaterialClass::IsKindOf;
  bool IsKindOf(std::string_view className) const override { return className == "MatWorldClass"; }

 protected:
  MatWorldClass(std::string_view className, std::string_view description)
      : MaterialClass(className, description) {}
};

class MatParticle : public MatWorldClass {
 public:
  MatParticle() : MatWorldClass("Particle", "Particle material") {}

  using MaterialClass::IsKindOf;
  bool IsKindOf(std::string_view className) const override {
    return className == "Particle" || MatWorldClass::IsKindOf(className);
  }
  // TileU and TileV of the material.
  TileCounts GetTileCounts(const MaterialParameterValues& material) const override;

 protected:
  MatParticle(std::string_view className, std::string_view description)
      : MatWorldClass(className, description) {}
};

class MatParticleSprite : public MatParticle {
 public:
  MatParticleSprite() : MatParticle("ParticleSprite", "Basic particle material") {}

  using MaterialClass::IsKindOf;
  bool IsKindOf(std::string_view className) const override {
    return className == "ParticleSprite" || MatParticle::IsKindOf(className);
  }

 protected:
  MatParticleSprite(std::string_view className, std::string_view description)
      : MatParticle(className, description) {}
};

class MatParticleStreak final : public MatParticleSprite {
 public:
  MatParticleStreak()
      : MatParticleSprite("ParticleStreak",
                          "Particle material able to render streaks -> extended sprites to the "
                          "direction of movement") {}

  using MaterialClass::IsKindOf;
  bool IsKindOf(std::string_view className) const override {
    return className == "ParticleStreak" || MatParticleSprite::IsKindOf(className);
  }
};

// Where the engine's material classes are registered.
class MaterialClassRegistry {
 public:
  virtual ~MaterialClassRegistry() = default;
  // Takes the class; null stands for a class that could not be made.
  virtual void RegisterMaterialClass(std::unique_ptr<MaterialClass> materialClass) = 0;
  // Null when no class of that exact name is registered.
  virtual const MaterialClass* FindMaterialClass(std::string_view className) const = 0;
};

// Keeps the classes in registration order; the stand-in while no material
// system is present.
class RecordingMaterialClassRegistry final : public MaterialClassRegistry {
 public:
  void RegisterMaterialClass(std::unique_ptr<MaterialClass> materialClass) override;
  const MaterialClass* FindMaterialClass(std::string_view className) const override;

  // Null entries included.
  const std::vector<std::unique_ptr<MaterialClass>>& Classes() const { return classes_; }

 private:
  std::vector<std::unique_ptr<MaterialClass>> classes_;
};

// The names of the built-in classes, in registration order.
const std::vector<std::string_view>& BuiltInMaterialClassNames();

// Makes the class of a built-in row whose class lives above the engine core
// ("MatWidgetCommon" with the widget toolkit). Such a row without a maker
// is not present: it is registered as null.
using MaterialClassMaker = std::unique_ptr<MaterialClass> (*)();
void SetMaterialClassMaker(std::string_view row, MaterialClassMaker maker);
// The rows registered as null, in order; empty when every class was made.
std::vector<std::string_view> MaterialClassesNotPresent(
    const RecordingMaterialClassRegistry& registry);
// Makes one instance of each built-in class and registers it, in order.
void RegisterMaterialClasses(MaterialClassRegistry& registry);

}  // namespace zrn
