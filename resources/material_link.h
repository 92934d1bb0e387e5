#pragma once
// What visual objects reach of the material system above them: a material
// found by name for a set of creation flags, and, for a name it does not
// know, an empty placeholder material registered under that name. The
// material system installs its link; without one no material is found, so
// every name gets its placeholder (flag kMaterialMissing), and the first
// miss of each name is logged, later ones only counted.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/counted_ref.h"

namespace zrn {

// Where the material system's messages go (level 4).
inline constexpr uint32_t kMaterialLogChannel = 0x8000;

// Made for a name no material system knows.
inline constexpr uint32_t kMaterialMissing = 0x20000000;

// The counted base of every material: what meshes and particle effects
// read of it.
class MaterialHandle {
 public:
  MaterialHandle(std::string name, uint32_t flags) : name_(std::move(name)), flags_(flags) {}
  MaterialHandle(const MaterialHandle&) = delete;
  MaterialHandle& operator=(const MaterialHandle&) = delete;

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  int32_t Release() const;
  int32_t RefCount() const { return count_.load(std::memory_order_acquire); }

  // Uses by visible components: the first use would load the textures, the
  // last one let them go.
  // The material system's materials count on the master of a clone and
  // load and drop their textures here. Answer the uses now counted.
  virtual int32_t AcquireUse() { return uses_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  virtual int32_t ReleaseUse() { return uses_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  virtual int32_t UseCount() const { return uses_.load(std::memory_order_acquire); }

  const std::string& Name() const { return name_; }
  // The flag word meshes, traces and decals read; a material of the
  // material system answers its own.
  virtual uint32_t Flags() const { return flags_; }
  // The two surface values a trace reports (surface flags with the physical
  // material in the top byte, then 0); none for a placeholder.
  virtual void SurfaceValues(uint32_t (&values)[2]) const { values[0] = values[1] = 0; }
  // The 16-bit word read beside the flags.
  uint16_t ExtraFlags() const { return extraFlags_; }
  int32_t SortValue() const { return sortValue_; }
  // The value of a named parameter of the material's definition, the
  // material's own value first, else the definition's default; false when
  // the material has no such parameter or no definition.
  virtual bool FindParameter(std::string_view name, float& value) const;

 protected:
  virtual ~MaterialHandle() = default;
  void SetExtraFlags(uint16_t flags) { extraFlags_ = flags; }
  void SetSortValue(int32_t value) { sortValue_ = value; }
  // The one use count; a derived material counts its own uses through it.
  int32_t AddUses(int32_t delta) {
    return uses_.fetch_add(delta, std::memory_order_acq_rel) + delta;
  }

 private:
  const std::string name_;
  const uint32_t flags_;
  uint16_t extraFlags_ = 0;
  int32_t sortValue_ = 0;
  mutable std::atomic<int32_t> count_{1};
  std::atomic<int32_t> uses_{0};
};

class MaterialLink {
 public:
  virtual ~MaterialLink() = default;
  // The material of the name for the creation flags, with one reference
  // for the caller; null when there is none. May run on the loader thread.
  virtual CountedRef<MaterialHandle> FindMaterial(std::string_view name,
                                                  uint32_t requestFlags) const = 0;
  // The placeholder registered under the name, made on the first ask (then
  // made is set); one reference for the caller.
  virtual CountedRef<MaterialHandle> PlaceholderMaterial(std::string_view name,
                                                         uint32_t requestFlags,
                                                         bool& made) const = 0;
};

// The link that finds nothing: each name gets its placeholder.
const MaterialLink& NoMaterialLink();
// Not owned; null restores the link that finds nothing.
void InstallMaterialLink(const MaterialLink* link);
const MaterialLink& GetMaterialLink();

// The misses after each name's first, which were not logged.
uint64_t UnloggedMaterialMisses();
void CountUnloggedMaterialMiss();

}  // namespace zrn
