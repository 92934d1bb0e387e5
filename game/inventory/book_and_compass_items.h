#pragma once
// Books, compasses and GPS receivers. A book carries a title, an author and
// the name of its HTML text, and its use raises its "Used" event; a
// compass's model turns its needle to the heading of whoever carries it,
// with the arrow and the cover at fixed phases; a GPS receiver is a plain
// item of its own class.

#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"
#include "entities/animation_source.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"

class ItemBookType : public InventoryItemType {
 public:
  explicit ItemBookType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}
  // The item's keys, then "title", "author" and "file" (all required).
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemBookType); }
  const RString& Title() const { return title_; }
  const RString& Author() const { return author_; }
  // The text's file name in its normal form (".html" when it names no
  // extension); empty when none is given.
  const RString& File() const { return file_; }

 private:
  RString title_;
  RString author_;
  RString file_;
};

class ItemBook : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ItemBook || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ItemBook); }
  // With a type: "Used" with the user; the user's item-used hook is not
  // called.
  void OnUsed(EntityAI& user) override;
};

class ItemCompassType : public InventoryItemType {
 public:
  explicit ItemCompassType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemCompassType); }
  // "compasspointer" follows the heading, "compassarrow" stays at 0 and
  // "compasscover" at 1; other names as for any item.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
};

class ItemCompass : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ItemCompass || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ItemCompass); }
  // Radians, as atan2 gives them: the facing of the root of the hierarchy
  // the compass hangs in, or, lying alone, its own aside axis.
  float GetHeading() const;
  // The item's own bones while its dial is animated; nothing otherwise.
  bool AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const override;
};

// The compass's own source of the word; null for any other word.
Ref<AnimationSource> CompassAnimationSource(const InternedString& word);

class ItemGPSType : public InventoryItemType {
 public:
  explicit ItemGPSType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemGPSType); }
};

// Registers the "itembook", "itemcompass" and "itemgps" simulations in the
// CfgVehicles type classes.
void RegisterBookCompassAndGPSTypes();
