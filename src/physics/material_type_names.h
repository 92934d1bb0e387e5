#pragma once
// Where material type names are resolved: the integer constants of the
// engine's script context whose names begin with "MATERIAL_". The script
// layer sits above the physics, so it installs its answer at start-up;
// until then no name resolves (one report line says so on first use).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zrn {

class MaterialTypeNames {
 public:
  virtual ~MaterialTypeNames() = default;
  // The value of the type or constant of that exact name.
  virtual bool Find(std::string_view name, int32_t& value) const = 0;
  // Every integer constant, in the context's order.
  virtual void ForEachConstant(const std::function<void(const std::string& name, int32_t value)>& visit) const = 0;
};

// Not owning; null restores the empty answer.
void InstallMaterialTypeNames(const MaterialTypeNames* names);
const MaterialTypeNames& GetMaterialTypeNames();

}  // namespace zrn
