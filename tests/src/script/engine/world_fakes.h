/*
 * Lets the entity, world and material natives run in tests without real rendering or physics
 * behind them. Most fakes store their arguments in public fields for the test to read, or return
 * values the test put there first. The world, the material system and the resource manager are the
 * engine's own, and the fakes replace what they would load, draw or search for. The fake world
 * owns every light and decal it makes until it is destroyed, and separate sets say which of them
 * still count as live.
 */
#pragma once
// Small stand-ins for the world services the entity and world natives call:
// they keep what they are handed and answer what a test sets up.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "materials/material.h"
#include "materials/material_class.h"
#include "materials/material_system.h"
#include "resources/resource_manager.h"
#include "src/base_world/base_world.h"
#include "src/base_world/decals/decal.h"
#include "src/base_world/entity.h"
#include "src/base_world/physics_controller.h"
#include "src/base_world/visual_object.h"
#include "src/script/engine/entity_queries.h"
#include "src/script/engine/material_manager.h"

namespace zrn::test {

// Records what the entity and the natives tell the body.
class FakePhysics final : public PhysicsController {
 public:
  // Stores the mode and answers false for every one, so the result tells a caller nothing about
  // the recorded state.
  bool SetActive(int32_t mode) override {
    activations.push_back(mode);
    return false;
  }
  bool SetDynamic(bool dynamic) override {
    dynamicSwitches.push_back(dynamic);
    return false;
  }
  void RefreshBody() override { ++refreshes; }
  void SetTransform(const Matrix4& transform) override { bodyTransforms.push_back(transform); }
  std::vector<int32_t> activations;
  std::vector<bool> dynamicSwitches;
  std::vector<Matrix4> bodyTransforms;
  int refreshes = 0;
};

class FakeParticles final : public ParticleEffectControl {
 public:
  // The first argument is ignored and one table serves all emitters, so a value set for emitter 0
  // is read back for emitter 1 too.
  bool SetParam(int32_t, int32_t param, float value) override {
    values[param] = value;
    return true;
  }
  // A parameter that was never set gives false and leaves value as the caller had it; there is no
  // fallback to the original value.
  bool GetParam(int32_t, int32_t param, float& value) const override {
    const auto found = values.find(param);
    if (found == values.end()) return false;
    value = found->second;
    return true;
  }
  bool GetOriginalParam(int32_t, int32_t, float& value) const override {
    value = original;
    return true;
  }
  int32_t EmitterCount() const override { return static_cast<int32_t>(names.size()); }
  // The index is not checked and must lie below EmitterCount. The returned text belongs to names,
  // so it lasts only until that list is changed.
  const char* EmitterName(int32_t index) const override { return names[index].c_str(); }
  void ResetPosition(const float origin[3]) override {
    resetAt = Vector3{origin[0], origin[1], origin[2]};
  }
  int32_t LiveParticleCount() const override { return 7; }

  std::map<int32_t, float> values;
  float original = 0.5f;
  std::vector<std::string> names;
  Vector3 resetAt;
};

class FakeVisual final : public VisualObject {
 public:
  // Writes 2 into the third component of the second row, so a buffer that is passed in needs at
  // least two rows. A null buffer is skipped, and the amount is recorded either way.
  int32_t Animate(float amount, int32_t, float (*moves)[3]) override {
    lastAmount = amount;
    if (moves != nullptr) moves[1][2] = 2.0f;
    return 1;
  }
  Bounds LocalBounds() const override { return bounds; }
  uint32_t CameraMask() const override { return cameraMask; }
  void SetCameraMask(uint32_t mask) override { cameraMask = mask; }
  // Reports a hit for every line and fills in only the x of the contact point; the rest of the
  // trace stays as the caller set it.
  bool TraceLine(MTrace& trace) override {
    trace.contactPosition[0] = 4.0f;
    return true;
  }
  ParticleEffectControl* AsParticleEffect() override { return particles; }
  VisualModel* Model() const override { return model; }
  const char* ResourceName() const override { return "fake"; }

