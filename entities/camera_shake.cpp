#include "entities/camera_shake.h"

#include "config/param_array.h"
#include "config/param_entry.h"
#include "models/lod_shape.h"

void CameraShake::Load(const ParamEntryPtr& entry) {
  if (!entry || !entry->IsClass()) return;
  TryReadFloat(entry, "power", power);
  TryReadFloat(entry, "duration", duration);
  TryReadFloat(entry, "frequency", frequency);
  TryReadFloat(entry, "distance", distance);
  TryReadFloat(entry, "minSpeed", minSpeed);
  valid = true;
}

bool FlashLigthInfo::Load(const ParamEntryPtr& cls) {
  constexpr int kOwnMembers = 8;
  if (!cls || !cls->IsClass() || cls->GetEntryCount() != kOwnMembers) return false;
  ReadColor(*cls.GetEntry("color"), color);
  ReadColor(*cls.GetEntry("ambient"), ambient);
  positionName = RequiredText(cls, "position");
  directionName = RequiredText(cls, "direction");
  angle = RequiredFloat(cls, "angle");
  angleInnerRatio = RequiredFloat(cls, "angleInnerRatio");
  ReadVector(*cls.GetEntry("scale"), scale);
  radius = RequiredFloat(cls, "radius");
  return true;
}

void FlashLigthInfo::InitShape(LODShape* model) {
  if (model == nullptr) return;
  position = model->MemoryPoint(positionName.CStr(), nullptr);
  direction = position - model->MemoryPoint(directionName.CStr(), nullptr);
  direction.Normalize();
}

void OpticsEffect::Load(const ParamEntryPtr& cls) {
  type = RequiredText(cls, "type");
  priority = RequiredInt(cls, "priority");
  const ParamEntryPtr values = cls->FindEntry("params");
  if (!values || !values->IsArray()) return;
  const int count = values->GetSize();
  params.Clear();
  params.Realloc(count);
  for (int i = 0; i < count; ++i) params.Add(values->GetItem(i).GetFloat());
}
