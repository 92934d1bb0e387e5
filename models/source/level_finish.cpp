// LODShape::FinishSourceLevel: what a level read from the source form needs
// before use, once it is in its model: duplicate foliage faces folded,
// proxies found, shadow levels stripped, sections built, the vertex
// declaration chosen, and its warnings reported once.

#include "models/source/level_finish.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "config/param_array.h"
#include "core/diagnostics.h"
#include "models/binarized/level_residency.h"
#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "models/shape.h"
#include "models/source/model_config.h"
#include "textures/core_data.h"

namespace level_finish {

// Takes one freshly read level through its last changes, all made in place on the Shape. The order
// carries the logic: face flags, textures and materials are settled first, sections are then built
// from the faces, and proxies come after that because each one looks up the section holding its
// triangle. A proxy selection is therefore visited twice, once to mark its faces and once to
// create the ProxyObject. Irregular proxy selections are logged and the level carries on.
constexpr const char* kProxyPrefix = "proxy:";
constexpr uint32_t kProxyFace = 0x10000000u;
// Contains kProxyFace, so stripping a shadow level down to these bits keeps the proxy marks set
// just before.
constexpr uint32_t kShadowFaceFlags = 0x10000020u;
// The same bit the level reader sets for an alpha-shader material or a transparent texture.
constexpr uint32_t kTransparentFace = 0x200u;

// The match is case-sensitive, and 6 is the length of the prefix; SplitProxyName skips the same 6
// characters.
bool IsProxySelection(const NamedSelection& selection) {
  return std::strncmp(selection.GetName().CStr(), kProxyPrefix, 6) == 0;
}

// Reports a proxy selection that is not a single triangle; false when it
// cannot be a proxy at all.
bool CheckProxy(const LODShape& model, const NamedSelection& selection, float resolution) {
  // CreateProxies reads exactly three point indices, so another count has to be refused here.
  if (selection.Points().Size() != 3) {
    LstF("%s:%s: Bad proxy object definition %s", model.name.CStr(), ResolutionName(resolution),
         selection.GetName().CStr());
    return false;
  }
  if (selection.Faces().Size() != 1) {
    LstF("%s: Proxy object should be single face %s", model.name.CStr(), selection.GetName().CStr());
    // Several faces are only reported and still give a proxy; no face at all refuses it.
    return selection.Faces().Size() >= 1;
  }
  return true;
}

// The proxied model's name and the number after the last '.' (-1 without).
void SplitProxyName(const char* selectionName, RString& name, int32_t& id) {
  // At most 1024 characters after the prefix are used. "proxy:a.b.003" gives the name "a.b" and
  // the id 3, since only the last dot splits. A dot without digits after it gives 0, not -1.
  std::string text = std::string(selectionName + 6).substr(0, 1024);
  const size_t dot = text.rfind('.');
  id = -1;
  if (dot != std::string::npos) {
    id = std::atoi(text.c_str() + dot + 1);
    text.resize(dot);
  }
  name = RString(text.c_str());
}

// The proxy's frame from its triangle: p0 at the corner opposite the longest
// edge, the direction towards the end of the shorter edge from it.
Matrix4 ProxyTransform(Vector3 p0, Vector3 p1, Vector3 p2) {
  // Squared lengths order the edges just as well as lengths, without roots. For squared edges
  // a=25, b=9, c=16 the first swap gives a=9, b=25, and the last test (16 < 25) moves p0 to the
  // corner between the two short edges, with p1 at the end of the shorter one.
  float a = (p0 - p1).SquaredSize();
  float b = (p0 - p2).SquaredSize();
  float c = (p1 - p2).SquaredSize();
  if (a > b) {
    std::swap(p1, p2);
    std::swap(a, b);
  }
  if (c < a) {
    std::swap(p0, p2);
    c = a;
  }
  // By now p0-p1 is the shortest edge, so only c and b still compete for the longest. The swap
  // leaves p0-p1 as it is and puts the longest edge between p1 and p2.
  if (c < b) std::swap(p0, p1);
  Matrix4 transform;
  transform.SetDirectionAndUpAt(p1 - p0, p2 - p0);
  transform.position = p0;
  return transform;
}

// The declarations' bits, as the vertex declaration indexes them.
constexpr uint32_t kVertexDeclarations[] = {0x4,  0x105, 0x7,  0x27, 0xF,  0x2F,  0x827, 0x17,
                                            0x37, 0x1F,  0x3F, 0x40, 0x80, 0x200, 0x400};

// Levels without texture coordinates have nothing to measure: every
// section's density is 1.
void SetFlatTexelDensity(Shape& level) {
  for (ShapeSection& section : level.Sections()) {
    section.areaOverTex[0] = 1.0f;
    section.areaOverTex[1] = 1.0f;
  }
}

// Flags the selections named in the "sections" array of the model's class and of the classes it
// reaches through "sectionsInherit". Names the level has no selection for are skipped. It runs
// before the sections are built.
void MarkConfigSections(Shape& level, const ModelConfig& config) {
  ParamEntryPtr current = config.GetModelClass();
  std::set<const ParamEntry*> seen;
  // The set ends the walk when inheritance loops back to a class already visited.
  while (current && seen.insert(current.GetPointer()).second) {
    const ParamEntryPtr sections = current->FindEntry("sections");
    if (sections && sections->IsArray()) {
      for (int32_t i = 0; i < sections->GetSize(); ++i) {
        const int32_t index = level.FindNamedSel(sections->GetItem(i).GetValue().CStr());
        if (index >= 0) level.namedSelections[index].SetNeedsSections(true);
      }
    }
    const ParamEntryPtr inherit = current->FindEntry("sectionsInherit");
    if (!inherit || inherit->GetValueString().IsEmpty() || !config.GetModelsClass()) break;
    const ParamEntryPtr next = config.GetModelsClass()->FindEntry(inherit->GetValueString().CStr());
    // An unknown name, or an entry that is not a class, gives a null pointer and ends the loop.
    current = next && next->IsClass() ? next : ParamEntryPtr();
  }
}

// Needs sections and selection sections already built, since it reads both. The proxy keeps the
// selection's index, so the selections must keep their order afterwards.
void CreateProxies(LODShape& model, Shape& level, float resolution) {
  const FaceData* const faces = level.Faces();
  for (int32_t i = 0; i < level.namedSelections.Size(); ++i) {
    const NamedSelection& selection = level.namedSelections[i];
    if (!IsProxySelection(selection) || !CheckProxy(model, selection, resolution)) continue;
    for (const int32_t section : selection.Sections()) {
      if (section >= 0 && section < level.Sections().Size()) level.Sections()[section].texture = nullptr;
    }
    Ref<ProxyObject> proxy = new ProxyObject;
    SplitProxyName(selection.GetName().CStr(), proxy->name, proxy->id);
    const VertexTableData* const data = level.Data();
    Vector3 corners[3];
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t vertex = selection.Points().Indices()[k];
      // A vertex index outside the table falls back to a default vector instead of reading past
      // the positions.
      corners[k] = data != nullptr && vertex >= 0 && vertex < data->positions.Size() ? data->positions[vertex] : Vector3();
    }
    proxy->transform = ProxyTransform(corners[0], corners[1], corners[2]);
    proxy->invTransform.SetInvertScaled(proxy->transform);
    // Only a skinned model's proxies follow a bone: that of their first
    // point's first weight.
    proxy->bone = model.skeletonSource && selection.Points().Size() > 0
                      ? level.VertexSkeletonBone(selection.Points().Indices()[0])
                      : -1;
    proxy->selection = i;
    // Stays -1 when the selection has several faces or no section covers the face.
    proxy->section = -1;
    if (selection.Faces().Size() == 1 && faces != nullptr) {
      const int32_t face = selection.Faces().Indices()[0];
      const AutoArray<int32_t>& offsets = level.FaceOffsets();
      if (face >= 0 && face < offsets.Size()) {
        for (int32_t s = 0; s < level.Sections().Size(); ++s) {
          const ShapeSection& section = level.Sections()[s];
          // Section bounds are offsets into the face store, not face numbers, and the end is
          // exclusive: with sections 0 to 40 and 40 to 80, a face at offset 40 belongs to the
          // second.
          if (offsets[face] >= section.begin && offsets[face] < section.end) proxy->section = s;
        }
      }
    }
    level.proxies.Add(proxy);
  }
}

}  // namespace level_finish