  // Stays at -1 until Animate stores an amount.
  float lastAmount = -1.0f;
  Bounds bounds;
  uint32_t cameraMask = 0;
  // Neither this pointer nor the model is owned. Left null, the visual reports that it is no
  // particle effect.
  ParticleEffectControl* particles = nullptr;
  VisualModel* model = nullptr;
};

// A visual resource handing the entity a visual object made beforehand; the
// test keeps a pointer to it, the entity owns it.
class FakeVisualResource final : public VisualResource {
 public:
  // Moves the prepared object out, so only the first call delivers it. A later call returns null
  // unless next was filled again, but is still counted.
  std::unique_ptr<VisualObject> CreateVisualObject(Entity&, const char*) override {
    ++created;
    return std::move(next);
  }
  std::unique_ptr<VisualObject> next;
  int created = 0;
};

// Gives entity a fake visual object; the pointer stays valid while the
// entity keeps it.
inline FakeVisual& ShowFakeVisual(Entity& entity) {
  FakeVisualResource resource;
  auto visual = std::make_unique<FakeVisual>();
  // Taken before the move below, after which visual is empty. The object itself stays at the same
  // address when its ownership passes on.
  FakeVisual& kept = *visual;
  resource.next = std::move(visual);
  entity.SetVisualObject(&resource, "");
  return kept;
}

// A resource an entity can show: each entity's visual object is a fake.
class FakeResource final : public ResourceObject, public VisualResource {
 public:
  // Makes a new object on each call, so unlike the resource above this one can be shown by many
  // entities.
  std::unique_ptr<VisualObject> CreateVisualObject(Entity&, const char*) override {
    ++shown;
    return std::make_unique<FakeVisual>();
  }
  int shown = 0;

 private:
  // Private, so a test can neither put a resource on the stack nor delete it directly; it ends
  // through its base class.
  ~FakeResource() override = default;
};

class FakeResourceLoader final : public ResourceLoader {
 public:
  ResourceObject* CreateResource() override { return new FakeResource(); }
};

// The engine's resource manager, current; "xob" files load as fake
// resources, other kinds are unknown.
class FakeResources {
 public:
  FakeResources() {
    manager.RegisterLoader("xob", CountedRef<ResourceLoader>::Adopt(new FakeResourceLoader()));
    manager.MakeCurrent();
  }
  IResourceManager manager;
};

// Rows: an unnamed one, then "Roughness" (float), "Tint" (vector, default
// 1 2 3 4), "Emissive" (colour) and "Layers" (int).
class FakeMaterialClass final : public MaterialClass {
 public:
  explicit FakeMaterialClass(IMaterialSystem& owner) : MaterialClass(owner) {
    // Added first, so the named rows begin at the second place and code that looks rows up has an
    // empty name to deal with.
    AddParameter(MaterialVarDef(1, 0, "", 0, "", "scalar", nullptr, ""));
    AddParameter(MaterialVarDef(1, 0, "Roughness", 4, "0", "slider", nullptr, ""));
    AddParameter(MaterialVarDef(4, 0, "Tint", 4, "1 2 3 4", "vector", nullptr, ""));
    AddParameter(MaterialVarDef(7, 0, "Emissive", 3, "0 0 0 1", "color", nullptr, ""));
    AddParameter(MaterialVarDef(8, 0, "Layers", 0, "0", "editbox", nullptr, ""));
  }
  void GetClassName(const char*& name) const override { name = "MatFake"; }
};

// Materials by name, made in a material system of their own.
class FakeMaterialManager final : public MaterialManager {
 public:
  FakeMaterialManager() : system_(nullptr, nullptr, false) {
    auto made = std::make_unique<FakeMaterialClass>(system_);
    // The plain pointer is taken before ownership moves to the material system. It is used later
    // to give each new material its class.
    class_ = made.get();
    system_.RegisterClass(std::move(made));
  }
  ~FakeMaterialManager() override {
    // The destructor's body runs before the members are destroyed, so the materials are released
    // while the system that made them still exists.
    for (const auto& [name, material] : materials) material->Release();
  }
  // A new material of the fake class under the name (replacing one made before).
  Material* Add(const std::string& name) {
    // The counter keeps the system from returning an existing material for a repeated name. Adding
    // "a" twice in a row asks for "a#0" and then "a#1", while the map holds both under "a", the
    // later one replacing the earlier.
    const std::string unique = name + "#" + std::to_string(made_++);
    Material* const material = system_.GetOrCreateMaterial(ResourceName::FromName(unique.c_str()));
    material->SetClass(class_);
    // For a new name the map lookup creates a null entry, so the exchange yields null and nothing
    // is released. For a known name the old material is released, and IsLive is false for it from
    // then on.
    if (Material* const previous = std::exchange(materials[name], material)) previous->Release();
    return material;
  }
  // The flags are recorded even when the name is unknown, but loaded counts successful look-ups
  // only. The map keeps its own hold on the material that is returned.
  Material* Load(const char* name, uint32_t classFlags) override {
    lastFlags = classFlags;
    const auto found = materials.find(name);
    if (found == materials.end()) return nullptr;
    ++loaded;
    return found->second;
  }
  // Only counts the call. The material stays in the map, so IsLive still answers true for it
  // afterwards.
  void Release(Material*) override { ++released; }
  // Compares addresses without reading through the pointer, so it can also be asked about a
  // material that is already gone.
  bool IsLive(const Material* material) const override {
    for (const auto& [name, held] : materials)
      if (held == material) return true;
    return false;
  }
  std::map<std::string, Material*> materials;
  uint32_t lastFlags = 0;
  int loaded = 0;
  int released = 0;

