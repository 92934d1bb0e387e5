/*
 * Connects scripts, the world, meshes, decals, particles and screen fades to the current material
 * system. The lookups ask for that system at the time of the call, so the adapters can be
 * installed before it exists; without it they give null or fall back to the server's file check.
 * They differ mainly in what becomes of the reference GetMaterial returns: handed to the caller,
 * held together with a use, or given back at once. The adapters are function-local statics,
 * because the installed pointers must stay valid after installation.
 */
#include "server/material_links.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "materials/material.h"
#include "materials/material_class.h"
#include "materials/material_system.h"
#include "resources/material_link.h"
#include "resources/resources_start_up.h"
#include "resources/server_materials.h"
#include "src/base_world/decals/decal_materials.h"
#include "src/base_world/particles/particle_seams.h"
#include "src/base_world/post_process.h"
#include "src/script/engine/material_manager.h"
#include "world/post_process_slot.h"
#include "world/world_materials.h"

namespace {

// A held material: one reference and one use, both given back with it.
std::shared_ptr<zrn::Material> HoldInUse(zrn::Material* material) {
  if (material == nullptr) return nullptr;
  // The caller's reference is taken over, not added to; only the use is new.
  material->AcquireUse();
  return std::shared_ptr<zrn::Material>(material, [](zrn::Material* held) {
    // The use goes back before the reference, because Release may end the material's life.
    held->ReleaseUse();
    held->Release();
  });
}

class SystemMaterials final : public zrn::MaterialManager {
 public:
  zrn::Material* Load(const char* name, uint32_t classFlags) override {
    zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    if (system == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    // The reference goes to the caller, who returns it through Release below.
    return system->GetMaterial(zrn::ResourceName::FromName(name), classFlags, true);
  }
  void Release(zrn::Material* material) override {
    if (material != nullptr) material->Release();
  }
  // The pointer is handed on without being read here, so this can be asked about a material that
  // may already be gone.
  bool IsLive(const zrn::Material* material) const override {
    const zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    return system != nullptr && system->IsLiveMaterial(material);
  }
};

class WorldLoader final : public zrn::WorldMaterialLoader {
 public:
  std::shared_ptr<zrn::Material> LoadMaterial(const char* name) override {
    zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    if (system == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    // Class flags 0 ask for no particular variant, and HoldInUse takes over the returned
    // reference.
    return HoldInUse(system->GetMaterial(zrn::ResourceName::FromName(name), 0, true));
  }
};

// Decals hold a use of their material while they exist and fade out by its
// draw distance; a material without one (-1) is drawn at any distance.
class SystemDecalMaterials final : public zrn::DecalMaterials {
 public:
  void AddUse(zrn::Material& material) override { material.AcquireUse(); }
  void ReleaseUse(zrn::Material& material) override { material.ReleaseUse(); }
  float DrawDistance(const zrn::Material& material) const override {
    // Any negative distance becomes the largest float, so a comparison against it does not cut the
    // decal off; 150 becomes 150.0.
    return material.Distance() < 0 ? std::numeric_limits<float>::max()
                                   : static_cast<float>(material.Distance());
  }
  uint8_t SortByte(const zrn::Material& material) const override {
    // The cast keeps the low eight bits; groups 0 to 255 pass unchanged.
    return static_cast<uint8_t>(material.SortGroup());
  }
  bool IsLoaded(const zrn::Material& material) const override {
    return (material.GetFlags() & zrn::kMatPrepared) != 0;
  }
  bool Load(zrn::Material& material) override {
    zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    if (system == nullptr || material.NameText() == nullptr) return false;
    // Looked up under the material's own name, to have the system load it. The extra reference
    // goes straight back, and the answer is read from the flags of the material passed in, not
    // from the lookup's result.
    zrn::Material* const loaded = system->GetMaterial(material.GetName(), 0, true);
    if (loaded == nullptr) return false;
    loaded->Release();
    return IsLoaded(material);
  }
};

// The World's lookup by name: the material system keeps the material, the
// lookup's reference is given back at once.
class SystemWorldMaterials final : public WorldMaterials {
 public:
  // The result carries no reference, so a caller must not release it and must take its own to keep
  // it.
  zrn::Material* GetMaterialResource(const std::string& name) override {
    zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    if (system == nullptr || name.empty()) return nullptr;
    zrn::Material* const material =
        system->GetMaterial(zrn::ResourceName::FromName(name.c_str()), 0, true);
    if (material != nullptr) material->Release();
    return material;
  }
};

// Meshes find their materials in the material system; without one they
// keep the file check of a server that loads no material.
class SystemMaterialLink final : public zrn::MaterialLink {
 public:
  zrn::CountedRef<zrn::MaterialHandle> FindMaterial(std::string_view name,
                                                    uint32_t requestFlags) const override {
    zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    if (system == nullptr) return zrn::ServerMaterialLink().FindMaterial(name, requestFlags);
    const std::string file = zrn::MaterialFileName(name);
    if (file.empty()) return {};
    // Adopt takes over the reference GetMaterial has already counted; taking another would leave
    // one that nobody gives back.
    return zrn::CountedRef<zrn::MaterialHandle>::Adopt(
        system->GetMaterial(zrn::ResourceName::FromName(file.c_str()), requestFlags, true));
  }
  zrn::CountedRef<zrn::MaterialHandle> PlaceholderMaterial(std::string_view name,
                                                           uint32_t requestFlags,
                                                           bool& made) const override {
    return zrn::NoMaterialLink().PlaceholderMaterial(name, requestFlags, made);
  }
};

// An emitter's material: the material system's clone for the sprite or
// streak flags, whose reference the answer holds; an emitter's use is a
// use of the material.
class SystemParticleMaterial final : public zrn::ParticleMaterial {
 public:
  // Takes over the caller's reference, which the destructor gives back. Without a material class
  // the sheet stays one tile by one.
  explicit SystemParticleMaterial(zrn::Material& material) : material_(material) {
    int32_t columns = 1, rows = 1;
    if (const zrn::MaterialClass* const materialClass = material.GetClass())
      materialClass->GetSpriteFrames(material, columns, rows);
    // Clamped before the cast: 0 columns become 1, and -1 would otherwise turn into a huge
    // unsigned count.
    across_ = static_cast<uint32_t>(std::max(columns, 1));
    down_ = static_cast<uint32_t>(std::max(rows, 1));
  }
  ~SystemParticleMaterial() override { material_.Release(); }
  uint32_t TilesAcross() const override { return across_; }
  uint32_t TilesDown() const override { return down_; }
  void Acquire() override { material_.AcquireUse(); }
  // Ends one use and not the object's reference, so Acquire and Release can pair up many times
  // during its life.
  void Release() override { material_.ReleaseUse(); }

