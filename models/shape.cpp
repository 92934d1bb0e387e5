/*
 * Carries the upkeep of one level: copying, clearing and measuring it, counting locks on its
 * geometry, and finding selections and properties by name. The vertices sit in the vertex table
 * base and the faces in the polygon store, while per-face arrays and the cached face offsets stand
 * beside them and have to follow when faces move. The texel densities recorded per texture are
 * kept here as well.
 */
#include "models/shape.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "core/containers/framed_idle_list.h"
#include "models/model_engine_link.h"
#include "models/shape_bank_hooks.h"
#include "models/model_script_classes.h"

namespace {

// Counts the reserved elements, not the used ones, because the reserve is what takes up memory.
template <class T, class A>
double Capacity(const AutoArray<T, A>& array, double elementBytes) {
  return elementBytes * array.MaxSize();
}

template <class T, class A>
void CompactCapacity(AutoArray<T, A>& array) {
  array.Realloc(array.Size());
}

// Lowering before interning gives texts that differ only in case the same interned string.
InternedString LowerInterned(const char* text) {
  RString lowered(text);
  lowered.Lower();
  InternedString interned;
  interned.AssignFrom(lowered);
  return interned;
}

}  // namespace

Shape::Shape() : zrn::Instance(zrn::Instance::InstanceNoClass) {
  AttachToModelScriptClass(ModelScriptClass::Level, *this);
}

// Takes over the geometry and per-face data, with phases and selections only on request. Whatever
// is not named here starts afresh in the copy, among it the cached face offsets, the physics
// geometries and the lock count.
Shape::Shape(const Shape& source, bool copyPhases, bool copySelections, bool vertexOption)
    : zrn::Instance(zrn::Instance::InstanceNoClass),
      VertexTable(source, copySelections, vertexOption),
      LinkBidirWithFrameStoreT<FrameStoreTraits>(),
      polygons(source.polygons),
      faceArea(source.faceArea),
      vertexDeclaration(source.vertexDeclaration),
      materialEngineFlags(source.materialEngineFlags),
      vertexDeclarationChosen(source.vertexDeclarationChosen),
      shadersSupported(source.shadersSupported),
      facesUnsorted(source.facesUnsorted),
      faceProperties(source.faceProperties),
      facePlanes(source.facePlanes),
      textures(source.textures),
      pointToVertex(source.pointToVertex),
      vertexToPoint(source.vertexToPoint),
      properties(source.properties),
      colorTop(source.colorTop),
      color(source.color),
      special(source.special),
      facePlanesValid(source.facePlanesValid) {
  SetBox(source.BoxMinimum(), source.BoxMaximum());
  if (copySelections) namedSelections = source.namedSelections;
  if (copyPhases) phases = source.phases;
  proxies.Realloc(source.proxies.Size());
  // Each proxy gets an object of its own, so changing one in the copy leaves the source alone.
  // Null entries are kept to hold the indices in step.
  for (const Ref<ProxyObject>& proxy : source.proxies) {
    proxies.Add(proxy ? Ref<ProxyObject>(new ProxyObject(*proxy)) : Ref<ProxyObject>());
  }
  AttachToModelScriptClass(ModelScriptClass::Level, *this);
}

// The bank's hook is called before Clear, while the level still has its data.
Shape::~Shape() {
  if (FramedIdleList<Shape>::Contains(*this)) GetShapeBankHooks().RemoveGeometry(*this);
  DetachFromModelScriptClass(ModelScriptClass::Level, *this);
  Clear();
  // The members go in the reverse of their order (proxies first, the
  // skeleton mappings last), then the bank's list link and the vertex table.
}

// Includes the points of the phases and the proxy objects themselves, which MemoryUsed leaves out;
// that one adds the size of the Shape instead.
double Shape::DataMemoryUsed() const {
  double bytes = VertexTable::MemoryUsed(true);
  if (const FaceData* const faces = Faces()) bytes += static_cast<double>(faces->bytes.MaxSize());
  bytes += Capacity(Sections(), sizeof(ShapeSection));
  bytes += Capacity(faceProperties, sizeof(PolyProperties));
  bytes += Capacity(facePlanes, sizeof(FacePlane));
  bytes += Capacity(textures, sizeof(Ref<Texture>));
  bytes += Capacity(pointToVertex, sizeof(uint16_t)) + Capacity(vertexToPoint, sizeof(uint16_t));
  bytes += Capacity(faceOffsets_, sizeof(int32_t));
  bytes += Capacity(namedSelections, sizeof(NamedSelection));
  for (const NamedSelection& selection : namedSelections) bytes += selection.GetMemoryUsed();
  bytes += Capacity(properties, sizeof(ShapeProperty));
  bytes += Capacity(phases, sizeof(AnimationPhase));
  for (const AnimationPhase& phase : phases) bytes += Capacity(phase.points, sizeof(Vector3));
  bytes += Capacity(proxies, sizeof(Ref<ProxyObject>)) + static_cast<double>(proxies.Size()) * sizeof(ProxyObject);
  return bytes;
}