 private:
  IMaterialSystem system_;
  FakeMaterialClass* class_;
  int made_ = 0;
};

struct FakeLight final : Light {
  int32_t type = 0;
  int32_t flags = 0;
  float radius = 0;
  float color[4] = {};
  bool dynamic = false;
  Entity* owner = nullptr;
  Vector3 origin;
  bool spot = false;
  Vector3 direction;
  float cone = 0;
};

struct FakeDecal final : StaticDecal {
  FakeDecal() : StaticDecal(0, 0) {}
  bool landMark = false;
  LandMarkState state;
};

// The entities of a fake world, in the order they were added.
class AddedEntities final : public EntityIterator {
 public:
  // Takes its own copy of the list, so entities added to the world during a walk do not change
  // that walk.
  explicit AddedEntities(std::vector<Entity*> entities) : entities_(std::move(entities)) {}
  // Returns null after the last entity and on every further call, which is how a caller sees the
  // end.
  Entity* Next() override { return next_ < entities_.size() ? entities_[next_++] : nullptr; }

 private:
  std::vector<Entity*> entities_;
  size_t next_ = 0;
};

// A real engine world with fake lights, cameras, traces, queries and
// decals. Its entities are the active ones (the fakes' candidates).
class FakeWorld final : public BaseWorld {
 public:
  // The entities belong to the test: it unregisters them before they go.
  void RemoveAll() {
    // Skips entities that have already left this world. The check reads each entity, so all those
    // added must still exist when this runs.
    for (Entity* entity : added)
      if (entity->World() == this) RemoveEntity(*entity);
    added.clear();
  }
  PhysicsWorld* Physics() const override { return physics; }
  PhysicsWorld* physics = nullptr;
  void AddEntity(Entity& entity, std::string_view name) override {
    added.push_back(&entity);
    BaseWorld::AddEntity(entity, name);
  }
  // Adds the entity as an active one.
  void AddActive(Entity& entity, std::string_view name = {}) {
    // The flag is set before the entity is added, so the base world sees an active entity at the
    // moment it registers it.
    entity.SetFlags(EntityFlags::kActive, false);
    AddEntity(entity, name);
  }
  std::unique_ptr<EntityIterator> CreateEntityIterator() override {
    return std::make_unique<AddedEntities>(added);
  }
  std::vector<Entity*> added;
  Light* CreateDynamicLight(Entity& owner, int32_t type, int32_t flags, float radius,
                            const float color[4]) override {
    FakeLight* const light = NewLight(type, flags, radius, color);
    light->dynamic = true;
    light->owner = &owner;
    return light;
  }
  Light* CreateStaticLight(int32_t type, int32_t flags, float radius, const float origin[3],
                           const float* direction, const float color[4]) override {
    FakeLight* const light = NewLight(type, flags, radius, color);
    light->origin = {origin[0], origin[1], origin[2]};
    // A direction makes the light a spot light. With a null pointer, spot stays false and the
    // direction keeps its default.
    if (direction != nullptr) {
      light->spot = true;
      light->direction = {direction[0], direction[1], direction[2]};
    }
    return light;
  }
  bool OwnsLight(const Light* light) const override {
    // The cast only matches the set's key type. The pointer is looked up and never followed, so a
    // removed or foreign light simply gives false.
    return liveLights.count(const_cast<Light*>(light)) != 0;
  }
  // Only the live mark goes. The object stays in lights, so a test can still read its fields after
  // the removal.
  void RemoveLight(Light* light) override { liveLights.erase(light); }
  void AddLightFlags(Light* light, int32_t flags) override { Fake(light)->flags |= flags; }
  // Returns those of the given flags that were set before. With flags 6, clearing 3 returns 2 and
  // leaves 4.
  int32_t ClearLightFlags(Light* light, int32_t flags) override {
    const int32_t was = Fake(light)->flags & flags;
    Fake(light)->flags &= ~flags;
    return was;
  }
  void SetLightColors(Light* light, const float first[4], const float[4]) override {
    std::copy(first, first + 4, Fake(light)->color);
  }
  void SetLightRadius(Light* light, float radius) override { Fake(light)->radius = radius; }
  void SetLightConeAngle(Light* light, float degrees) override { Fake(light)->cone = degrees; }
  // The cast is unchecked and holds for lights made by NewLight, which both create functions use.
  static FakeLight* Fake(Light* light) { return static_cast<FakeLight*>(light); }