 private:
  zrn::Material& material_;
  uint32_t across_ = 1;
  uint32_t down_ = 1;
};

// Without a material system the server's file check answers.
class SystemParticleMaterials final : public zrn::ParticleMaterialSource {
 public:
  std::shared_ptr<zrn::ParticleMaterial> GetMaterial(const char* name,
                                                     uint32_t creationFlags) override {
    zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    if (system == nullptr) return zrn::ServerParticleMaterials().GetMaterial(name, creationFlags);
    // A null name becomes empty text, since a string view cannot be built from a null pointer.
    const std::string file = zrn::MaterialFileName(name != nullptr ? name : "");
    if (file.empty()) return nullptr;
    zrn::Material* const material =
        system->GetMaterial(zrn::ResourceName::FromName(file.c_str()), creationFlags, true);
    if (material == nullptr) return nullptr;
    // The reference from GetMaterial passes to the new object and goes back when its last shared
    // owner lets go.
    return std::make_shared<SystemParticleMaterial>(*material);
  }
};

// The particle system's renderer: no buffers (the server has no device)
// and the material system's frame stamp, so emitters refresh their render
// keys once per material frame.
class SystemParticleRenderer final : public zrn::ParticleRenderer {
 public:
  uint32_t MaterialStamp() const override {
    const zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    // Without a system the stamp stays at 0 and so never signals a new frame.
    return system != nullptr ? system->FrameCounter() : 0;
  }
};

// A fade's resource node: the file's material and the derived one the
// effect draws with.
class FadeMaterialNode final : public PostProcessMaterialResource {
 public:
  explicit FadeMaterialNode(std::shared_ptr<zrn::Material> material)
      : material_(std::move(material)) {}
  void Bind(const std::shared_ptr<zrn::Material>& material) override { bound_ = material; }

