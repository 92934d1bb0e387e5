// The binarized model container: the model-wide header, the directory of
// the levels and their bodies. Levels that must always be there are read
// with the model; the others get a reference that reads them on the first
// lock. A file that does not read fails that model only.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "banks/bank.h"
#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "models/binarized/binarized_arrays.h"
#include "models/binarized/level_residency.h"
#include "models/binarized/shape_ref_loadable.h"
#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "models/vertex_encodings.h"
#include "textures/core_data.h"
#include "textures/tex_material.h"

using binarized::Failed;
using binarized::FailFormat;

namespace {

constexpr char kMagic[4] = {'O', 'D', 'O', 'L'};
constexpr uint32_t kSoftwareKeepHeightHint = 0x800;
constexpr int32_t kShadowFaceLimit = 999;
constexpr int32_t kShadowDisableLimit = 1999;
// Levels with fewer faces are read with the model when they are its only
// graphical level.
constexpr int32_t kSmallLevelFaces = 100;

void TransferByte(SerializeBinStream& stream, bool& value) {
  uint8_t byte = value ? 1 : 0;
  stream.TransferBinary(&byte, 1);
  value = byte != 0;
}

void TransferByte(SerializeBinStream& stream, int8_t& value) { stream.TransferBinary(&value, 1); }

void TransferRString(SerializeBinStream& stream, RString& text) {
  InternedString interned;
  if (stream.IsSaving()) InternString(interned, text.CStr());
  binarized::TransferInternedString(stream, interned);
  if (stream.IsLoading()) text = RString(interned.CStr());
}

// The top byte of the color is the alpha. Alpha 0 gives x = 1 and density 0; 85 gives x = 0.5 and
// 4 ln 0.5, about -2.77; from 170 up x is 0 or less and the density is -100. The lower threshold
// keeps the logarithm away from zero and negative arguments.
float ViewDensityFromAlpha(uint32_t color) {
  const float alpha = static_cast<float>(color >> 24);
  const float x = 1.0f - 1.5f * alpha / 255.0f;
  if (x >= 0.99f) return 0.0f;
  if (x > 0.01f) return 4.0f * std::log(x);
  return -100.0f;
}

}  // namespace

// FLT_MAX stands for a property that is not set; SerializeBin later calls DefaultShadowOffset for
// it. A text that is not a number gives 0, as atof does.
float LODShape::ReadShadowOffset() const {
  const RString value = GeometryProperty("shadowoffset");
  if (value.IsEmpty()) return FLT_MAX;
  return static_cast<float>(std::atof(value.CStr()));
}

// Leaves one empty level at resolution 0, so code that expects a first level still finds one. The
// name is carried across Reset in a copy.
void LODShape::MakeFailed() {
  const RString keptName = name;
  Reset();
  name = keptName;
  AddLevel(new Shape(), 0.0f);
  FindSpecialLevels();
}

