#pragma once
// Visual objects: the resources an entity can show (meshes, particle
// effects), the per-entity components they make, and the component data
// they share between components: sets of materials that components select
// by index. Entry 0 of an object's table holds the materials of its file.
//
// Everything here runs on the main thread, except that a load on the loader
// thread fills the component data of an object no other thread sees yet.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/zrn/base_item.h"
#include "core/zrn/resource_name_ref.h"
#include "resources/counted_ref.h"
#include "resources/load_resource.h"
#include "resources/material_link.h"
#include "resources/resource_object.h"
#include "src/base_world/visual_object.h"
#include "src/system/engine_math.h"

namespace zrn {

class CInputStream;
class Entity;
class LoadParticleEffectResource;
struct LightLink;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class VObject;
class VObjectComponent;

struct MaterialAssignment {
  ResourceName name;
  // The material creation flags.
  uint32_t requestFlags = 0;
};

// Names are the same object or both present with the same resource id.
bool SameMaterialName(const ResourceName& a, const ResourceName& b);

class MaterialAssignList {
 public:
  // The entry of the flags and an equal name, appended when none.
  int32_t FindOrAdd(const ResourceName& name, uint32_t requestFlags);
  // Every entry named from now names to; true when one did.
  bool Replace(const ResourceName& from, const ResourceName& to);
  void Assign(const MaterialAssignList& other) { entries_ = other.entries_; }
  void Clear() { entries_.clear(); }

  bool operator==(const MaterialAssignList& other) const;
  size_t Count() const { return entries_.size(); }
  const MaterialAssignment& operator[](size_t index) const { return entries_[index]; }

 private:
  std::vector<MaterialAssignment> entries_;
};

// A shared set of materials. Counted: the object's table holds one
// reference, each component using it another.
class VObjectComponentData {
 public:
  VObjectComponentData() = default;
  VObjectComponentData(const VObjectComponentData&) = delete;
  VObjectComponentData& operator=(const VObjectComponentData&) = delete;

  void AddRef() { ++count_; }
  // At zero the data leaves its owner's table and is deleted.
  int32_t Release();
  int32_t RefCount() const { return count_; }

  MaterialAssignList& Assignments() { return assignments_; }
  const MaterialAssignList& Assignments() const { return assignments_; }
  // One material per assignment: the material system's, else the
  // placeholder of the name ("Object %s cannot find material %s" the first
  // time a name is missed). True.
  bool ResolveMaterials(const char* objectName);
  std::span<const CountedRef<MaterialHandle>> Materials() const { return materials_; }

  // The first use starts a use of every material, the last one ends them.
  // The new use count.
  int32_t BeginUse();
  int32_t EndUse();
  int32_t UseCount() const { return uses_; }

  VObject* Owner() const { return owner_; }
  int32_t Index() const { return index_; }

 private:
  friend class VObject;
  ~VObjectComponentData();

  int32_t count_ = 1;
  MaterialAssignList assignments_;
  std::vector<CountedRef<MaterialHandle>> materials_;
  VObject* owner_ = nullptr;
  int32_t index_ = -1;
  int32_t uses_ = 0;
};

// The resource base of everything an entity can show.
class VObject : public ResourceObject, public VisualResource {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr int32_t kNoRenderOrder = 2147483647;

  VObject();

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "VObject"; }

  // The box and the sizes after it 0, no render order.
  void Reset() override;
  // Tells each component before and after: unload, reset, load from the
  // stream or the file of the name. False, the components left unloaded,
  // when the file does not open or does not load.
  bool Reload(CInputStream* stream) override;

  void SetRenderOrder(int32_t value) { renderOrder_ = value; }
  int32_t RenderOrder() const { return renderOrder_; }
  const Aabb& Box() const { return box_; }
  float LodReferenceSize() const { return lodReferenceSize_; }
  float BoundingRadius() const { return boundingRadius_; }
  uint32_t LevelCount() const { return levelCount_; }
  uint16_t FirstLoadedLevel() const { return firstLoaded_; }
  uint16_t LastLoadedLevel() const { return lastLoaded_; }

  // The table takes a reference; the data takes the first free entry, else
  // a new one. Its index.
  int32_t AddComponentData(VObjectComponentData& data);
  // Null for a free or missing entry.
  VObjectComponentData* ComponentData(size_t index) const;
  size_t ComponentDataCount() const { return componentData_.size(); }
  // The first entry whose assignments equal the list; -1 when none.
  int32_t FindComponentData(const MaterialAssignList& assignments) const;
  // The assignments of entry 0; null when there is none.
  const MaterialAssignList* GetDefaultAssignments() const;
  // The materials of entry 0, and material j of entry i; null outside.
  uint32_t MaterialCount() const;
  const MaterialHandle* GetMaterial(uint32_t index) const { return GetComponentMaterial(0, index); }
  const MaterialHandle* GetComponentMaterial(uint32_t data, uint32_t index) const;

  // A new component of this object for the entity; the base ignores the
  // options text.
  virtual std::unique_ptr<VObjectComponent> CreateComponent(Entity& entity, const char* options);
  std::unique_ptr<VisualObject> CreateVisualObject(Entity& entity, const char* options) override;
  // The component's animation step: the base clears the moves and answers 1.
  virtual int32_t UpdateAnim(VObjectComponent& component, float amount, float (*moves)[3]);
  // The object as the physics sees a model; null for none.
  virtual VisualModel* AsVisualModel() { return nullptr; }

