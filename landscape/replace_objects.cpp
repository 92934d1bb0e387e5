// The world class's "ReplaceObjects" rules, applied once while the
// environment of a world in source form is computed: every static object
// of a rule's model becomes objects of the rule's models (or none).

#include <string>
#include <utility>
#include <vector>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "landscape/landscape.h"
#include "landscape/static_object_factory.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object.h"

namespace replace_objects {

// World-file objects' models are loaded with these flags.
constexpr int32_t kWorldObjectLoadFlags = 2;

struct Rule {
  Ref<LODShape> replaced;
  std::vector<Ref<LODShape>> with;
  bool center = false;
};

// The model of a rule's name; none for a name outside the data root, which
// is not opened (a mod's configuration is outside input).
Ref<LODShape> RuleModel(const ParamEntry& rule, const RString& name) {
  if (!IsDataRootName(name.CStr())) {
    LstF("ReplaceObjects %s: model %s refused, outside the data root", rule.GetName().CStr(), name.CStr());
    return Ref<LODShape>();
  }
  return Ref<LODShape>(GShapeBank().New(name.CStr(), kWorldObjectLoadFlags));
}

std::vector<Rule> ReadRules(const ParamEntry& rules) {
  std::vector<Rule> read;
  for (int i = 0; i < rules.GetEntryCount(); ++i) {
    const ParamEntryPtr entry = rules.GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    Rule rule;
    // A missing key is reported by the configuration, which gives its
    // fallback then.
    rule.replaced = RuleModel(*entry, entry->GetEntry("replace")->GetValueString());
    // A rule for a refused model matches nothing.
    if (rule.replaced == nullptr) continue;
    const ParamEntryPtr with = entry->GetEntry("with");
    for (int j = 0; with && with->IsArray() && j < with->GetSize(); ++j) {
      rule.with.push_back(RuleModel(*entry, with->GetItem(j).GetValue()));
    }
    if (const ParamEntryPtr center = entry->FindEntry("center")) rule.center = center->GetBool();
    read.push_back(std::move(rule));
  }
  return read;
}

const Rule* RuleOf(const std::vector<Rule>& rules, const LODShape* shape) {
  if (shape == nullptr) return nullptr;
  for (const Rule& rule : rules) {
    if (rule.replaced.Get() == shape) return &rule;
  }
  return nullptr;
}

}  // namespace replace_objects

void Landscape::ReplaceObjects(const std::string& worldName) {
  using replace_objects::Rule;
  ResetDynamicIds();
  const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
  const ParamEntryPtr world = worlds ? worlds->FindEntry(worldName.c_str()) : ParamEntryPtr();
  const ParamEntryPtr rulesClass = world && world->IsClass() ? world->FindEntry("ReplaceObjects") : ParamEntryPtr();
  if (!rulesClass || !rulesClass->IsClass() || rulesClass->GetEntryCount() == 0) return;
  const std::vector<Rule> rules = replace_objects::ReadRules(*rulesClass);
  const int range = _scenery->_landRange;
  const float grid = _scenery->_landGrid;
  for (int z = 0; z < range; ++z) {
    GlobalAlive();
    RefreshProgress();
    for (int x = 0; x < range; ++x) {
      const ObjectListRef list = UseObjects(x, z, 0);
      if (list.IsNull()) continue;
      // References, so that the removals leave the walk alone.
      const std::vector<Ref<Object>> objects = list->Objects();
      for (const Ref<Object>& object : objects) {
        const Rule* const rule = replace_objects::RuleOf(rules, object->GetShape());
        if (rule == nullptr) continue;
        const int32_t fileId = object->CreationId();
        const Matrix4 replacedTransform = object->GetVisualState().Transform();
        const Vector3 oldCentre = rule->replaced->boundingCenter;
        RemoveObject(*object);
        bool first = true;
        for (const Ref<LODShape>& model : rule->with) {
          if (model == nullptr) continue;
          int32_t id = fileId;
          if (!first) id = static_cast<int32_t>(++_lastObjectId);
          first = false;
          Ref<Object> made = CreateStaticObjectFromClass(model.Get(), id, MakeStaticObjectId(id, x, z));
          if (made == nullptr) continue;
          Matrix4 transform = replacedTransform;
          if (rule->center) {
            const float cx = (static_cast<float>(x) + 0.5f) * grid;
            const float cz = (static_cast<float>(z) + 0.5f) * grid;
            transform.position = Vector3(cx, SurfaceY(cx, cz), cz) + transform.orientation * model->boundingCenter;
          } else {
            transform.position = replacedTransform.position + transform.orientation * (model->boundingCenter - oldCentre);
          }
          made->SetKind(ObjectKind::Primary);
          made->SetTransform(transform);
          AddObject(*made, nullptr, nullptr, false);
        }
      }
    }
  }
}
