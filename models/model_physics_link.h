#pragma once
// What the models ask of the physics layer until it exists: making a
// model's physics geometry, and the default physics material. The stand-in
// makes no geometry and reports its first use.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class LODShape;

// A physics geometry made from a model; the physics layer's own kind.
class ModelPhysicsGeometry : public RefCount {};

// A physics material known by name.
class PhysicsMaterialRecord : public RefCount {
 public:
  explicit PhysicsMaterialRecord(RString name) : name_(std::move(name)) {}
  const RString& GetName() const { return name_; }

 private:
  RString name_;
};

class ModelPhysicsLink {
 public:
  virtual ~ModelPhysicsLink() = default;
  // Null when no geometry is made.
  virtual Ref<ModelPhysicsGeometry> MakeModelGeometry(LODShape& model, bool option, float value,
                                                      const Vector3& centerOfMass) {
    return nullptr;
  }
  // The material named "material/default".
  virtual Ref<PhysicsMaterialRecord> DefaultMaterial();
};

ModelPhysicsLink& GetModelPhysicsLink();
ModelPhysicsLink* InstallModelPhysicsLink(ModelPhysicsLink* link);
