// A character's face: the "CfgFaces" class of its type's face type (the
// head, the material and the texture on the body's personality section),
// a player's own face picture, the wounded forms of the face from
// "CfgFaceWounds", and the glasses of "CfgGlasses".

#include <strings.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "game/characters/heads/head_type.h"
#include "game/characters/heads/custom_face_folder.h"
#include "game/characters/man/man.h"
#include "models/lod_shape.h"

namespace man_face {
namespace {

const char* const kDefaultFace = "Default";
const char* const kNoGlasses = "None";
const char* const kCustomFace = "custom";
// Tried in this order; the first file that passes the checks in SetFace ends the search, so
// face.jpg counts only when face.paa is absent or refused.
const char* const kCustomFaceFiles[] = {"face.paa", "face.jpg"};

// The result is either a class or null, so callers need a null test and no IsClass test of their
// own. A type name that belongs to a plain value or an array in "CfgFaces" counts as missing.
ParamEntryPtr FaceTypeClass(const RString& faceType) {
  const ParamEntryPtr faces = GlobalConfig().FindEntry("CfgFaces");
  if (!faces || !faces->IsClass()) return ParamEntryPtr();
  const ParamEntryPtr type = faces->FindEntry(faceType.CStr());
  return type && type->IsClass() ? type : ParamEntryPtr();
}

ParamEntryPtr FaceClass(const RString& faceType, const char* faceName) {
  const ParamEntryPtr type = FaceTypeClass(faceType);
  if (!type) return ParamEntryPtr();
  const ParamEntryPtr face = type->FindEntry(faceName);
  return face && face->IsClass() ? face : ParamEntryPtr();
}

// A regular file no larger than the limit, reached without a symbolic
// link: a player's upload is only read as what it claims to be.
bool IsReadableCustomFile(const std::filesystem::path& path, uint64_t limit) {
  // The error_code overloads report failure through the variable instead of throwing, so a missing
  // or unreadable file simply yields false. symlink_status describes a link itself and not its
  // target, which is why a link fails the regular file test.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) return false;
  const uintmax_t size = std::filesystem::file_size(path, error);
  // The error is tested first because a failed file_size returns the largest uintmax_t, not a real
  // size. A file of exactly the limit passes.
  return !error && size <= limit;
}

}  // namespace
}  // namespace man_face

const RString& Man::FaceTextureName() const { return face ? face->GetName() : kNoFaceName; }

const RString& Man::FaceMaterialName() const { return faceMaterial ? faceMaterial->GetName() : kNoFaceName; }

// An empty name drops the texture without asking the loader. Only the healthy face changes here:
// the wounded textures are chosen in SetFace.
void Man::SetFaceTextureByName(const RString& name) { face = name.IsEmpty() ? Ref<Texture>() : LoadTexture(name.CStr()); }

void Man::SetFaceMaterialByName(const RString& name) {
  faceMaterial = name.IsEmpty() ? Ref<TexMaterial>() : GetMaterialBank().Request(name.CStr());
}

// The requested name is stored before the lookup, so headTypeName keeps it even when the bank
// finds nothing and headType ends up null.
void Man::SetHeadType(const RString& headName) {
  headTypeName = headName;
  // This takes no argument and works on the member, so it has to run before headType is
  // overwritten with the new one.
  ReleaseHeadType();
  headType = TheHeadTypeBank().Get(headName);
  // A head "CfgHeads" has no class for is no head at all.
  if (!headType) return;
  // The use is taken only after the null test above, and it stays taken when the model turns out
  // to be missing below.
  headType->AddUse();
  const LODShape* const headModel = headType->HeadModel();
  if (headModel == nullptr) {
    LstF("Error: Head model named '%s' not present", headType->Model().CStr());
    return;
  }
  // The head is posed by the body's skeleton: another one is only reported.
  const LODShape* const body = GetShape();
  // Without a body shape both names are empty strings, and the check still runs with them.
  const RString bodyModel = body != nullptr ? body->name : RString();
  const RString bodySkeleton = body != nullptr ? body->GetSkeletonName() : RString();
  HeadSkeletonMatchesBody(headModel->name, headType->HeadSkeletonName().CStr(), bodyModel, bodySkeleton.CStr());
}

// Falls back from the named face to "Default" and gives up only when both are missing, leaving the
// current head in place. An empty "head" value also keeps the current head, without a message.
void Man::SetFaceHead(const RString& faceType, const RString& faceName) {
  ParamEntryPtr face = man_face::FaceClass(faceType, faceName.CStr());
  const char* name = faceName.CStr();
  if (!face) {
    LstF("SetFace error: class CfgFaces.%s.%s not found", faceType.CStr(), faceName.CStr());
    face = man_face::FaceClass(faceType, man_face::kDefaultFace);
    // Follows the class in use, so a missing 'head' entry is reported against "Default" and not
    // against the name that failed.
    name = man_face::kDefaultFace;
    if (!face) {
      LstF("SetFace error: class CfgFaces.%s.Default not found", faceType.CStr());
      return;
    }
  }
  const ParamEntryPtr head = face->FindEntry("head");
  if (!head) {
    LstF("SetFace error: 'head' entry was not found (class CfgFaces.%s.%s)", faceType.CStr(), name);
    return;
  }
  const RString headName = head->GetValueString();
  if (!headName.IsEmpty()) SetHeadType(headName);
}

