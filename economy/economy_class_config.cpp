// The economy's class tree built from the configuration's item, weapon and
// magazine classes.

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/console.h"
#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "economy/central_economy.h"
#include "economy/economy_class.h"
#include "economy/economy_model_bounds.h"
#include "economy/log_with_flags.h"
#include "economy/name_hash.h"
#include "economy/name_table.h"

namespace {

// The order matters: Add looks a base class up among the records made so far, so a weapon can
// build on a class of cfgVehicles, but not the other way round.
constexpr std::array<const char*, 3> kTopClasses = {"cfgVehicles", "cfgWeapons", "cfgMagazines"};

// A class that may enter the tree without a registered base. Its flags are or-ed into its record
// and from there copied down to each class derived from it, which is how a whole branch becomes
// cars or characters.
struct RootClass {
  const char* name;
  int32_t flags;
};
constexpr std::array<RootClass, 8> kRootClasses = {{
    {"InventoryBase", 0},
    {"DefaultWeapon", 0},
    {"DefaultMagazine", 0},
    {"HouseNoDestruct", 0},
    {"Car_VX", WRClass::kCarRoot},
    {"SurvivorBase", WRClass::kCharacterRoot},
    {"VX_LightAI", WRClass::kCharacterRoot},
    {"MR5C_Inventory_Base", 0},
}};

struct RotateEntry {
  const char* name;
  int32_t flag;
};
constexpr std::array<RotateEntry, 6> kRotateEntries = {{
    {"rotateDropped", WRClass::kRotateDropped},
    {"rotateInvert", WRClass::kRotateInvert},
    {"rotateZ", WRClass::kRotateZ},
    {"rotateAlways", WRClass::kRotateAlways},
    {"rotateY", WRClass::kRotateY},
    {"rotateNever", WRClass::kRotateNever},
}};

// Storage categories whose objects the spawner places by their box.
bool NeedsBox(int32_t storageCategory) {
  // The answer only decides whether a missing radius is logged; TakeModelBox fills the box for the
  // other categories as well.
  switch (storageCategory) {
    case 1:
    case 2:
    case 7:
    case 8:
    case 9:
      return true;
    default:
      return false;
  }
}

// Entry names match in any case, whereas FindRootClass below wants the exact spelling.
bool Named(const ParamEntry& entry, const char* name) {
  return strcasecmp(entry.GetName().CStr(), name) == 0;
}

const RootClass* FindRootClass(const char* name) {
  for (const RootClass& root : kRootClasses) {
    if (std::strcmp(root.name, name) == 0) return &root;
  }
  return nullptr;
}

// Clearing matters as much as setting: the record starts with its parent's flags, so an entry that
// is off has to remove an inherited bit.
void SetFlag(WRClass& record, int32_t flag, bool on) {
  record.flags = on ? record.flags | flag : record.flags & ~flag;
}

// The lower-case text items of an array, in order.
template <typename Add>
void ForEachText(const IParamArrayValue& array, Add add) {
  // Null items and items that are not text are passed over, so add may run fewer times than there
  // are items, or not at all.
  for (int i = 0; i < array.GetItemCount(); ++i) {
    const IParamArrayValue* const item = array.GetItem(i);
    if (item != nullptr && item->IsTextValue()) add(EconomyLowerText(item->GetValue().CStr()));
  }
}

// The same walk for a whole entry, whose items come as references and need no null test. Callers
// check IsArray first.
template <typename Add>
void ForEachText(const ParamEntry& array, Add add) {
  for (int i = 0; i < array.GetSize(); ++i) {
    const IParamArrayValue& item = array.GetItem(i);
    if (item.IsTextValue()) add(EconomyLowerText(item.GetValue().CStr()));
  }
}

// Each nested array becomes one group: {{"A", "B"}, {"C"}} gives the plain lists a, b and c. Text
// directly in the outer array is skipped, and an empty inner array still adds an empty group.
// Chance and weighted keep their defaults, as area flag mode picks from the plain entries.
void AddGroups(const ParamEntry& array, std::vector<std::unique_ptr<WRClass_ItemGroup>>& groups) {
  for (int i = 0; i < array.GetSize(); ++i) {
    const IParamArrayValue& item = array.GetItem(i);
    if (!item.IsArrayValue()) continue;
    auto group = std::make_unique<WRClass_ItemGroup>();
    ForEachText(item, [&](std::string name) { group->plain.push_back(std::move(name)); });
    groups.push_back(std::move(group));
  }
}

// The state of one build. A single builder serves all the top classes, so the name table carries
// over from one Build call to the next.
class TreeBuilder {
 public:
  TreeBuilder(CentralEconomy& economy, int32_t level, EconomyDataMode mode)
      : economy_(economy), level_(level), areaFlags_(mode == EconomyDataMode::kAreaFlags) {
    // The tree may already hold records of an earlier build.
    for (int32_t i = 0; i < economy.ClassCount(); ++i) {
      WRClass* const record = economy.GetClass(i);
      if (record != nullptr && !record->name.empty()) byName_.emplace(record->name, record);
    }
  }