void LODShape::FinishSourceLevel(Shape& level, int32_t index, float resolution, const ModelConfig& config,
                                 int32_t maxBones, int32_t kind) {
  (void)index;
  // Comes first, so that the face indices used below refer to the faces that remain.
  level.RemoveDuplicateFaces();
  if (config.GetModelClass()) level_finish::MarkConfigSections(level, config);
  for (const NamedSelection& selection : level.namedSelections) {
    if (!level_finish::IsProxySelection(selection)) continue;
    if (selection.Points().Size() != 3) {
      LstF("%s:%s: Bad proxy object definition %s", name.CStr(), ResolutionName(resolution),
           selection.GetName().CStr());
      continue;
    }
    // There is no skip here: each face of a selection with several faces is still marked.
    if (selection.Faces().Size() != 1) {
      LstF("%s: Proxy object should be single face %s", name.CStr(), selection.GetName().CStr());
    }
    for (int32_t i = 0; i < selection.Faces().Size(); ++i) {
      const int32_t face = selection.Faces().Indices()[i];
      if (face < 0 || face >= level.faceProperties.Size()) continue;
      // 0x400000 is the bit the reader sets when all corners of a face are hidden. A proxy
      // triangle loses it, so 0x400020 becomes 0x10000020.
      level.faceProperties[face].special = (level.faceProperties[face].special | level_finish::kProxyFace) & ~0x400000u;
    }
  }
  const bool shadowVolume = IsShadowVolumeResolution(resolution);
  if (shadowVolume) {
    // Split: the zero-area quads between neighbours stretch only when each
    // triangle has corners of its own.
    level.PrepareShadowVolume(this, true, name.CStr());
    for (PolyProperties& face : level.faceProperties) {
      face.texture = nullptr;
      face.material = nullptr;
      face.special &= level_finish::kShadowFaceFlags;
    }
  } else if (resolution > 10999.999f && resolution < 11999.001f) {
    for (PolyProperties& face : level.faceProperties) {
      const bool seeThrough = face.texture && (face.texture->IsTransparent() || face.texture->HasAlpha());
      if (!seeThrough) face.texture = nullptr;
      face.material = nullptr;
      // A transparent mark that came from an alpha-shader material outlives the material, which is
      // dropped one line earlier.
      face.special &= level_finish::kShadowFaceFlags | level_finish::kTransparentFace;
      if (seeThrough) face.special |= level_finish::kTransparentFace;
    }
  }
  level.BuildSections(this, true);
  if (skeletonSource) level.BindSkin(*skeletonSource, shadowVolume, maxBones, this, resolution, &config);
  level.BuildSelectionSections(this);
  if (shadowVolume) {
    level.SetSectionMaterialAndTexture(DefaultMaterial(0), nullptr);
    // Forces the choice on the next line to be made again, now that the sections have other
    // materials and textures.
    level.vertexDeclarationChosen = false;
  }
  if (!level.vertexDeclarationChosen) level.ChooseVertexDeclaration();
  // An index past the table counts as no declared bits, so neither test below applies. Index 5 is
  // 0x2F, which has both 0x20 and 0x8; index 3 is 0x27, which has only 0x20 of the two.
  const uint32_t declared = level.vertexDeclaration < std::size(level_finish::kVertexDeclarations)
                                ? level_finish::kVertexDeclarations[level.vertexDeclaration]
                                : 0;
  if (declared & 0x20u) level.ComputeTangentFrames();
  const VertexTableData* const data = level.Data();
  // A second set that covers only part of the vertices counts as missing.
  const bool secondSetEverywhere = data != nullptr && data->uv1.Size() == level.VertexCount();
  if ((declared & 0x8u) != 0 && !secondSetEverywhere) {
    LstF("Warning: %s:%s: 2nd UV set needed, but not defined", name.CStr(), ResolutionName(resolution));
  }
  level.DropIdentityPointMaps(KeepsVertexPointMaps(resolution));
  // Selections and proxies hold section numbers, which sorting would make stale, so sections are
  // reordered only when there are no selections.
  if (level.namedSelections.Empty()) {
    level.SortSections(SectionOrderDraw);
  } else {
    level_finish::CreateProxies(*this, level, resolution);
  }
  if (kind & 2) {
    level_finish::SetFlatTexelDensity(level);
  } else {
    level.ComputeTexelDensity();
  }
  if (level.hasLoadWarnings) LstF("Warnings in %s:%s", name.CStr(), ResolutionName(resolution));
  level.MarkTextureUsage();
}