  bool HasCamera(int32_t index) const override { return index >= 0 && index < 4; }
  // The index is not checked here, nor in the two setters that store a value, so it must be 0 to
  // 3, the range HasCamera accepts.
  Matrix4 CameraTransform(int32_t index) const override { return cameras[index]; }
  void SetCameraTransform(int32_t index, const Matrix4& transform) override {
    cameras[index] = transform;
  }
  void SetCameraVerticalFov(int32_t index, float value) override { fov[index] = value; }
  void SetCameraNearPlane(int32_t, float) override {}
  void SetCameraFarPlane(int32_t, float) override {}
  void SetCameraType(int32_t, int32_t) override {}

  // Hits the first candidate the filter accepts.
  void TraceLine(MTrace& trace, EntityTraceFilter* filter) override {
    // Copied before the trace is filled in, so a test sees the request as the caller made it and
    // not the answer.
    lastTrace = trace;
    ++traces;
    for (Entity* candidate : candidates) {
      // A null filter accepts the first candidate. If the filter refuses them all, the loop ends
      // and the trace goes back without a hit written to it.
      if (filter != nullptr && !filter->Accept(*candidate, trace)) continue;
      trace.fraction = 0.25f;
      trace.contactEntity = candidate;
      trace.contactPosition[0] = 1.0f;
      trace.contactPosition[1] = 2.0f;
      trace.contactPosition[2] = 3.0f;
      // Fills the plane with 1, 2, 3, 4, so a component that is copied to the wrong place can be
      // recognised.
      for (int n = 0; n < 4; ++n) trace.plane[n] = static_cast<float>(n + 1);
      trace.surface = 9;
      return;
    }
  }
  int32_t VisEntities(const Vector3&, const Vector3&, float angle, float, Entity** output,
                      int32_t max, uint32_t) override {
    lastAngle = angle;
    lastMax = max;
    int32_t count = 0;
    for (Entity* entity : ActiveList()) {
      // Checked before the write, so output never gets more than max entries. With three active
      // entities and a max of 2, two are written and 2 is returned; a max of 0 writes nothing.
      if (count == max) break;
      output[count++] = entity;
    }
    return count;
  }
  // Ignores the centre and the radius: each active entity is offered, and the iterator's own
  // Accept decides which are pushed.
  void SphereQuery(const float*, float, QueryEntityIterator& iterator) override {
    ++sphereQueries;
    for (Entity* entity : ActiveList()) {
      if (iterator.Accept(*entity)) iterator.Push(*entity);
    }
  }
  // Keeps none of its arguments. The decal is not a land mark, so LandMark answers false for it.
  Decal* CreateDecal(Entity&, const float*, const float*, float, float, float, Material&, int32_t,
                     int32_t) override {
    return NewDecal(false, nullptr, nullptr);
  }
  Decal* CreateLandMarkDecal(Entity& entity, const float origin[3], const float*, float, float,
                             Material& material, Decal*) override {
    FakeDecal* const decal = NewDecal(true, &entity, &material);
    // The origin becomes the land mark's last point, which LandMark hands back until a test
    // changes the state.
    std::copy(origin, origin + 3, decal->state.lastPoint);
    return decal;
  }
  bool OwnsDecal(const Decal* decal) const override {
    return liveDecals.count(const_cast<Decal*>(decal)) != 0;
  }
  void RemoveDecal(Decal* decal) override { liveDecals.erase(decal); }
  bool LandMark(const Decal* decal, LandMarkState& state) const override {
    const auto* const fake = static_cast<const FakeDecal*>(decal);
    // For an ordinary decal the caller's state is left untouched. The cast above it relies on the
    // decal having come from NewDecal.
    if (!fake->landMark) return false;
    state = fake->state;
    return true;
  }
  void FinalizeLandMark(Decal* decal, bool) override {
    static_cast<FakeDecal*>(decal)->state.finalized = true;
  }