 private:
  // Shared ownership keeps both materials in use while the node lives, even after the slot drops
  // its own pointers.
  std::shared_ptr<zrn::Material> material_;
  std::shared_ptr<zrn::Material> bound_;
};

// A material made under the file's name with the suffix, of the class of
// the file's material; the suffix keeps its trailing blank.
std::shared_ptr<zrn::Material> DerivedMaterial(zrn::IMaterialSystem& system,
                                               const zrn::Material& from, const char* file,
                                               const char* suffix) {
  // The suffix follows the whole file name, extension included: a file "x.emat" gives
  // "x.emat_blend " with the blank at the end.
  const std::string name = std::string(file) + suffix;
  zrn::Material* const material =
      system.GetOrCreateMaterial(zrn::ResourceName::FromName(name.c_str()));
  if (material == nullptr) return nullptr;
  // The class is set before Prepare, so that the material is prepared with it.
  material->SetClass(from.GetClass());
  material->Prepare();
  return HoldInUse(material);
}

}  // namespace

// Refills a slot from a fade's file. The old materials are dropped first, so a failed load leaves
// the slot empty instead of showing the previous fade.
void LoadServerFadeMaterial(PostProcessSlot& slot, const char* file) {
  slot.resource.reset();
  slot.blendMaterial.reset();
  slot.scopeMaterial.reset();
  zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
  std::shared_ptr<zrn::Material> material =
      file != nullptr ? ServerWorldMaterials().LoadMaterial(file) : nullptr;
  if (system != nullptr && material != nullptr) {
    const std::shared_ptr<FadeMaterialNode> node = std::make_shared<FadeMaterialNode>(material);
    // A material without a class has nothing to derive from; the slot then gets the node alone,
    // with no blend or scope material.
    if (material->GetClass() != nullptr) {
      slot.blendMaterial = DerivedMaterial(*system, *material, file, "_blend ");
      slot.scopeMaterial = DerivedMaterial(*system, *material, file, "_scope ");
      // Only the blend material is bound to the node; the scope material is reached through the
      // slot.
      node->Bind(slot.blendMaterial);
    }
    slot.resource = node;
  }
  // Set on failure too: it says the load was tried, so whether a material was found has to be read
  // from resource.
  slot.loaded = true;
}

zrn::DecalMaterials& ServerDecalMaterials() {
  static SystemDecalMaterials materials;
  return materials;
}

WorldMaterials& ServerWorldMaterialResources() {
  static SystemWorldMaterials materials;
  return materials;
}

const zrn::MaterialLink& ServerMaterialSystemLink() {
  static const SystemMaterialLink link;
  return link;
}

zrn::ParticleMaterialSource& ServerSystemParticleMaterials() {
  static SystemParticleMaterials materials;
  return materials;
}

zrn::ParticleRenderer& ServerParticleRenderer() {
  static SystemParticleRenderer renderer;
  return renderer;
}

zrn::WorldMaterialLoader& ServerWorldMaterials() {
  static WorldLoader loader;
  return loader;
}

zrn::MaterialManager& ServerMaterialManager() {
  static SystemMaterials manager;
  return manager;
}

// Hands out addresses only and loads no material.
void InstallServerMaterialLinks() {
  zrn::SetMaterialManager(&ServerMaterialManager());
  zrn::InstallWorldMaterialLoader(&ServerWorldMaterials());
  zrn::InstallDecalMaterials(&ServerDecalMaterials());
  InstallWorldMaterials(&ServerWorldMaterialResources());
  zrn::InstallMaterialLink(&ServerMaterialSystemLink());
  zrn::SetParticleMaterialSource(&ServerSystemParticleMaterials());
  zrn::SetParticleRenderer(&ServerParticleRenderer());
}