  // One pass in configuration order. A class refused because its base has no record yet is not
  // tried again, so a base must stand before the classes derived from it.
  int32_t Build(const ParamClass& top) {
    int32_t added = 0;
    for (int i = 0; i < top.GetEntryCount(); ++i) {
      const ParamEntryPtr member = top.GetEntryByIndex(i);
      const ParamClass* const config =
          member.IsValid() && member->IsClass() ? member->GetClassInterface() : nullptr;
      if (config != nullptr && Add(*config)) ++added;
    }
    return added;
  }

 private:
  // Makes and links the record of one class. The tests that can refuse it come before anything is
  // changed, so a refused class leaves no trace in the tree.
  bool Add(const ParamClass& config) {
    const std::string name = config.GetName().CStr();
    if (name.empty() || economy_.FindClass(name) != nullptr) return false;
    // Names are unique in the tree (a lower-case twin is never added), so
    // the exact-name table finds what a search from the root would.
    WRClass* parent = nullptr;
    if (const ParamClass* const base = config.GetBaseClass()) {
      const auto found = byName_.find(base->GetName().CStr());
      if (found != byName_.end()) parent = found->second;
    }
    // A root class may have a registered base too. It then hangs under that base and gets the
    // flags of both; only without one does it go under the root record.
    const RootClass* const root = FindRootClass(name.c_str());
    if (root == nullptr && parent == nullptr) return false;

    auto record = std::make_unique<WRClass>();
    record->name = name;
    const ParamEntryPtr storage = config.FindEntry("storageCategory");
    // Not inherited from the parent's record: a missing entry, or one that is not an integer,
    // gives 0.
    record->storageCategory = storage.IsValid() && storage->IsIntValue() ? storage->GetInt() : 0;
    const int32_t rootFlags = root != nullptr ? root->flags : 0;
    WRClass& under = parent != nullptr ? *parent : *economy_.RootClass();
    record->parent = &under;
    // Inherited values go in before the class's own entries are read, so that those can override
    // them. Attachments and cargo are not copied, since the getters search the ancestors for them.
    // With a level of 10, a class under the root gets 10, its child 9 and its grandchild 8.
    if (parent != nullptr) {
      record->level = parent->level - 1;
      record->tags = parent->tags;
      record->flags = rootFlags | parent->flags;
      record->category = parent->category;
    } else {
      record->level = level_;
      record->flags = rootFlags;
    }
    // The box is not inherited either: without a model entry it stays all zero and nothing is
    // logged.
    const std::string model = ReadOwnEntries(config, *record);
    if (!model.empty()) TakeModelBox(model, *record);
    // The raw pointers are stored before ownership moves to the economy. They stay valid because
    // moving the unique_ptr leaves the record itself where it is.
    under.children.push_back(record.get());
    byName_.emplace(name, record.get());
    economy_.AddClass(std::move(record));
    return true;
  }

  // Sets what the class's own entries say and answers its model path.
  std::string ReadOwnEntries(const ParamClass& config, WRClass& record) {
    std::string model;
    for (int i = 0; i < config.GetEntryCount(); ++i) {
      const ParamEntryPtr member = config.GetEntryByIndex(i);
      if (!member.IsValid()) continue;
      const ParamEntry& entry = *member;
      if (Named(entry, "scope")) {
        // Only scope 2 is public. Another value clears the bit even when the parent had it;
        // without a scope entry the parent's bit stands.
        SetFlag(record, WRClass::kPublic, entry.GetInt() == 2);
        continue;
      }
      // Remembers a match found in the inner loop, so that the outer loop can go on to the next
      // entry.
      bool rotate = false;
      for (const RotateEntry& option : kRotateEntries) {
        if (!Named(entry, option.name)) continue;
        SetFlag(record, option.flag, entry.GetBool());
        rotate = true;
      }
      if (rotate) continue;
      if (Named(entry, "model")) {
        model = entry.GetValueText().CStr();
        continue;
      }
      // In usage/value mode the loot entries are ignored here.
      if (areaFlags_) ReadLootEntry(entry, record);
    }
    return model;
  }