// The head comes first, then material, texture, the player's own picture and last the wounds. The
// wounds have to be last because they are looked up by the name of the texture that was finally
// chosen.
void Man::SetFace(const RString& faceName, const RString& playerId) {
  RString name = faceName;
  if (name.IsEmpty()) {
    ErrF("No face for %s", GetDebugName());
    name = RString(man_face::kDefaultFace);
  }
  const RString& faceType = Type().faceType;
  SetFaceHead(faceType, name);

  // SetFaceHead keeps its lookup to itself, so the class is found again here with the same
  // fallback; an unknown face is therefore logged by both.
  ParamEntryPtr faceClass = man_face::FaceClass(faceType, name.CStr());
  if (!faceClass) {
    LstF("Error: Error during SetFace - class CfgFaces.%s.%s not found", faceType.CStr(), name.CStr());
    faceClass = man_face::FaceClass(faceType, man_face::kDefaultFace);
    if (!faceClass) {
      LstF("Error: Error during SetFace - class CfgFaces.%s.Default not found", faceType.CStr());
      return;
    }
  }

  // Three outcomes: an empty name clears the material, a found one replaces it, and one the bank
  // lacks is logged while the previous material stays.
  const RString material = NormalizeTextureName(faceClass->GetEntry("material")->GetValueString().CStr());
  if (material.IsEmpty()) {
    faceMaterial = nullptr;
  } else if (Ref<TexMaterial> found = GetMaterialBank().Request(material.CStr())) {
    faceMaterial = found;
  } else {
    LstF("SetFace error: material %s not found", material.CStr());
  }

  const RString texture = NormalizeTextureName(faceClass->GetEntry("texture")->GetValueString().CStr());
  // Unlike the material, an empty texture name does not clear anything: it takes the else branch,
  // so the previous face stays and the message is logged.
  if (Ref<Texture> loaded = texture.IsEmpty() ? Ref<Texture>() : LoadTexture(texture.CStr())) {
    face = loaded;
  } else {
    LstF("SetFace error: texture %s not found", texture.CStr());
  }

  // The test uses the class that was found, not the requested name. If "custom" is asked for but
  // the face type lacks that class, faceClass is "Default" and no picture is searched for. The
  // class's own texture is already set and remains when the picture can't be used.
  if (strcasecmp(faceClass->GetName().CStr(), man_face::kCustomFace) == 0) {
    const CustomFaceFolders& folders = CurrentCustomFaceFolders();
    const std::string folder = folders.PlayerFolder(playerId.CStr());
    bool found = false;
    for (const char* const file : man_face::kCustomFaceFiles) {
      // The folder and file name are joined without a separator, so PlayerFolder has to return a
      // path that ends with one. An empty folder skips both files, since the bare file name would
      // otherwise be looked up in the working directory.
      if (folder.empty() || !man_face::IsReadableCustomFile(folder + file, folders.MaxFileSize())) continue;
      // Set before loading: a file that passes the checks but fails to load gets its own message,
      // ends the search and does not also count as not found.
      found = true;
      const std::string path = folder + file;
      if (Ref<Texture> picture = LoadTexture(path.c_str())) {
        face = picture;
      } else {
        LstF("SetFace error: cannot load custom face texture %s", path.c_str());
      }
      break;
    }
    if (!found) LstF("SetFace error: custom face texture not found in %s", folder.c_str());
  }

  // The pairs are matched by the name of the current texture, so without one there is nothing to
  // compare.
  if (!face) return;
  const ParamEntryPtr woundsClass = GlobalConfig().FindEntry("CfgFaceWounds");
  const ParamEntryPtr wounds = woundsClass && woundsClass->IsClass() ? woundsClass->FindEntry("wounds") : ParamEntryPtr();
  if (!wounds || !wounds->IsArray()) return;
  // Pairs of (healthy, wounded); an odd last name has no pair.
  for (int32_t i = 0; i + 1 < wounds->GetSize(); i += 2) {
    const RString healthy = NormalizeFileName(wounds->GetItem(i).GetValue().CStr(), ".pac");
    if (!(healthy == face->GetName())) continue;
    const RString wounded = NormalizeFileName(wounds->GetItem(i + 1).GetValue().CStr(), ".pac");
    woundedFaceA = LoadTexture(wounded.CStr());
    // Both wounded forms share one texture, since a pair gives a single wounded name.
    woundedFaceB = woundedFaceA;
  }
}

// An empty name is reported and becomes "None", so wearing no glasses is also a type from the bank
// with its use counted. The old type is released before the member is replaced.
void Man::SetGlasses(const RString& name) {
  RString glasses = name;
  if (glasses.IsEmpty()) {
    ErrF("No glasses for %s", GetDebugName());
    glasses = RString(man_face::kNoGlasses);
  }
  ReleaseGlassesType();
  glassesType = TheGlassesTypeBank().Get(glasses);
  glassesType->AddUse();
}