uint64_t Shape::MemoryUsed(bool withFaces) const {
  double bytes = VertexTable::DataMemoryUsed();
  if (withFaces) {
    if (const FaceData* const faces = Faces()) bytes += static_cast<double>(faces->bytes.MaxSize());
    bytes += Capacity(Sections(), sizeof(ShapeSection));
  }
  bytes += Capacity(pointToVertex, sizeof(uint16_t)) + Capacity(vertexToPoint, sizeof(uint16_t));
  bytes += Capacity(faceOffsets_, sizeof(int32_t));
  bytes += Capacity(faceProperties, sizeof(PolyProperties));
  bytes += Capacity(facePlanes, sizeof(FacePlane));
  bytes += Capacity(namedSelections, sizeof(NamedSelection));
  for (const NamedSelection& selection : namedSelections) bytes += selection.GetMemoryUsed();
  bytes += Capacity(textures, sizeof(Ref<Texture>));
  bytes += Capacity(proxies, sizeof(Ref<ProxyObject>));
  bytes += Capacity(properties, sizeof(ShapeProperty));
  bytes += Capacity(phases, sizeof(AnimationPhase));
  bytes += sizeof(Shape);
  return static_cast<uint64_t>(bytes);
}

// A level without a loadSource counts as locked whatever the lock count says, and so does any
// level while the draw thread is active.
bool Shape::IsGeometryLocked() const {
  if (!loadSource) return true;
  ModelEngineLink& engine = GetModelEngineLink();
  if (engine.IsDrawThreadActive() || engine.IsLevelResident(*this)) return true;
  return geometryLockCount.load(std::memory_order_acquire) > 0;
}

// True only for the lock that takes the count from 0 to 1. False has two meanings: the geometry
// was locked already and the count went up, or this level takes no locks at the moment and nothing
// was counted.
bool Shape::LockGeometry() {
  if (!loadSource || GetModelEngineLink().IsDrawThreadActive()) return false;
  return geometryLockCount.fetch_add(1, std::memory_order_acq_rel) == 0;
}