// Moves the model-wide fields in file order, so the statements cannot be rearranged. Some fields
// that an old version lacks get a default here; others are worked out at the end of SerializeBin,
// once the levels are there. An early return leaves the stream failed, which the caller has to
// test.
void LODShape::SerializeBinHeader(SerializeBinStream& stream) {
  const bool loading = stream.IsLoading();
  const int32_t version = stream.GetVersion();
  stream.Transfer(special);
  stream.Transfer(boundingSphere);
  stream.Transfer(geometrySphere);
  stream.Transfer(loadFlags);
  stream.Transfer(andHints);
  stream.Transfer(orHints);
  binarized::TransferVector3(stream, geometryCenter);
  stream.Transfer(color);
  stream.Transfer(colorTop);
  stream.Transfer(viewDensity);
  binarized::TransferVector3(stream, minMax[0]);
  binarized::TransferVector3(stream, minMax[1]);
  if (loading) UpdateMeanRadius();
  if (version >= 52) {
    binarized::TransferVector3(stream, minMaxVisual[0]);
    binarized::TransferVector3(stream, minMaxVisual[1]);
  } else if (loading) {
    minMaxVisual[0] = minMax[0];
    minMaxVisual[1] = minMax[1];
  }
  binarized::TransferVector3(stream, boundingCenter);
  if (loading) boundingCenterLoaded = boundingCenter;
  binarized::TransferVector3(stream, geometryBoxCenter);
  binarized::TransferVector3(stream, centerOfMass);
  for (float& value : invInertia.m) stream.Transfer(value);
  TransferByte(stream, autoCenter);
  TransferByte(stream, lockAutoCenter);
  TransferByte(stream, canOcclude);
  TransferByte(stream, canBeOccluded);
  if (version >= 53) {
    TransferByte(stream, generateOffMeshConnections);
    stream.Transfer(drawImportance);
  }
  if (version >= 42) {
    for (int i = 0; i < 4; ++i) stream.Transfer(thermal[i]);
  } else if (loading) {
    for (int i = 0; i < 4; ++i) thermal[i] = 0.0f;
  }
  if (version >= 43) {
    stream.Transfer(thermal[4]);
    stream.Transfer(thermal[5]);
  } else if (loading) {
    thermal[4] = thermal[5] = 0.0f;
  }
  if (version >= 33) TransferByte(stream, forceNotAlpha);
  if (version >= 37) {
    stream.Transfer(shadowBufferSource);
    TransferByte(stream, shadowVolumeAllowed);
  }
  if (version >= 48) {
    // Saving takes the offset from the geometry property, not from the member, which may already
    // hold a default. A missing property is stored as FLT_MAX, and loading then ends in
    // DefaultShadowOffset.
    float offset = loading ? 0.0f : ReadShadowOffset();
    stream.Transfer(offset);
    if (loading) shadowOffset = offset;
  } else if (loading) {
    shadowOffset = FLT_MAX;
  }
  // The byte tells only type 1 from the rest. Type 2 is not stored: it follows from a skeleton
  // name being present below.
  bool softwareAnimation = animationType == 1;
  TransferByte(stream, softwareAnimation);
  if (loading) {
    animationType = softwareAnimation ? 1 : 0;
    if (softwareAnimation && (orHints & kSoftwareKeepHeightHint) != 0) {
      LstF("SW keep height animation used for %s", name.CStr());
    }
  }
  InternedString skeletonName;
  if (!loading && skeletonSource) InternString(skeletonName, skeletonSource->GetName().CStr());
  binarized::TransferInternedString(stream, skeletonName);
  if (Failed(stream)) return;
  if (!skeletonName.IsEmpty()) {
    if (loading) {
      // The skeleton's body follows its name directly, as the saving branch writes it, so it has
      // to be taken from the stream at this point.
      skeletonSource = GetSkeletonSourceBank().LoadBin(skeletonName.CStr(), stream, version);
      if (!skeletonSource) {
        FailFormat(stream, "the skeleton %s does not read", skeletonName.CStr());
        return;
      }
      animationType = 2;
    } else {
      skeletonSource->SerializeBin(stream, version);
    }
  }
  stream.TransferBinary(&mapType, 1);
  if (loading) {
    // Read only to move past them; the model's own pointMasses is left as it was.
    AutoArray<float> skipped;
    binarized::TransferCounted(stream, skipped, true, binarized::kMaxElements, "point masses");
  } else {
    binarized::TransferCounted(stream, pointMasses, true, binarized::kMaxElements, "point masses");
  }
  stream.Transfer(mass);
  stream.Transfer(invMass);
  stream.Transfer(armor);
  stream.Transfer(invArmor);
  if (loading) {
    logArmor = armor > 1e-10f ? std::log(armor) : 25.0f;
    const bool inertiaKnown = std::any_of(std::begin(invInertia.m), std::end(invInertia.m),
                                          [](float value) { return value != 0.0f; });
    // Only the inverse inertia is stored, so the tensor is recovered by inverting it, scaled by
    // the mass before and after; the two factors cancel. With mass 100 and 0.02 along the
    // diagonal, the scaled entry is 2, its inverse 0.5 and the result 50, which is 1 / 0.02. An
    // all-zero matrix has no inverse and takes the identity.
    if (mass > 0.0f && inertiaKnown) {
      Matrix3 scaled;
      for (int k = 0; k < 9; ++k) scaled.m[k] = mass * invInertia.m[k];
      Matrix3 inverse;
      inverse.SetInvertGeneral(scaled);
      for (int k = 0; k < 9; ++k) inertia.m[k] = mass * inverse.m[k];
    } else {
      inertia.SetIdentity();
    }
  }
  // A byte that keeps its place among the level indices: written as -1, dropped when read. Without
  // it the indices after it would shift by one.
  int8_t retired = -1;
  for (int8_t* index : {&memoryLevel, &geometryLevel, &fireGeometryLevel, &viewGeometryLevel,
                        &viewPilotGeometryLevel, &viewGunnerGeometryLevel}) {
    TransferByte(stream, *index);
  }
  TransferByte(stream, retired);
  for (int8_t* index : {&viewCargoGeometryLevel, &landContactLevel, &roadwayLevel, &pathsLevel, &hitpointsLevel}) {
    TransferByte(stream, *index);
  }
  // Four bytes in the file, one in memory. The low byte is kept, so -1 comes back as 0xFF and thus
  // as -1.
  int32_t shadow = shadowLevel;
  stream.Transfer(shadow);
  if (loading) shadowLevel = static_cast<int8_t>(shadow & 0xFF);
  if (version >= 38) TransferByte(stream, usesSpecialMaterials);
  TransferRString(stream, className);
  TransferRString(stream, damageType);
  TransferByte(stream, frequent);
  if (version >= 31) {
    int32_t count = 0;
    if (loading) {
      // The names are read and dropped to reach the end of the header. Element size 1 is the least
      // a name can take, its terminating zero, so short names pass the check. Saving writes a
      // count of 0.
      if (!binarized::ReadCount(stream, count, binarized::kMaxElements, 1, false, "names")) return;
      for (int32_t i = 0; i < count && !Failed(stream); ++i) {
        InternedString discarded;
        binarized::TransferInternedString(stream, discarded);
      }
    } else {
      stream.Transfer(count);
    }
  }
  if (!loading) {
    LstF("DIAG-SERIALIZED BoundingCenter of %s: %.2f,%.2f", name.CStr(), boundingCenter.x, boundingCenter.z);
  }
}

