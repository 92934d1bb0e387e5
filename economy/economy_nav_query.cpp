#include "economy/economy_nav_query.h"

#include "world/missing_step.h"

namespace {

const IEconomyNavQuery* installedQuery = nullptr;

MissingStepNotice meshNotice("Ask the navigation mesh for the economy");

}  // namespace

bool IEconomyNavQuery::HasMesh() const {
  meshNotice.Report();
  return false;
}

std::optional<Vector3> IEconomyNavQuery::NearestPoint(const Vector3&, float,
                                                      const EconomyNavFilter&) const {
  meshNotice.Report();
  return std::nullopt;
}

const IEconomyNavQuery& TheEconomyNavQuery() {
  static const IEconomyNavQuery standIn;
  // Looked up at each call, so a newly installed query answers from the next question on.
  return installedQuery != nullptr ? *installedQuery : standIn;
}

const IEconomyNavQuery* InstallEconomyNavQuery(const IEconomyNavQuery* query) {
  const IEconomyNavQuery* const previous = installedQuery;
  installedQuery = query;
  return previous;
}
