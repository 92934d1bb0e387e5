/*
 * Blends two contact records into one friction and restitution, keeps per-partner overrides, and
 * loads configured numbers. The overrides stay ordered by partner address, so insertion and lookup
 * share one binary search. LoadParams updates the material first, then its contact record, which
 * is what CombineContactMaterials reads.
 */
#include "src/physics/physics_material.h"

#include <algorithm>

#include "config/param_readers.h"

namespace zrn {

const TypeInfo PhysicsMaterial::kTypeInfo{"PhysicsMaterial"};
const TypeInfo BulletPhysicsMaterial::kTypeInfo{"BulletPhysicsMaterial"};
const TypeInfo BulletPhysicsMaterialCombiner::kTypeInfo{"BulletPhysicsMaterialCombiner"};

namespace {

bool PartnerBefore(const std::pair<const ContactMaterial*, const ContactMaterial*>& entry,
                   const ContactMaterial* partner) {
  // std::less orders pointers to unrelated objects consistently, which the built-in comparison
  // does not promise and the binary search needs.
  return std::less<const ContactMaterial*>()(entry.first, partner);
}

}  // namespace

void ContactMaterial::SetStiffness(float longitudinal, float lateral) {
  stiffness[0] = longitudinal;
  stiffness[1] = lateral;
  stiffness[2] = 1.0f;
  stiffness[3] = 0.0f;
  hasStiffness = longitudinal != 1.0f || lateral != 1.0f;
}

void ContactMaterial::AddCombination(const ContactMaterial* partner, const ContactMaterial* combiner) {
  const auto at = std::lower_bound(combinations_.begin(), combinations_.end(), partner, PartnerBefore);
  if (at != combinations_.end() && at->first == partner) return;
  // The search stopped at the first entry not before the partner, so inserting here keeps the
  // order.
  combinations_.insert(at, {partner, combiner});
}

const ContactMaterial* ContactMaterial::FindCombination(const ContactMaterial* partner) const {
  const auto at = std::lower_bound(combinations_.begin(), combinations_.end(), partner, PartnerBefore);
  return at != combinations_.end() && at->first == partner ? at->second : nullptr;
}

ContactCoefficients CombineContactMaterials(const ContactMaterial& first, const ContactMaterial& second) {
  ContactCoefficients result;
  // With both records in replace mode the first wins, so argument order matters: 0.2 and 0.9 give
  // 0.2, swapped 0.9.
  if (first.combineMode == ContactMaterial::kReplace) {
    result.friction = first.friction;
  } else if (second.combineMode == ContactMaterial::kReplace) {
    result.friction = second.friction;
  } else {
    result.friction = std::clamp(first.friction * second.friction, -10.0f, 10.0f);
  }
  result.restitution = first.restitution * second.restitution;
  return result;
}

void BulletPhysicsMaterial::LoadParams(const ParamEntry& params) {
  const float readFriction = ReadFloat(params, "friction", friction);
  const float readRestitution = ReadFloat(params, "restitution", restitution);
  // Each number is checked separately, so a rejected friction does not block a good restitution.
  if (IsUsableMaterialNumber(readFriction)) friction = readFriction;
  if (IsUsableMaterialNumber(readRestitution)) restitution = readRestitution;
  contact_->friction = friction;
  contact_->restitution = restitution;
  contact_->singleSided = singleSided;
}

}  // namespace zrn