// Settles shadowLevel, where levelCount means no shadows. From a level of more than 999 faces the
// search goes on to later levels and stops at the first that fits, or just before the first
// special one. With 5,000, 1,500 and 800 faces from level 0 it settles on level 2; were level 2
// special, level 1 would do, as 1,500 is under the second limit.
void LODShape::CheckShadowLevel() {
  int32_t s = shadowLevel;
  if (s < 0 || s >= levelCount) return;
  const auto faces = [this](int32_t i) { return levels[i] ? levels[i]->FaceCount() : 0; };
  if (resolutions[s] >= resolution_codes::kLastVisual) {
    shadowLevel = static_cast<int8_t>(levelCount);
    return;
  }
  if (faces(s) > kShadowFaceLimit) {
    for (int32_t i = s; i < levelCount; ++i) {
      if (resolutions[i] > resolution_codes::kLastVisual) {
        s = i - 1;
        break;
      }
      if (faces(i) <= kShadowFaceLimit) {
        s = i;
        break;
      }
    }
  }
  if (faces(s) > kShadowDisableLimit) {
    LstF("Too detailed shadow lod in %s (%d:%f : %d) - shadows disabled", name.CStr(), s, resolutions[s], faces(s));
    s = levelCount;
  }
  shadowLevel = static_cast<int8_t>(s);
}

