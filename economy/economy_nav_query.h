#pragma once
// What the economy asks of the AI world's navigation mesh: the nearest mesh
// point within a radius under a polygon filter (include and exclude flags,
// every area cost 1). The navigation layer installs its own; the stand-in
// has no mesh, which the spawn operations treat as "no mesh to ask", not as
// "no point", and says so once in the report log.

#include <cstdint>
#include <optional>

#include "core/math/vector3.h"

struct EconomyNavFilter {
  uint16_t include = 0;
  uint16_t exclude = 0;
};

class IEconomyNavQuery {
 public:
  virtual ~IEconomyNavQuery() = default;
  // Whether a navigation mesh exists to ask.
  virtual bool HasMesh() const;
  virtual std::optional<Vector3> NearestPoint(const Vector3& position, float radius,
                                              const EconomyNavFilter& filter) const;
};

// The installed query; never null.
const IEconomyNavQuery& TheEconomyNavQuery();
// Installs one (null: the stand-in again) and returns the previous.
const IEconomyNavQuery* InstallEconomyNavQuery(const IEconomyNavQuery* query);