  void ReadLootEntry(const ParamEntry& entry, WRClass& record) {
    if (Named(entry, "lootCategory")) {
      const std::string category = EconomyLowerText(entry.GetValueText().CStr());
      // Replaces the inherited category. The crafted bit follows the new category both ways, and
      // since the text is in lower case by now, "Crafted" sets it too.
      record.category = economy_.CategoryNames().FindOrAddIndex(category);
      SetFlag(record, WRClass::kCrafted, category == "crafted");
    } else if (Named(entry, "lootTag") && entry.IsArray()) {
      // The class's own list replaces the inherited tags instead of adding to them, so an empty
      // array leaves the class without tags.
      record.tags.clear();
      ForEachText(entry, [&](const std::string& tag) {
        record.tags.push_back(economy_.TagNames().FindOrAddIndex(tag));
      });
    } else if (Named(entry, "baseAttachments") && entry.IsArray()) {
      ForEachText(entry,
                  [&](std::string name) { record.baseAttachments.push_back(std::move(name)); });
    } else if (Named(entry, "itemsCargo") && entry.IsArray()) {
      ForEachText(entry, [&](std::string name) { record.cargoItems.push_back(std::move(name)); });
    } else if (Named(entry, "randomAttachments") && entry.IsArray()) {
      AddGroups(entry, record.attachmentGroups);
    } else if (Named(entry, "itemsRandom") && entry.IsArray()) {
      AddGroups(entry, record.cargoGroups);
    }
  }

  // Takes box and radius from the model's shape. The model path must not be empty, because
  // substr(1) would throw; Add checks that. A shape that is not loaded leaves the box as it was.
  void TakeModelBox(const std::string& model, WRClass& record) const {
    const std::string path =
        areaFlags_ ? std::string(NormalizeModelName(model.c_str()).CStr()) : model.substr(1);
    const EconomyModelShape shape = TheEconomyModelBounds().Shape(path);
    if (shape.loaded) {
      // The two memory points may be any opposite corners, so they are sorted per axis: (1, 0, -2)
      // and (-1, 2, 3) give the minimum (-1, 0, -2) and the maximum (1, 2, 3). Both are needed,
      // else the shape's own box is used.
      if (shape.memoryMinimum && shape.memoryMaximum) {
        const Vector3& a = *shape.memoryMinimum;
        const Vector3& b = *shape.memoryMaximum;
        record.boxMinimum = Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
        record.boxMaximum = Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
      } else {
        record.boxMinimum = shape.boxMinimum;
        record.boxMaximum = shape.boxMaximum;
      }
      if (areaFlags_ && !shape.hasMemoryLevel) {
        LogWithFlags(1, "!!! No Memory Level found for %s", path.c_str());
      }
      // The radius comes from the shape even when the box was made from memory points.
      record.radius = shape.radius;
      if (areaFlags_ && shape.house) record.flags |= WRClass::kHouse;
    }
    // Written as "not greater" so that a NaN radius is reported as well as zero, which is what an
    // unloaded shape leaves behind.
    if (!(record.radius > 0.0f) && NeedsBox(record.storageCategory)) {
      LstF("!!! Shape %s does not have defined min&max for loot's BBox.", record.name.c_str());
    }
  }

  CentralEconomy& economy_;
  int32_t level_;
  bool areaFlags_;
  // Exact class name to record. The pointers are borrowed from the economy, so no record may be
  // removed while a builder is in use.
  std::unordered_map<std::string, WRClass*> byName_;
};

}  // namespace

int32_t WRClass::BuildFromConfig(CentralEconomy& economy, const ParamClass& config, int32_t level,
                                 EconomyDataMode mode) {
  // Add hangs classes without a base under the root record without testing it for null, so a build
  // needs one.
  if (economy.RootClass() == nullptr) return 0;
  TreeBuilder builder(economy, level, mode);
  int32_t added = 0;
  for (const char* topName : kTopClasses) {
    const ParamEntryPtr top = config.FindEntry(topName);
    const ParamClass* const topClass =
        top.IsValid() && top->IsClass() ? top->GetClassInterface() : nullptr;
    if (topClass != nullptr) added += builder.Build(*topClass);
  }
  return added;
}