// Shares one path for both directions up to the animations, then splits: saving writes a directory
// to be patched and then the bodies, loading checks the directory before following it. NoMagic
// comes back after four bytes, with the model untouched. Other failures can leave the model partly
// filled, and LoadBin then replaces it through MakeFailed.
LODShape::BinResult LODShape::SerializeBin(SerializeBinStream& stream, const QFBankPointer* file,
                                           int32_t* versionRead) {
  const bool loading = stream.IsLoading();
  char magic[4];
  std::memcpy(magic, kMagic, sizeof magic);
  stream.TransferBinary(magic, sizeof magic);
  if (loading && std::memcmp(magic, kMagic, sizeof magic) != 0) return BinResult::NoMagic;
  const int32_t writeVersion = loading ? kBinVersion : stream.GetVersion();
  const bool versionFits = stream.Version(kOldestBinVersion, writeVersion);
  const int32_t version = stream.GetVersion();
  if (versionRead != nullptr) *versionRead = version;
  if (!versionFits || version < kOldestBinVersion) return BinResult::BadVersion;
  // Has to come before the first compressed block, which can already be in the header.
  if (version >= 44) stream.SetUseLzo(true);

  int32_t count = levelCount;
  stream.Transfer(count);
  if (loading) {
    // The limit also guards the arrays of kMaxLevels entries that are indexed by level from here
    // on.
    if (Failed(stream) || count < 0 || count > kMaxLevels) {
      FailFormat(stream, "%d levels, at most %d", count, kMaxLevels);
      return BinResult::BadFormat;
    }
    levelCount = count;
    levelsOnDemand = true;
  }
  for (int32_t i = 0; i < count; ++i) stream.Transfer(resolutions[i]);
  SerializeBinHeader(stream);
  if (Failed(stream)) return BinResult::BadFormat;
  if (loading) FindSpecialLevels();

  if (version >= 30) {
    bool hasAnimations = animationHolder != nullptr;
    TransferByte(stream, hasAnimations);
    if (hasAnimations) {
      if (loading) {
        DropAnimationHolder();
        animationHolder = std::make_unique<AnimationHolder>();
      }
      animationHolder->SerializeBin(stream);
      for (int32_t i = 0; i < count && !Failed(stream); ++i) animationHolder->SerializeBinLevel(stream, i, version);
      if (Failed(stream)) {
        FailFormat(stream, "the animations do not read");
        return BinResult::BadFormat;
      }
    }
  }

  if (!loading) {
    // Permanent levels first, each group by descending resolution.
    std::array<int32_t, kMaxLevels> order{};
    std::iota(order.begin(), order.begin() + count, 0);
    std::stable_sort(order.begin(), order.begin() + count, [this](int32_t a, int32_t b) {
      const bool pa = IsPermanentResolution(resolutions[a]);
      const bool pb = IsPermanentResolution(resolutions[b]);
      if (pa != pb) return pa;
      return resolutions[a] > resolutions[b];
    });
    std::array<int32_t, kMaxLevels> startAt{};
    std::array<int32_t, kMaxLevels> endAt{};
    // All starts come first, then all ends, in level order. They are not known until the bodies
    // are written, so places are kept here and patched below, where ReportFileNotWriteable serves
    // as the current write position.
    for (int32_t i = 0; i < count; ++i) startAt[i] = stream.WritePlaceholder();
    for (int32_t i = 0; i < count; ++i) endAt[i] = stream.WritePlaceholder();
    std::array<uint8_t, kMaxLevels> permanent{};
    for (int32_t i = 0; i < count; ++i) {
      Shape* const level = LevelShape(i);
      const int32_t faces = level != nullptr ? level->FaceCount() : 0;
      // Besides the special levels, the last graphical level is read with the model when others
      // come before it, or when it is alone and small. Of three graphical levels, level 2 is
      // permanent; a single one of 250 faces waits for its first lock.
      permanent[i] = IsPermanentResolution(resolutions[i]) ||
                     (i + 1 == firstSpecialLevel && (firstSpecialLevel > 1 || faces < kSmallLevelFaces));
    }
    stream.TransferBinary(permanent.data(), count);
    // Summaries lie between the directory and the bodies, in level order; the loading loop creates
    // its ShapeRefLoadable objects in that same order.
    for (int32_t i = 0; i < count; ++i) {
      if (!permanent[i]) ShapeRefLoadable::WriteSummary(stream, *LevelShape(i));
    }
    for (int32_t k = 0; k < count; ++k) {
      const int32_t i = order[k];
      const int32_t start = stream.ReportFileNotWriteable();
      LevelBlockRanges ranges;
      LevelShape(i)->SerializeBin(stream, true, ranges, this);
      stream.PatchValue(startAt[i], start);
      stream.PatchValue(endAt[i], stream.ReportFileNotWriteable());
    }
    // The header is already written, so the file holds the index as it was before this check;
    // loading runs the check again.
    CheckShadowLevel();
    return Failed(stream) ? BinResult::BadFormat : BinResult::Ok;
  }

  std::array<uint32_t, kMaxLevels> starts{};
  std::array<uint32_t, kMaxLevels> ends{};
  std::array<uint8_t, kMaxLevels> permanent{};
  for (int32_t i = 0; i < count; ++i) stream.Transfer(starts[i]);
  for (int32_t i = 0; i < count; ++i) stream.Transfer(ends[i]);
  stream.TransferBinary(permanent.data(), count);
  if (Failed(stream)) return BinResult::BadFormat;
  const uint64_t fileSize = stream.GetLoadStream()->GetDataSize();
  for (int32_t i = 0; i < count; ++i) {
    // A start beyond its end is refused because the unsigned difference would wrap when the
    // sub-range is made below. An empty range passes.
    if (starts[i] > ends[i] || ends[i] > fileSize) {
      FailFormat(stream, "level %d lies at [%u, %u) of a file of %llu bytes", i, starts[i], ends[i],
                 static_cast<unsigned long long>(fileSize));
      return BinResult::BadFormat;
    }
  }
  std::array<int32_t, kMaxLevels> order{};
  std::iota(order.begin(), order.begin() + count, 0);
  // Bodies are visited by their place in the file, so the seeks go forward whatever order they
  // were written in.
  std::stable_sort(order.begin(), order.begin() + count, [&](int32_t a, int32_t b) { return starts[a] < starts[b]; });

  const bool lzo = stream.UsesLzo();
  // Has to run before the first SeekG: the stream now stands at the summaries, which the
  // constructors take from it one after another.
  for (int32_t i = 0; i < count; ++i) {
    if (permanent[i] != 0) continue;
    Ref<QFBankPointer> range = file != nullptr ? file->SubRange(starts[i], ends[i] - starts[i]) : nullptr;
    levels[i] = new ShapeRefLoadable(range, this, i, stream, version, lzo);
    if (Failed(stream)) return BinResult::BadFormat;
  }
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = order[k];
    if (permanent[i] == 0) continue;
    stream.SeekG(static_cast<int32_t>(starts[i]));
    Ref<Shape> level = new Shape();
    LevelBlockRanges ranges;
    if (!level->SerializeBin(stream, true, ranges, this) || Failed(stream)) {
      FailFormat(stream, "level %d does not read", i);
      return BinResult::BadFormat;
    }
    // A body may stop short of its recorded end but not pass it.
    if (stream.GetLoadStream()->Tell() > ends[i]) {
      FailFormat(stream, "level %d runs past its end", i);
      return BinResult::BadFormat;
    }
    if (version < 51) level->ComputeFaceArea();
    levels[i] = new ShapeRefPermanent(level.Get());
    level->DropIdentityPointMaps(KeepsVertexPointMaps(resolutions[i]));
  }
  // Leaves the stream at the end of the level that starts last, even if that level was not read
  // now.
  if (count > 0) stream.SeekG(static_cast<int32_t>(ends[order[count - 1]]));

  if (version < 52) CalculateVisualMinMax();
  UpdateLodDensityRatio();
  CheckShadowLevel();
  // The geometry level's fallbacks and properties (view and fire roles)
  // decide which sets the components are built into.
  ApplyGeometryProperties();
  BuildGeometryComponents();
  // Replaces the density the header has just read with one derived from the color.
  viewDensity = ViewDensityFromAlpha(color);
  // Older headers lack these fields, so properties of the geometry level fill them in; that has to
  // wait until the levels are read.
  if (version < 37 && GeometryProperty("shadow") == "hybrid") shadowVolumeAllowed = false;
  if (version < 48) shadowOffset = ReadShadowOffset();
  if (shadowOffset >= FLT_MAX) DefaultShadowOffset();
  uint8_t found = 0;
  // Each call also sets found to the number of levels in the range, so the count is taken before
  // found is used again.
  firstShadowVolumeLevel = static_cast<int8_t>(FindLevelsInRange(10000.0f, 10999.0f, found));
  shadowVolumeLevelCount = static_cast<int8_t>(found);
  firstShadowBufferLevel = static_cast<int8_t>(FindLevelsInRange(11000.0f, 11999.0f, found));
  shadowBufferLevelCount = static_cast<int8_t>(found);
  // Runs last, so the handlers see a model whose fields are filled in. Levels not yet loaded are
  // passed over.
  for (int32_t i = 0; i < count; ++i) {
    if (levels[i] && levels[i]->IsLoaded()) OnLevelLoaded(i);
  }
  return BinResult::Ok;
}

