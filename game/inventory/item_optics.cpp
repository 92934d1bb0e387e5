/*
 * Turns the configuration and models of a sight into a description of how one looks through it.
 * Load reads the "OpticsInfo" numbers; InitShape adds the preview orientations and the camera from
 * the item's own model, then requests the separate optics model, whose load handler flags it and
 * reads the fire selection. That handler is a member of the type, so ReleaseOpticsModel detaches
 * it before dropping the model, whether called from DeinitShape, the destructor or ahead of a new
 * request.
 */
#include "game/inventory/item_optics.h"

#include <cstring>

#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/math/matrix3.h"
#include "entities/entity_creation.h"
#include "entities/type_config_reads.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"

namespace item_optics {
namespace {

EntityType* MakeItemOpticsType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemOpticsType(entry);
}

// Climbs the parents until there is none. The entry must not be null, since its parent is asked
// for at once.
ParamEntryPtr ConfigRootOf(const ParamEntryPtr& entry) {
  ParamEntryPtr root = entry;
  for (ParamEntryPtr parent = root->GetParent(); parent; parent = root->GetParent()) root = parent;
  return root;
}

std::vector<float> FloatsOf(const ParamEntry& list) {
  std::vector<float> values;
  values.reserve(static_cast<size_t>(list.GetSize()));
  for (int i = 0; i < list.GetSize(); ++i) values.push_back(list.GetItem(i).GetFloat());
  return values;
}

// The preview turned so that one looks at the point v from the side:
// transpose of R x M, M looking along -v with up (0, 1, 0), R looking
// along x with up z.
Matrix3 OpticsPreviewTowards(const Vector3& v) {
  // A zero vector gives no direction to look along, so the preview stays unturned.
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return kIdentityMatrix3;
  Matrix3 looking;
  looking.SetDirectionAndUp(Vector3(-v.x, -v.y, -v.z), Vector3(0.0f, 1.0f, 0.0f));
  Matrix3 side;
  side.SetDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
  Matrix3 turned;
  turned.SetTransposed(side * looking);
  return turned;
}

// The view memory point as the model had it before it was centred.
bool OpticsViewPoint(LODShape& model, const char* name, Vector3& v) {
  if (!model.HasMemoryPoint(name)) return false;
  v = model.MemoryPoint(name, nullptr) + model.boundingCenter;
  return true;
}

}  // namespace
}  // namespace item_optics

ItemOpticsType::ItemOpticsType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}

// The shape bank may keep the model beyond this type, so the handler has to be detached before the
// member is destroyed.
ItemOpticsType::~ItemOpticsType() { ReleaseOpticsModel(); }

void ItemOpticsType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  InventoryItemType::Load(entry, shapeNameOverride);
  if (!entry || !entry->IsClass()) return;
  // Without this class the record keeps its defaults and the model name stays unset, so InitShape
  // requests no optics model.
  const ParamEntryPtr info = entry->FindEntry("OpticsInfo");
  if (info && info->IsClass()) ReadOpticsInfo(info);
}

void ItemOpticsType::ReadOpticsInfo(const ParamEntryPtr& info) {
  OpticsModeRecord& record = opticsInfo_;
  modelOpticsName_ = RequiredText(info, "modelOptics");
  record.opticsZoomMin = RequiredFloat(info, "opticsZoomMin");
  record.opticsZoomMax = RequiredFloat(info, "opticsZoomMax");
  record.opticsZoomInit = RequiredFloat(info, "opticsZoomInit");
  record.distanceZoomMin = RequiredFloat(info, "distanceZoomMin");
  record.distanceZoomMax = RequiredFloat(info, "distanceZoomMax");
  if (const ParamEntryPtr fov = info->FindEntry("discretefov")) {
    if (fov->IsArray() && fov->GetSize() > 0) record.discretefov = item_optics::FloatsOf(*fov);
    // Required as soon as "discretefov" exists, even when that entry is empty or not an array and
    // the list is left as it was.
    record.discreteInitIndex = RequiredInt(info, "discreteInitIndex");
  }
  const ParamEntryPtr distance = info.GetEntry("discreteDistance");
  if (!distance->IsError() && distance->IsArray()) {
    if (distance->GetSize() > 0) record.discreteDistance = item_optics::FloatsOf(*distance);
    record.discreteDistanceInitIndex = RequiredInt(info, "discreteDistanceInitIndex");
  }
  record.opticsDisablePeripherialVision = RequiredFloat(info, "opticsDisablePeripherialVision");
  record.opticsFlare = RequiredBool(info, "opticsFlare");
  record.opticsID = 0;
  record.useModelOptics = true;
  const ParamEntryPtr effects = info.GetEntry("opticsPPEffects");
  if (!effects->IsError() && effects->IsArray()) {
    // One default effect per listed name comes first, so positions match the configuration even
    // when a name is not found: with the second of three unknown, entries 0 and 2 are loaded and
    // entry 1 stays default.
    record.opticsPPEffects.assign(static_cast<size_t>(effects->GetSize()), OpticsEffect{});
    // The effect classes are looked up at the top of the configuration, not inside the item's
    // class.
    const ParamEntryPtr library = item_optics::ConfigRootOf(info)->FindEntry("CfgOpticsEffect");
    for (int i = 0; i < effects->GetSize(); ++i) {
      if (!library || !library->IsClass()) break;
      const ParamEntryPtr effect = library->FindEntry(effects->GetItem(i).GetValue().CStr());
      if (effect && effect->IsClass()) record.opticsPPEffects[static_cast<size_t>(i)].Load(effect);
    }
  }
}

