#include "entities/target.h"

#include <cmath>

#include "config/param_archive.h"
#include "entities/entity.h"
#include "entities/entity_world.h"
#include "entities/target_minimal.h"

namespace {

// A squared length this small counts as no distance.
constexpr float kTinySquared = 1.1754944e-38f;

}  // namespace

float Target::SquaredDistance(const Vector3& a, const Vector3& b) {
  const float squared = (a - b).SquaredSize();
  return squared <= kTinySquared ? 0.0f : squared;
}

float Target::Distance(const Vector3& a, const Vector3& b) {
  const float squared = SquaredDistance(a, b);
  return squared == 0.0f ? 0.0f : std::sqrt(squared);
}

LSError Target::Serialize(ParamArchive& archive) {
  // The object is written only when there is one; it is read in the second
  // pass, when every object exists.
  if (archive.IsSaving() ? idExact_.Get() == nullptr : archive.GetPass() == 1) return LSOK;
  const LSError result = SerializeLink(archive, "idExact", idExact_);
  return archive.IsLoading() && result == LSNoEntry ? LSOK : result;
}

Ref<Target> Target::LoadRef(ParamArchive& archive) {
  RString kind = "group";
  if (archive.SerializeString("targetType", kind, 0) != LSOK || kind != "minimal") return nullptr;
  int64_t id = -1;
  if (ParamArchive::SerializeTemplate(archive, "id", id, 0, -1) != LSOK || id == -1) return nullptr;
  return Ref<Target>(CurrentEntityWorld().GetMinimalTarget(id));
}