// False means only that the data does not begin with the magic. A file that has the magic but does
// not read still gives true, with failedRead_ set and one empty level in place, so callers who
// care have to look at that flag.
bool LODShape::LoadBin(QIStream& in, const QFBankPointer& file) {
  SerializeBinStream stream(in);
  binarized::ReadContext context;
  stream.SetContext(&context);
  int32_t version = -1;
  failedRead_ = false;
  const BinResult result = SerializeBin(stream, &file, &version);
  if (result == BinResult::NoMagic) return false;
  if (result == BinResult::Ok && stream.GetError() == LSOK) return true;
  failedRead_ = true;
  if (result == BinResult::BadVersion) {
    LstF("Bad version %d in p3d file '%s'", version, name.CStr());
  } else {
    LstF("Bad file format in p3d file '%s'.", name.CStr());
    if (!context.reason.IsEmpty()) LstF("%s: %s", name.CStr(), context.reason.CStr());
  }
  MakeFailed();
  return true;
}

bool LODShape::SaveBin(QOStream& out, int32_t version) {
  if (version < kOldestBinVersion || version > kBinVersion) return false;
  // Needed first: the writer uses firstSpecialLevel to choose the permanent levels.
  FindSpecialLevels();
  for (int32_t i = 0; i < levelCount; ++i) {
    // The writer dereferences the shape of each level, so a missing one stops the save before a
    // byte is written.
    if (LevelShape(i) == nullptr) return false;
  }
  SerializeBinStream stream(out);
  stream.SetVersion(version);
  return SerializeBin(stream, nullptr) == BinResult::Ok;
}