void ItemOpticsType::InitShape() {
  InventoryItemType::InitShape();
  if (LODShape* const model = GetShape()) {
    OrientPreview(*model);
    ReadCamera(*model);
  }
  // A name of "-" stands for no separate model. This step does not depend on the item's own shape,
  // so it also runs when GetShape gives null.
  if (!modelOpticsName_.IsEmpty() && std::strcmp(modelOpticsName_.CStr(), "-") != 0) {
    ReleaseOpticsModel();
    modelOptics_ = GShapeBank().New(NormalizeModelName(modelOpticsName_.CStr()).CStr(), 1);
    if (modelOptics_ != nullptr) modelOptics_->AddLoadHandler(&opticsHandler_);
  }
}

void ItemOpticsType::OrientPreview(LODShape& model) {
  Vector3 view;
  const Matrix3 first = item_optics::OpticsViewPoint(model, "invView", view) ? item_optics::OpticsPreviewTowards(view)
                                                                            : kIdentityMatrix3;
  Matrix3 second = first;
  // The second view falls back to the first when "invView2" is missing or lies at zero, whereas a
  // missing or zero "invView" gives the identity.
  if (item_optics::OpticsViewPoint(model, "invView2", view) && !(view.x == 0.0f && view.y == 0.0f && view.z == 0.0f)) {
    second = item_optics::OpticsPreviewTowards(view);
  }
  SetInventoryViews(first, second);
}

void ItemOpticsType::ReadCamera(LODShape& model) {
  const ParamEntryPtr& entry = GetConfigClass();
  if (!entry) return;
  const RString cameraPoint = RequiredText(entry, "memoryPointCamera");
  // Unlike the preview points, this one is not shifted by the bounding centre, so it stays in the
  // coordinates of the centred model.
  opticsInfo_.cameraPos = model.MemoryPoint(cameraPoint.CStr(), nullptr);
  // Zero stands for no camera direction, and it remains when the entry is absent or the points lie
  // too close together.
  opticsInfo_.cameraDir = Vector3(0.0f, 0.0f, 0.0f);
  const ParamEntryPtr directionPoint = entry->FindEntry("cameraDir");
  if (!directionPoint) return;
  Vector3 direction = opticsInfo_.cameraPos - model.MemoryPoint(directionPoint->GetValueString().CStr(), nullptr);
  // The limit is about 0.1 in length. Points 0.05 apart give 0.0025, which is logged and leaves
  // the direction zero; points 0.2 apart give 0.04 and are normalised.
  if (direction.SquaredSize() < 0.010000001f) {
    LstF("Bad camera direction in %s:'memoryPointCamera'-'cameraDir'", GetClassName().CStr());
    return;
  }
  direction.Normalize();
  opticsInfo_.cameraDir = direction;
}

void ItemOpticsType::ReleaseOpticsModel() {
  if (modelOptics_ == nullptr) return;
  // Has to precede Free, which gives up the pointer the handler is removed through.
  modelOptics_->RemoveLoadHandler(&opticsHandler_);
  fireAnimation_ = RString();
  modelOptics_.Free();
}

void ItemOpticsType::DeinitShape() {
  ReleaseOpticsModel();
  InventoryItemType::DeinitShape();
}

Object* ItemOpticsType::CreateEntity(bool flag) {
  // A scripted object takes precedence; the plain item is built only when none was created.
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemOptics", nullptr)) return scripted;
  return new ItemOptics(this);
}

void ItemOpticsType::OpticsModelHandler::ShapeLoaded(LODShape* model) {
  if (model == nullptr) return;
  if (model->LevelCount() > 0) model->AddSpecialFlags(kOpticsModelFlag);
  const ParamEntryPtr& entry = type_.GetConfigClass();
  // Read when the model arrives and emptied when it unloads, so the name is set only while the
  // optics model is loaded.
  type_.fireAnimation_ = entry ? RequiredText(entry, "selectionFireAnim") : RString();
}

void ItemOpticsType::OpticsModelHandler::ShapeUnloaded(LODShape*) { type_.fireAnimation_ = RString(); }

ItemOptics::ItemOptics(EntityAIType* type) : InventoryItem(type) {
  if (const auto* const optics = dynamic_cast<const ItemOpticsType*>(type)) {
    // Starts the item at its type's initial step; with a type of another class the index stays 0.
    discreteIndex_ = optics->OpticsInfo().discreteInitIndex;
  }
}

ItemOptics* CastToItemOptics(Object* object) {
  // The static cast relies on IsKindOf answering true for this kind only in ItemOptics and classes
  // derived from it.
  return object != nullptr && object->IsKindOf(NetworkObjectKind::ItemOptics) ? static_cast<ItemOptics*>(object)
                                                                               : nullptr;
}

void RegisterItemOpticsTypes() { VehicleTypeClasses().Register("itemoptics", item_optics::MakeItemOpticsType); }