// The value before the subtraction is tested, so true means that the last lock has just gone. Call
// it only to match a LockGeometry that counted, since nothing here stops the count at zero.
bool Shape::UnlockGeometry() {
  if (!loadSource || GetModelEngineLink().IsDrawThreadActive()) return false;
  return geometryLockCount.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

int32_t Shape::FaceDataSize() const {
  const FaceData* const faces = Faces();
  return faces != nullptr ? faces->ByteLength() : 0;
}

// An estimate at a flat 32 bytes per vertex, whatever the table really stores: 100 vertices and
// 600 bytes of faces give 3800.
uint64_t Shape::GeometryCacheSize() const {
  return static_cast<uint64_t>(VertexCount()) * 32u + static_cast<uint64_t>(FaceDataSize());
}

// Takes ownership of the parts. The static body shape is dropped before the old parts are
// replaced, and the count follows the pointer: null parts with a count of 5 store 0.
void Shape::SetPhysicsGeometries(std::unique_ptr<PhysicsGeometryPart[]> parts, int32_t count) {
  staticBodyShape_.Reset();
  physicsGeometries_ = std::move(parts);
  physicsGeometryCount_ = physicsGeometries_ ? count : 0;
}

void Shape::ClearPhysicsGeometries() {
  staticBodyShape_.Reset();
  physicsGeometries_.reset();
  physicsGeometryCount_ = 0;
}

void Shape::Clear() {
  ClearPhysicsGeometries();
  ReleaseData();
  ReleaseVertexBuffer(true);
  facePlanes.Clear();
  textures.Clear();
  namedSelections.Clear();
  properties.Clear();
  phases.Clear();
  if (FaceData* const faces = Faces()) faces->Clear();
  Sections().Clear();
  faceOffsets_.Clear();
  texelDensities.Reset();
  texturesReady = false;
}

void Shape::Compact() {
  VertexTable::Compact();
  if (FaceData* const faces = Faces()) CompactCapacity(faces->bytes);
  CompactCapacity(namedSelections);
  CompactCapacity(properties);
  CompactCapacity(phases);
  CompactCapacity(textures);
}

// The mask names the bits that stay, not those to remove: flags of 7 with a mask of 5 leave 5. The
// sections are masked along with the level so that both agree.
void Shape::ClearSpecialFlags(uint32_t mask) {
  special &= mask;
  for (ShapeSection& section : Sections()) section.special &= mask;
}

void Shape::AddSpecialFlags(uint32_t bits) {
  special |= bits;
  for (ShapeSection& section : Sections()) section.special |= bits;
}

// Keeps the phases in order of time, a new one going behind those of equal time: adding 0.5 to 0,
// 0.5 and 1 inserts at index 2.
void Shape::AddPhase(const AnimationPhase& phase) {
  int32_t at = 0;
  while (at < phases.Size() && !(phases[at].time > phase.time)) ++at;
  phases.Insert(at, phase);
}

void Shape::AddSection(const ShapeSection& section) {
  if (!namedSelections.Empty()) {
    LstF("AddSection no longer supports selections");
    return;
  }
  polygons.AddSection(section);
}

// The cache is judged by its size alone, so code that moves faces without changing their number
// has to clear it, as SortSections does. If the data ends before the stated number of faces, the
// list stays shorter and is built again on each call.
const AutoArray<int32_t>& Shape::FaceOffsets() const {
  const FaceData* const faces = Faces();
  const int32_t faceCount = faces ? faces->faceCount : 0;
  if (faceOffsets_.Size() == faceCount) return faceOffsets_;
  faceOffsets_.Resize(0);
  faceOffsets_.Realloc(faceCount);
  int32_t offset = 0;
  for (int32_t face = 0; face < faceCount && faces->HasFaceAt(offset); ++face) {
    faceOffsets_.Add(offset);
    offset = faces->NextFace(offset);
  }
  return faceOffsets_;
}

void Shape::SortSections(SectionOrder order) {
  polygons.SortSections(order);
  // The faces moved: every cached offset is stale although the count is not.
  faceOffsets_.Clear();
}

int32_t Shape::VertexSkeletonBone(int32_t vertex) const {
  const VertexTableData* const data = Data();
  if (data == nullptr || vertex < 0 || vertex >= data->boneRecords.Size()) return -1;
  const VertexBoneRecord& record = data->boneRecords[vertex];
  // An index of 255 means no bone, however long the mapping is. Otherwise the index is looked up
  // there: 3 gives whatever subSkeletonToSkeleton holds at 3.
  if (record.count == 0 || record.boneMapIndex == 255 || record.boneMapIndex >= subSkeletonToSkeleton.Size()) {
    return -1;
  }
  return subSkeletonToSkeleton[record.boneMapIndex];
}

// Ignores case and returns the first match. A null or empty name gives -1, so FindNamedSelAlt can
// be given an alternative that is not set.
int32_t Shape::FindNamedSel(const char* name) const {
  if (name == nullptr || name[0] == 0) return -1;
  for (int32_t i = 0; i < namedSelections.Size(); ++i) {
    if (StrICmp(namedSelections[i].GetName().CStr(), name) == 0) return i;
  }
  return -1;
}

int32_t Shape::FindNamedSelAlt(const char* name, const char* alternative) const {
  const int32_t found = FindNamedSel(name);
  return found >= 0 ? found : FindNamedSel(alternative);
}

void Shape::AddNamedSel(const NamedSelection& selection) { namedSelections.Add(selection); }

int32_t Shape::FindProperty(const char* name) const {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < properties.Size(); ++i) {
    if (StrICmp(properties[i].name.CStr(), name) == 0) return i;
  }
  return -1;
}

// A missing property and one with an empty value look alike to the caller; FindProperty tells them
// apart.
const RString& Shape::GetPropertyValue(const char* name) const {
  static const RString kEmpty;
  const int32_t index = FindProperty(name);
  return index >= 0 ? properties[index].value.GetRString() : kEmpty;
}

// The value is lowered as well as the name, so its original case is lost. An existing entry is
// replaced in place and keeps its index.
void Shape::SetProperty(const char* name, const char* value) {
  ShapeProperty property{LowerInterned(name), LowerInterned(value)};
  const int32_t index = FindProperty(name);
  if (index >= 0) {
    properties[index] = std::move(property);
  } else {
    properties.Add(std::move(property));
  }
}

void Shape::ComputeSelectionSections() {
  for (NamedSelection& selection : namedSelections) {
    if (selection.NeedsSections() && selection.Faces().Size() > 0) selection.ComputeSections(*this);
  }
}

// Keeps one entry per texture with the greatest density seen: 2, 5 and 3 leave 5. A flag once set
// stays set until Reset.
void TexelDensities::Record(Texture* texture, float density, bool flag) {
  for (TexelDensity& entry : entries) {
    if (entry.texture.Get() != texture) continue;
    if (density > entry.density) entry.density = density;
    if (flag) entry.flag = 1;
    return;
  }
  entries.Add(TexelDensity{texture, density, static_cast<uint8_t>(flag ? 1 : 0)});
}

void TexelDensities::Reset() {
  entries.Clear();
  computed = false;
  sectionTextureEntries = 0;
}