void LODShape::OnLevelLoaded(int32_t index) {
  ShapeRef* const reference = LevelRef(index);
  if (reference == nullptr) return;
  // Held until the method returns, so the shape stays in place while it is changed and while the
  // handlers run.
  const ShapeRefLock lock(reference);
  Shape* const level = reference->GetShape();
  if (level == nullptr) return;
  if (skeletonSource && skeletonSource->BoneCount() > 0 && level->skeletonToSubSkeleton.Empty() &&
      level->subSkeletonToSkeleton.Empty()) {
    ErrF("Obsolete skeletonSource %s for %s", skeletonSource->GetName().CStr(), name.CStr());
  }
  if (IsShadowVolumeResolution(resolutions[index])) {
    // Whatever material and texture the file gave these sections is replaced. The flag is cleared
    // because a vertex declaration chosen before that change may no longer suit.
    for (ShapeSection& section : level->Sections()) {
      section.material = DefaultMaterial(0);
      section.texture.Free();
    }
    level->vertexDeclarationChosen = false;
  }
  for (LODShapeLoadHandler* handler : loadHandlers) handler->LevelLoaded(this, index);
}

void LODShape::OnLevelUnloaded(int32_t index) {
  for (LODShapeLoadHandler* handler : loadHandlers) handler->LevelUnloaded(this, index);
}

// Turns the model in place by 180 degrees about the vertical axis; a second call turns it back.
// Bounds, centers and inertia have to turn along with the levels, or they would no longer fit the
// shape.
void LODShape::Mirror() {
  const auto turn = [](Vector3& v) {
    v.x = -v.x;
    v.z = -v.z;
  };
  ForEachLoadedLevel([](int32_t, Shape& level) {
    if (level.IsGeometryLoaded()) level.Mirror();
  });
  if (animationHolder) animationHolder->Reverse(AnimatedView());
  AutoArray<ConvexComponents*> turned;
  for (ConvexComponents* components : {geometryComponents.Get(), fireComponents.Get(), viewComponents.Get(),
                                       viewPilotComponents.Get(), viewGunnerComponents.Get(),
                                       viewCargoComponents.Get()}) {
    // Several roles can share one component set, and a set turned twice would be back where it
    // started.
    if (components == nullptr || std::find(turned.begin(), turned.end(), components) != turned.end()) continue;
    turned.Add(components);
    for (int32_t c = 0; c < components->Size(); ++c) {
      ConvexComponent& component = *(*components)[c];
      // Both corners go in together, as negation swaps the ends: an x range of 1 to 3 becomes -3
      // to -1.
      MirrorBox(component.min, component.max);
      turn(component.center);
    }
  }
  MirrorBox(minMax[0], minMax[1]);
  MirrorBox(minMaxVisual[0], minMaxVisual[1]);
  for (Vector3* v : {&boundingCenter, &boundingCenterLoaded, &geometryBoxCenter, &geometryCenter, &centerOfMass}) {
    turn(*v);
  }
  // The entries coupling the vertical axis with the other two change sign.
  for (Matrix3* m : {&invInertia, &inertia}) {
    (*m)(0, 1) = -(*m)(0, 1);
    (*m)(1, 0) = -(*m)(1, 0);
    (*m)(1, 2) = -(*m)(1, 2);
    (*m)(2, 1) = -(*m)(2, 1);
  }
}