  FakeLight* NewLight(int32_t type, int32_t flags, float radius, const float color[4]) {
    // Each light has an allocation of its own, so pointers given out earlier stay valid when the
    // vector grows. NewDecal does the same for decals.
    lights.push_back(std::make_unique<FakeLight>());
    FakeLight* const light = lights.back().get();
    light->type = type;
    light->flags = flags;
    light->radius = radius;
    std::copy(color, color + 4, light->color);
    liveLights.insert(light);
    return light;
  }
  FakeDecal* NewDecal(bool landMark, Entity* entity, Material* material) {
    decals.push_back(std::make_unique<FakeDecal>());
    FakeDecal* const decal = decals.back().get();
    decal->landMark = landMark;
    decal->state.entity = entity;
    decal->state.material = material;
    liveDecals.insert(decal);
    return decal;
  }

  std::vector<Entity*> candidates;
  std::vector<std::unique_ptr<FakeLight>> lights;
  // Lights that were created and not yet removed, which is what OwnsLight answers from; the vector
  // above keeps the removed ones as well.
  std::set<Light*> liveLights;
  std::vector<std::unique_ptr<FakeDecal>> decals;
  std::set<Decal*> liveDecals;
  Matrix4 cameras[4];
  float fov[4] = {};
  MTrace lastTrace;
  int traces = 0;
  float lastAngle = 0;
  int32_t lastMax = 0;
  int sphereQueries = 0;
};

}  // namespace zrn::test
