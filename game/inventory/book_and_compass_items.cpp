/*
 * Ties three simulation names to item types, and those types to the items they create, and feeds
 * the compass model its phases. Registration stores a maker per name, the maker builds the type
 * from its configuration entry, and the type's CreateEntity builds the item. For the needle, the
 * type's GetAnimationSource hands out a source that calls HeadingOf, which asks
 * ItemCompass::GetHeading. No heading is stored: it is worked out from the hierarchy at each call.
 */
#include "game/inventory/book_and_compass_items.h"

#include <cmath>
#include <memory>

#include "banks/search_paths.h"
#include "config/param_entry.h"
#include "entities/entity_creation.h"
#include "entities/entity_events.h"
#include "entities/type_config_reads.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_visual_state.h"

namespace book_and_compass {
namespace {

// The makers use only the entry. A book type made here has empty title, author and file until Load
// runs.
EntityType* MakeItemBookType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemBookType(entry);
}
EntityType* MakeItemCompassType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemCompassType(entry);
}
EntityType* MakeItemGPSType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemGPSType(entry);
}

// A phase that never moves.
class FixedPhaseSource final : public AnimationSource {
 public:
  FixedPhaseSource(RString name, float phase) : AnimationSource(std::move(name)), phase_(phase) {}
  float GetPhase(const ObjectVisualState&, const Entity&) const override { return phase_; }

 private:
  float phase_;
};

struct CompassSourceWords {
  InternedString pointer{"compasspointer"};
  InternedString arrow{"compassarrow"};
  InternedString cover{"compasscover"};
};
// Built on the first call, so the words are not interned during static initialization.
const CompassSourceWords& CompassWords() {
  static const CompassSourceWords words;
  return words;
}

// The source passes a plain Entity, so the kind is tested before the cast; anything but a compass
// reads 0. The visual state goes unused, since GetHeading reads the current state itself.
float HeadingOf(const Entity& entity, const ObjectVisualState&) {
  return entity.IsKindOf(NetworkObjectKind::ItemCompass) ? static_cast<const ItemCompass&>(entity).GetHeading()
                                                         : 0.0f;
}

}  // namespace
}  // namespace book_and_compass

// The base loads first, even for a null entry; the book's own three texts are then left as they
// were.
void ItemBookType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  InventoryItemType::Load(entry, shapeNameOverride);
  if (!entry) return;
  title_ = RequiredText(entry, "title");
  author_ = RequiredText(entry, "author");
  const RString file = RequiredText(entry, "file");
  // An empty name skips normalizing, so that File() can still tell that no text was given.
  file_ = file.IsEmpty() ? RString() : NormalizeFileName(file.CStr(), ".html");
}

// A scripted object takes precedence; the native book is made only when none comes back. The
// compass and GPS types follow the same order.
Object* ItemBookType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemBook", nullptr)) return scripted;
  return new ItemBook(this);
}

void ItemBook::OnUsed(EntityAI& user) {
  if (ItemType() == nullptr) return;
  // The user may be what the event's handlers delete last.
  const Ref<EntityAI> kept(&user);
  OnEventWithObject(EntityEventTypeFromName("Used"), &user);
}

Object* ItemCompassType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemCompass", nullptr)) return scripted;
  return new ItemCompass(this);
}

Ref<AnimationSource> CompassAnimationSource(const InternedString& word) {
  namespace here = book_and_compass;
  const here::CompassSourceWords& words = here::CompassWords();
  if (word == words.pointer) {
    return Ref<AnimationSource>(new AnimationSourceMemberFuncVisualState(
        RString(word.CStr()), std::make_unique<AnimatedMemberFuncVisualState>(&here::HeadingOf)));
  }
  if (word == words.arrow) return Ref<AnimationSource>(new here::FixedPhaseSource(RString(word.CStr()), 0.0f));
  if (word == words.cover) return Ref<AnimationSource>(new here::FixedPhaseSource(RString(word.CStr()), 1.0f));
  return Ref<AnimationSource>();
}

Ref<AnimationSource> ItemCompassType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  // The compass's words win over the item's. A null source means the word is not one of the three,
  // and the base type answers.
  if (Ref<AnimationSource> own = CompassAnimationSource(word)) return own;
  return InventoryItemType::GetAnimationSource(animation, word);
}

// The angle is measured in the horizontal plane from +z towards +x, and the height part is
// ignored: a direction of (0, 0, 1) gives 0, (1, 0, 0) gives about 1.57, and (-1, 0, 0) about
// -1.57.
float ItemCompass::GetHeading() const {
  const Entity* root = HierParent();
  if (root == nullptr) {
    const Vector3 aside = CurrentState().Orientation().Aside();
    return std::atan2(aside.x, aside.z);
  }
  // The chain is bounded as every walk up the hierarchy is.
  for (int32_t depth = 0; root->HierParent() != nullptr && depth <= Entity::kMaxHierarchyDepth; ++depth)
    root = root->HierParent();
  // For a compass in a bag that hangs on a person, this is the person's direction, not the bag's.
  // If the walk stopped at its bound, the entity reached so far serves as the root.
  const Vector3 direction = root->CurrentState().Orientation().Direction();
  return std::atan2(direction.x, direction.z);
}

bool ItemCompass::AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const {
  // Returns before the base is called, so the matrices stay untouched.
  if (!DialAnimated()) return false;
  return InventoryItem::AnimateBones(matrices, model, level);
}

Object* ItemGPSType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemGPS", nullptr)) return scripted;
  return new ItemGPS(this);
}

void RegisterBookCompassAndGPSTypes() {
  namespace here = book_and_compass;
  VehicleTypeClasses().Register("itembook", here::MakeItemBookType);
  VehicleTypeClasses().Register("itemcompass", here::MakeItemCompassType);
  VehicleTypeClasses().Register("itemgps", here::MakeItemGPSType);
}
