// The inventory entity's smaller operations: its needs and camouflage, the
// crafting call, the economy lifetime's countdown, the noise the agent AI
// hears at a point, damage at a point of its model and the script
// variables its class seeds from its resources.

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_recipes.h"
#include "models/lod_shape.h"
#include "objects/object_damage.h"
#include "objects/object_network.h"

namespace entity_ai_operations {
namespace {

// Until a bank is installed this one answers, so TheEntityRecipeBank can hand out a reference in
// either case. The installed pointer is stored raw and is not owned here.
EntityRecipeBank standInRecipes;
EntityRecipeBank* installedRecipes = nullptr;
EntityContentStatistics standInStatistics;
EntityContentStatistics* installedStatistics = nullptr;

// The cargo's and the attachments' codes that belong to a given one.
struct ContentCodes {
  int32_t cargo;
  int32_t attachment;
};
// Code 7 gives 5 for cargo items and 6 for attachments. A code without a case of its own, such as
// 8, falls back to 2 and 3.
ContentCodes ContentCodesFor(int32_t code) {
  switch (code) {
    case 7: return {5, 6};
    case 11: return {9, 10};
    case 15: return {13, 14};
    case 19: return {17, 18};
    default: return {2, 3};
  }
}

}  // namespace
}  // namespace entity_ai_operations

EntityRecipeBank& TheEntityRecipeBank() {
  using namespace entity_ai_operations;
  return installedRecipes != nullptr ? *installedRecipes : standInRecipes;
}

EntityRecipeBank* InstallEntityRecipeBank(EntityRecipeBank* bank) {
  using namespace entity_ai_operations;
  EntityRecipeBank* const previous = installedRecipes;
  installedRecipes = bank;
  return previous;
}

EntityContentStatistics& TheEntityContentStatistics() {
  using namespace entity_ai_operations;
  return installedStatistics != nullptr ? *installedStatistics : standInStatistics;
}

EntityContentStatistics* InstallEntityContentStatistics(EntityContentStatistics* statistics) {
  using namespace entity_ai_operations;
  EntityContentStatistics* const previous = installedStatistics;
  installedStatistics = statistics;
  return previous;
}

// Cargo items and attachments get separate codes derived from the one passed in. The cargo
// callback answers false for each item, so none of them counts as a match. Attachment places
// without an item are passed over.
void EntityAI::RecordContentStatistics(int32_t code) const {
  const entity_ai_operations::ContentCodes codes = entity_ai_operations::ContentCodesFor(code);
  EntityContentStatistics& statistics = TheEntityContentStatistics();
  if (cargo_ != nullptr && cargo_->Count() > 0) {
    cargo_->AnyItem([&](const EntityAI& item) {
      statistics.Record(item, codes.cargo);
      return false;
    });
  }
  for (const EntityAttachment& attachment : attachments_) {
    if (attachment.item != nullptr) statistics.Record(*attachment.item, codes.attachment);
  }
}

// The missing share of the tank: with a capacity of 50 and 20 left it is 1 - 20/50 = 0.6. A dead
// entity needs none, and the capacity test also keeps a zero or NaN out of the division.
float EntityAI::NeedFuel() const {
  const float capacity = aiType_ != nullptr ? aiType_->Values().fuelCapacity : 0.0f;
  if (IsDead() || !(capacity > 0.0f)) return 0.0f;
  return 1.0f - GetFuel() / capacity;
}

// Forward or backward movement raises the type's camouflage value in relation to the model's size.
// With camouflage 1, radius 2 and a model speed of 4, speed is 12, the factor is 6 and so is the
// result.
float EntityAI::VisibleCamouflage() const {
  const float camouflage = aiType_ != nullptr ? aiType_->Values().camouflage : 0.0f;
  const float speed = 3.0f * std::fabs(CurrentState().ModelSpeed().z);
  const float radius = GetScaledRadius();
  if (!(speed > radius * camouflage)) return camouflage;
  // A model of no size shows any movement at the full factor.
  const float factor = radius > 0.0f ? std::min(8.0f, speed / radius) : 8.0f;
  // A factor below 1 must not lower the value: camouflage 0.5, radius 2 and speed 1.5 give 0.375,
  // and the type's 0.5 is kept.
  return std::max(camouflage, camouflage * factor);
}

int32_t EntityAI::DepleteLifetime(float seconds) {
  return static_cast<int32_t>(::DepleteLifetime(economyLink_.get(), seconds));
}

// On the server the result tells whether the recipe was applied. Elsewhere true means only that a
// known recipe was requested from the server, not that it succeeded.
bool EntityAI::PerformRecipe(EntityAI* owner, const char* recipe, EntityAI* first, EntityAI* second) {
  EntityRecipeBank& recipes = TheEntityRecipeBank();
  if (recipe == nullptr || !recipes.HasRecipe(recipe)) return false;
  if (CurrentObjectNetwork().IsServer()) return recipes.CheckAndApply(recipe, owner, first, second);
  recipes.RequestFromServer(recipe, owner, first, second);
  return true;
}

float EntityAI::NoiseAt(const Vector3& point) const {
  return SoundNoiseAt(GetVisualState().Position().Distance(point));
}

// The offset is the model position turned by the entity's orientation, without its world position
// added. Damage is first worked out into result and then applied, with the proxy's owner at that
// point as the source, or the entity itself where there is none.
void EntityAI::LocalDamage(const Vector3& modelPosition, float amount, float range) {
  Object* const proxyOwner = ProxyOwnerAt(modelPosition);
  Object* const source = proxyOwner != nullptr ? proxyOwner : this;
  const Vector3 offset = GetVisualState().Transform().orientation * modelPosition;
  DoDamageResult result;
  DoDamage(result, offset, amount, range, nullptr, false);
  ApplyDoDamageDelayed(*this, result, source, nullptr, HitContext{offset, Ref<ObjectType>()});
}

// True when at least one variable was set. If the class names "water" and "label", and Resources
// holds water = 3 and label as text, only "water" is seeded, as the number 3.
bool EntityAI::LoadTooltipResources() {
  if (aiType_ == nullptr || !aiType_->GetConfigClass()) return false;
  const ParamEntryPtr& cls = aiType_->GetConfigClass();
  const ParamEntryPtr names = cls->FindEntry("tooltipResources");
  if (!names || !names->IsArray()) return false;
  const ParamEntryPtr resources = cls->FindEntry("Resources");
  if (!resources || !resources->IsClass()) return false;
  bool set = false;
  for (int i = 0; i < names->GetSize(); ++i) {
    const IParamArrayValue& item = names->GetItem(i);
    if (!item.IsTextValue()) continue;
    const RString name = item.GetValue();
    const ParamEntryPtr value = name.IsEmpty() ? ParamEntryPtr() : resources->FindEntry(name.CStr());
    // Only numbers become variables: a text entry is a label, not an amount.
    if (!value || !(value->IsFloatValue() || value->IsIntValue())) continue;
    variables_.VarSet(name.CStr(), GameValue(value->GetFloat()), false);
    set = true;
  }
  return set;
}