  // The object's components, newest first.
  VObjectComponent* FirstComponent() const { return components_; }

 protected:
  // Frees the table; the object has no components left by then.
  ~VObject() override;
  // Lets every table entry go and empties the table.
  void ReleaseComponentData();
  void SwapVisualFields(VObject& other);

  Aabb box_;
  float lodReferenceSize_ = 0;
  float boundingRadius_ = 0;
  float extraSize_ = 0;
  int32_t renderOrder_ = kNoRenderOrder;
  uint32_t levelCount_ = 0;
  uint16_t firstLoaded_ = 0;
  uint16_t lastLoaded_ = 0;
  std::vector<VObjectComponentData*> componentData_;

 private:
  friend class VObjectComponent;
  friend class VObjectComponentData;

  VObjectComponent* components_ = nullptr;
};

// An entity's view of a visual object; it holds one reference of the object.
class VObjectComponent : public EntityComponent, public VisualObject {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr uint32_t kVisible = 0x80000000u;
  static constexpr uint32_t kRefreshLights = 0x20000;
  static constexpr uint16_t kNoComponentData = 0xFFFF;
  // The bits a mesh instance's drawing reads from its materials.
  static constexpr uint32_t kMaterialRenderBits = 0x03F80000;

  // Not yet bound to an object, as the class factory makes it: it shows
  // nothing, has no bounds, model or component data, and animates nothing.
  VObjectComponent() = default;
  explicit VObjectComponent(VObject& object);
  ~VObjectComponent() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || EntityComponent::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "VObjectComponent"; }

  // Null for a component not bound to an object.
  VObject* Object() const { return object_.Get(); }
  uint32_t Flags() const { return flags_; }
  bool IsVisible() const { return (flags_ & kVisible) != 0; }

  // The object is about to unload, and has loaded again.
  virtual void OnObjectUnloading() {}
  virtual bool OnObjectLoaded() { return true; }

  // Selects entry index of the object's table; a visible component moves
  // its use from the old entry to the new one.
  void SelectComponentData(int32_t index);
  // Selects the entry of these assignments, made (materials resolved with
  // the object's name) when the table has none, and takes the render bits
  // from its materials. The index; -1 for a component of no object.
  int32_t SetComponentData(const MaterialAssignList& assignments);
  // The render bits anew from the first materials of the selected data, as
  // many as entry 0 of the object has; the other flags are kept.
  void UpdateRenderFlags();
  uint16_t ComponentDataIndex() const { return dataIndex_; }
  VObjectComponentData* ComponentData() const { return data_; }

  // --- VisualObject ---
  int32_t Animate(float amount, int32_t flags, float (*moves)[3]) override;
  Bounds LocalBounds() const override;
  Bounds WorldBounds(const Matrix4& transform) const override;
  uint32_t CameraMask() const override { return cameraMask_; }
  void SetCameraMask(uint32_t mask) override { cameraMask_ = mask; }
  bool TraceLine(MTrace& /*trace*/) override { return false; }
  VisualModel* Model() const override { return object_ ? object_->AsVisualModel() : nullptr; }
  const char* ResourceName() const override;
  void SetVisible(bool visible) override;
  // Frees the component's light links; with a mark, asks for a refresh.
  void ReleaseLights(uint32_t mark) override;

  // The two settings, the camera mask and the flags.
  void Serialize(SerializeOutputAdapter& out) const;
  // A visible flag read back starts the data's use as SetVisible does;
  // false on a short record.
  bool Deserialize(SerializeInputAdapter& in);

  // The world box of transform carried back into the transform's space.
  Bounds GetLocalBounds(const Matrix4& transform) const;
  LightLink*& LightLinks() { return lightLinks_; }

 protected:
  void SetFlags(uint32_t flags) { flags_ = flags; }

 private:
  friend class VObject;

  CountedRef<VObject> object_;
  LightLink* lightLinks_ = nullptr;
  uint32_t flags_ = kRefreshLights;
  uint32_t cameraMask_ = 0xFFFFFFFFu;
  uint16_t dataIndex_ = kNoComponentData;
  // The selected entry, one reference; the table may have let it go.
  VObjectComponentData* data_ = nullptr;
  uint8_t settingA_ = 255;
  uint8_t settingB_ = 0;
  uint32_t lightStamp_ = 0;
  uint32_t dynamicLightMask_ = 0;
  VObjectComponent* next_ = nullptr;
  VObjectComponent** back_ = nullptr;
};

// The load request of a visual object: the object counts as an object load.
class LoadVObjectResource : public LoadResource {
 public:
  using LoadResource::LoadResource;
  const char* GetClassName() const override { return "LoadVObjectResource"; }
  LoadRequestKind Kind() const override { return LoadRequestKind::kObject; }
};

// A particle effect's load as an object load: forwards to the effect's own
// loader job.
class LoadParticleEffectVObject final : public LoadVObjectResource {
 public:
  LoadParticleEffectVObject(VObject& target, std::unique_ptr<LoadParticleEffectResource> job);
  ~LoadParticleEffectVObject() override;
  bool DoLoad() override;
  void Finish() override;
  uint32_t DataSize() const override;

 private:
  CountedRef<VObject> target_;
  std::unique_ptr<LoadParticleEffectResource> job_;
};

}  // namespace zrn
