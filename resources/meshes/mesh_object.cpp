/*
 * Implements the mesh resource: its skeleton, its levels of parts with their geometry, its
 * loading, and the making of instances. A load request fills a separate mesh from the file and
 * then exchanges contents with the target, so the target keeps its old data until the new data is
 * complete. Skeleton links are checked to form a tree before the inverse bind matrices are
 * computed, and geometry indices are checked as they are read. Levels and paths share one
 * process-wide byte counter, which must get back what was added for them. Array getters mark a
 * level busy until EndArrayAccess is called.
 */
#include "resources/meshes/mesh_object.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/name_hash_crc.h"
#include "resources/meshes/mesh_instance.h"
#include "resources/resource_manager.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/physics/object_geometry.h"
#include "src/system/engine_log.h"
#include "src/system/streams.h"

namespace zrn {
namespace mesh_object {

// Shared by all meshes and atomic, so that meshes on different threads can add and subtract
// without a lock.
std::atomic<int64_t> gGeometryBytes{0};

constexpr float kHugeExtent = std::numeric_limits<float>::max();

// Minimum above maximum on each axis: the first point merged in by min and max replaces both
// corners, so no special first case is needed.
Aabb EmptyMeshBox() {
  return Aabb{Vector3(kHugeExtent, kHugeExtent, kHugeExtent), Vector3(-kHugeExtent, -kHugeExtent, -kHugeExtent)};
}

RowMatrix34 IdentityRows() {
  RowMatrix34 rows;
  rows.m[0][0] = rows.m[1][1] = rows.m[2][2] = 1;
  return rows;
}

// A pose has rotation and position but no scale, which is what allows InvertRigidTransform in
// ComputeBindMatrices.
Matrix4 PoseTransform(const MeshBonePose& pose) {
  Matrix4 transform;
  transform.SetFromQuaternionAndPosition(pose.rotation, pose.position);
  return transform;
}

template <typename Element>
bool ReadElements(CInputStream& stream, std::vector<Element>& out, size_t count) {
  out.resize(count);
  const size_t bytes = count * sizeof(Element);
  // A count of zero succeeds without touching the stream. A short read fails and leaves the vector
  // at its full new size.
  return bytes == 0 || stream.Read(out.data(), bytes) == bytes;
}

// Items arrive in steps, so that a count the block does not hold never
// becomes one allocation.
bool ReadGrowing(CInputStream& stream, std::vector<uint8_t>& out, uint64_t bytes) {
  constexpr uint64_t kStep = 65536;
  out.clear();
  while (out.size() < bytes) {
    const size_t at = out.size();
    // For 150000 bytes the steps are 65536, 65536 and 18928; a stream that ends early fails after
    // at most one step too many.
    const auto step = static_cast<size_t>(std::min<uint64_t>(kStep, bytes - at));
    out.resize(at + step);
    if (stream.Read(out.data() + at, step) != step) return false;
  }
  return true;
}

}  // namespace mesh_object

int64_t MeshGeometryBytes() { return mesh_object::gGeometryBytes.load(); }
void AddMeshGeometryBytes(int64_t bytes) { mesh_object::gGeometryBytes.fetch_add(bytes); }

// ---- Skeleton -------------------------------------------------------------------------

void Skeleton::CopyBindPoses(float* out) const {
  // Writes seven floats per bone, rotation x, y, z, w and then position, so the caller must
  // provide room for seven times the bone count.
  for (const MeshBonePose& pose : poses_) {
    *out++ = pose.rotation.x;
    *out++ = pose.rotation.y;
    *out++ = pose.rotation.z;
    *out++ = pose.rotation.w;
    *out++ = pose.position.x;
    *out++ = pose.position.y;
    *out++ = pose.position.z;
  }
}

// Model-space bind transform of one bone, which must be a valid index. For a chain 0, 1, 2 the
// result for bone 2 is pose 0 * pose 1 * pose 2. The parent table is rebuilt on each call, so
// calling it for many bones is costly.
Matrix4 Skeleton::BindTransform(uint32_t bone) const {
  // The parent of each bone, from the links.
  std::vector<int32_t> parent(bones_.size(), -1);
  // A bone's child is the first of its children, and next leads from one child to its sibling.
  for (size_t i = 0; i < bones_.size(); ++i)
    for (int32_t child = bones_[i].child; child >= 0; child = bones_[static_cast<size_t>(child)].next) {
      // A child that already has a parent ends the walk, so a ring of siblings cannot loop
      // forever.
      if (parent[static_cast<size_t>(child)] >= 0) break;
      parent[static_cast<size_t>(child)] = static_cast<int32_t>(i);
    }
  Matrix4 transform = mesh_object::PoseTransform(poses_[bone]);
  size_t steps = 0;
  // Multiplies each ancestor on the left, from the nearest up to the root. The step limit ends the
  // climb if the parents form a cycle.
  for (int32_t up = parent[bone]; up >= 0 && steps < bones_.size(); up = parent[static_cast<size_t>(up)], ++steps)
    transform = mesh_object::PoseTransform(poses_[static_cast<size_t>(up)]) * transform;
  return transform;
}

// Bones without a name never match, not even an empty search name. With duplicate names the lowest
// index wins.
int32_t Skeleton::FindIndex(std::string_view name) const {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (!bones_[i].name.empty() && bones_[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

// Hashes each bone name anew. If two names share a hash, the bone with the lower index is
// returned.
int32_t Skeleton::FindIndexByHash(uint32_t hash) const {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (!bones_[i].name.empty() && CalcNameHash(bones_[i].name.c_str()) == hash) return static_cast<int32_t>(i);
  return -1;
}

// Freeing first also resets the shared table, mask and root motion bone, which would otherwise
// refer to the former bones. The three arrays must stay the same length, as they share one index.
void Skeleton::AllocateBones(uint32_t count) {
  FreeSkeleton();
  bones_.resize(count);
  poses_.resize(count);
  inverseBind_.assign(count, mesh_object::IdentityRows());
}

void Skeleton::FreeSkeleton() {
  bones_.clear();
  poses_.clear();
  inverseBind_.clear();
  // −1 marks a shared index that no bone of this mesh fills.
  sharedTable_.fill(-1);
  sharedMask_.reset();
  rootMotionBone_ = -1;
}

void Skeleton::SwapSkeleton(Skeleton& other) {
  bones_.swap(other.bones_);
  poses_.swap(other.poses_);
  inverseBind_.swap(other.inverseBind_);
  std::swap(sharedTable_, other.sharedTable_);
  std::swap(sharedMask_, other.sharedMask_);
  std::swap(rootMotionBone_, other.rootMotionBone_);
}

// Walks the links from bone 0 and fails on reaching a bone twice, as when bone 1 names bone 0 as
// its child. Bones that cannot be reached from bone 0 are not looked at. Links must lie inside the
// bone array.
bool Skeleton::HierarchyIsTree() const {
  if (bones_.empty()) return true;
  std::vector<bool> seen(bones_.size(), false);
  // (bone, its parent's model transform index) pairs still to visit.
  std::vector<int32_t> pending{0};
  while (!pending.empty()) {
    const int32_t bone = pending.back();
    pending.pop_back();
    // This test also ends the loop: each bone is expanded once at most and adds no more than two
    // entries.
    if (seen[static_cast<size_t>(bone)]) return false;
    seen[static_cast<size_t>(bone)] = true;
    const MeshBone& entry = bones_[static_cast<size_t>(bone)];
    if (entry.next >= 0) pending.push_back(entry.next);
    if (entry.child >= 0) pending.push_back(entry.child);
  }
  return true;
}

// Computes each reached bone's model transform from its parent's and stores the inverse. Uses its
// own stack instead of recursion, so a deep chain does not use up the call stack.
bool Skeleton::ComputeBindMatrices() {
  // The loop below does not remember visited bones, so it would run forever on a cycle without
  // this check.
  if (!HierarchyIsTree()) return false;
  struct Visit {
    int32_t bone;
    Matrix4 parent;
    bool hasParent;
  };
  Matrix4 identity;
  identity.SetIdentity();
  std::vector<Visit> pending{{0, identity, false}};
  while (!pending.empty()) {
    const Visit visit = pending.back();
    pending.pop_back();
    const auto bone = static_cast<size_t>(visit.bone);
    const Matrix4 pose = mesh_object::PoseTransform(poses_[bone]);
    // The entry bone has no parent and its pose is already in model space.
    const Matrix4 model = visit.hasParent ? visit.parent * pose : pose;
    // The rigid inverse holds only for rotation plus translation. An unrotated bone at (0, 2, 0)
    // gets the second row 0, 1, 0, −2.
    const Matrix4 inverse = InvertRigidTransform(model);
    RowMatrix34& rows = inverseBind_[bone];
    for (int r = 0; r < 3; ++r) {
      rows.m[r][0] = inverse.orientation(r, 0);
      rows.m[r][1] = inverse.orientation(r, 1);
      rows.m[r][2] = inverse.orientation(r, 2);
      rows.m[r][3] = inverse.position[r];
    }
    // A sibling shares this bone's parent, while a child takes this bone's model transform as its
    // parent.
    if (bones_[bone].next >= 0) pending.push_back({bones_[bone].next, visit.parent, visit.hasParent});
    if (bones_[bone].child >= 0) pending.push_back({bones_[bone].child, model, true});
  }
  return true;
}

// ---- parts, boxes, paths, levels ----------------------------------------------------------

MeshPart::MeshPart() : box(mesh_object::EmptyMeshBox()) {}

// Zero texture coordinate sets count as one. With two sets and skinning the stride is 20 + 4 + 8 =
// 32 bytes.
uint32_t MeshPart::GetVertexStrideA() const {
  const uint32_t sets = std::max<uint32_t>(texCoordSets, 1);
  return 20 + 4 * (sets - 1) + (skinned == 1 ? 8 : 0);
}

// Same rule as stride A on a base larger by 8: two sets with skinning give 40 bytes.
uint32_t MeshPart::GetVertexStrideB() const {
  const uint32_t sets = std::max<uint32_t>(texCoordSets, 1);
  return 28 + 4 * (sets - 1) + (skinned == 1 ? 8 : 0);
}

// Works from counts and stream flags, not from the arrays, so the result is the same before
// loading and after release. 100 triangles and 60 vertices with positions, normals and one
// coordinate set give 1200 + 960 + 240 + 240 = 2640.
uint32_t MeshPart::GeometryBytes() const {
  // Two index tables of three 16-bit indices each make 12 bytes per triangle. The sum is 64 bits
  // wide so that it cannot wrap before it is clamped.
  uint64_t bytes = 12ull * triangleCount;
  if ((streamFlags & kPositions) != 0) bytes += 16ull * vertexCount;
  if ((streamFlags & kNormals) != 0) bytes += 4ull * vertexCount;
  if ((streamFlags & kTexCoords) != 0) bytes += 4ull * vertexCount * texCoordSets;
  if ((streamFlags & kVertexRecords) != 0) bytes += 12ull * vertexRecordCount;
  if ((streamFlags & kSkinData) != 0) bytes += 16ull * skinRecordCount;
  for (const MeshWeightGroup& group : weightGroups) bytes += 20ull * group.itemCount;
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

// Reads the arrays in the fixed order of the stream, so the blocks below must not change places.
// Counts and flags must be set beforehand. On false, the arrays read so far stay filled and the
// caller must not use them.
bool MeshPart::ReadGeometry(CInputStream& stream, const char* meshName) {
  using mesh_object::ReadElements;
  const size_t indexCount = 3 * static_cast<size_t>(triangleCount);
  if (!ReadElements(stream, positionIndices, indexCount)) return false;
  state |= kPositionIndexUpload;
  if (!ReadElements(stream, renderIndices, indexCount)) return false;
  state |= kRenderIndexUpload;
  if ((streamFlags & kPositions) != 0) {
    // With skin data each stored position carries its skin record index as a fourth value. Without
    // it the stream holds three floats per vertex, which are widened here with record 0.
    if ((streamFlags & kSkinData) != 0) {
      if (!ReadElements(stream, positions, vertexCount)) return false;
    } else {
      std::vector<float> packed;
      if (!ReadElements(stream, packed, 3 * static_cast<size_t>(vertexCount))) return false;
      positions.resize(vertexCount);
      for (size_t i = 0; i < vertexCount; ++i)
        positions[i] = MeshPosition{packed[3 * i], packed[3 * i + 1], packed[3 * i + 2], 0};
    }
    state |= kVertexUpload;
  }
  if ((streamFlags & kNormals) != 0) {
    if (!ReadElements(stream, normals, vertexCount)) return false;
    state |= kVertexUpload;
  }
  if ((streamFlags & kTexCoords) != 0) {
    // A part that claims coordinates but has zero sets is only logged: nothing is read and loading
    // goes on.
    if (texCoordSets == 0)
      EngineLog(kLogWarning, kResourceLogChannel, "MeshObject %s has incorrect number of texcoords", meshName);
    else if (!ReadElements(stream, texCoords, 2 * static_cast<size_t>(vertexCount) * texCoordSets))
      return false;
  }
  if ((streamFlags & kVertexRecords) != 0) {
    if (!ReadElements(stream, vertexRecords, 12 * static_cast<size_t>(vertexRecordCount))) return false;
    state |= kRecordUpload;
  }
  // Skin records come only with the skin stream, which skinning reads.
  if ((streamFlags & kSkinData) == 0 && skinRecordCount != 0) return false;
  if ((streamFlags & kSkinData) != 0 &&
      !ReadElements(stream, skinRecords, 16 * static_cast<size_t>(skinRecordCount)))
    return false;
  for (MeshWeightGroup& group : weightGroups)
    if (!mesh_object::ReadGrowing(stream, group.items, 20ull * group.itemCount)) return false;

  // Every index must land inside its table.
  const bool hasRecords = (streamFlags & kVertexRecords) != 0;
  // Render indices point at vertex records where the part has them, and straight at vertices
  // otherwise; position indices always mean vertices.
  const uint32_t renderTable = hasRecords ? vertexRecordCount : vertexCount;
  for (size_t i = 0; i < indexCount; ++i)
    if (positionIndices[i] >= vertexCount || renderIndices[i] >= renderTable) return false;
  for (size_t i = 0; i < vertexRecords.size(); i += 12) {
    uint32_t position = 0;
    // Each 12-byte record begins with the index of its position. The copy avoids a misaligned read
    // from the byte array.
    std::memcpy(&position, &vertexRecords[i], sizeof position);
    if (position >= vertexCount) return false;
  }
  // Only the first four bytes of a skin record are bone entries, so a larger bonesPerVertex is cut
  // to 4.
  const uint32_t bonesUsed = std::min<uint32_t>(bonesPerVertex, 4);
  for (size_t i = 0; i < skinRecords.size(); i += 16)
    for (uint32_t k = 0; k < bonesUsed; ++k)
      if (skinRecords[i + k] >= boneListLength) return false;
  if ((streamFlags & kSkinData) != 0 && skinRecordCount > 0)
    for (const MeshPosition& position : positions)
      if (position.skinRecord >= skinRecordCount) return false;
  return true;
}

// Empties the arrays but leaves counts, flags and the weight groups themselves, so the part still
// describes what it would load.
void MeshPart::ReleaseGeometry() {
  positionIndices = {};
  renderIndices = {};
  normals = {};
  texCoords = {};
  vertexRecords = {};
  positions = {};
  skinRecords = {};
  for (MeshWeightGroup& group : weightGroups) group.items = {};
}

MeshBoneBox::MeshBoneBox() : box(mesh_object::EmptyMeshBox()) {}

MeshPath::MeshPath() : box(mesh_object::EmptyMeshBox()) {}

// Unload subtracts this value as computed at that moment, so the arrays must not change size after
// the path was counted.
uint32_t MeshPath::CountedBytes() const {
  return static_cast<uint32_t>(104 + 2 * values.size() + 16 * points.size() + 8 * links.size() + 8 * entries.size());
}

void MeshLOD::ReleaseGeometry() {
  for (MeshPart& part : parts) part.ReleaseGeometry();
  // Subtracted only while loaded, so a second call takes nothing more off the counter.
  if (loaded) AddMeshGeometryBytes(-static_cast<int64_t>(geometryBytes));
  loaded = false;
}

// Call ReleaseGeometry first, since the parts are gone afterwards. The sizes are read before the
// vectors are cleared; on a repeated call they are zero and the counter stays put.
void MeshLOD::DestroyParts() {
  AddMeshGeometryBytes(-32 * static_cast<int64_t>(boneBoxes.size()) - 152 * static_cast<int64_t>(parts.size()));
  boneBoxes.clear();
  parts.clear();
}

// ---- MeshObject -----------------------------------------------------------------------------

const TypeInfo MeshObject::kTypeInfo{"MeshObject"};

MeshObject::MeshObject() : ownBox_(mesh_object::EmptyMeshBox()) {}

MeshObject::~MeshObject() { Unload(); }

// Returns the object to an empty state through the base class first, then its own skeleton, levels
// and parameters.
void MeshObject::Reset() {
  VObject::Reset();
  FreeSkeleton();
  flags_ = 0;
  // Levels still here leave the geometry counter as they go.
  for (const std::unique_ptr<MeshLOD>& level : levels_) {
    level->ReleaseGeometry();
    level->DestroyParts();
  }
  levels_.clear();
  levelCount_ = 0;
  firstLoaded_ = 0;
  lastLoaded_ = 0;
  std::fill(std::begin(collisionParameters_), std::end(collisionParameters_), 0.0f);
  std::fill(std::begin(switchFactors_), std::end(switchFactors_), 0.0f);
  sharedSlotMap_.clear();
  weightNames_.clear();
}

std::unique_ptr<LoadResource> MeshObject::CreateLoadRequest() {
  return std::make_unique<LoadMeshObjectResource>(*this);
}

// Also runs from the destructor, so it must cope with a mesh that is already empty: all loops then
// do nothing and the counter is unchanged.
void MeshObject::Unload() {
  weightNames_.clear();
  ReleaseComponentData();
  for (const std::unique_ptr<MeshLOD>& level : levels_) {
    level->ReleaseGeometry();
    level->DestroyParts();
  }
  levels_.clear();
  levelCount_ = 0;
  firstLoaded_ = 0;
  lastLoaded_ = 0;
  // The paths' bytes must be subtracted while the paths still exist, hence before the clear.
  for (const std::unique_ptr<MeshPath>& path : paths_) AddMeshGeometryBytes(-static_cast<int64_t>(path->CountedBytes()));
  paths_.clear();
  collision_.Free();
  FreeSkeleton();
  sharedSlotMap_.clear();
  aliases_.clear();
  frames_.clear();
  aiVolumes_.clear();
}

// Adds up the levels only; skeleton, paths and collision data are not part of the figure.
uint64_t MeshObject::GetMemorySize() const {
  uint64_t bytes = 0;
  for (const std::unique_ptr<MeshLOD>& level : levels_) bytes += level->GetMemorySize();
  return bytes;
}

// Makes the instance class that fits the mesh, then gives it its owner, materials and visibility.
// Options may hold remap text, which is applied to a copy so that the mesh's default assignments
// stay as they are for other entities.
std::unique_ptr<VObjectComponent> MeshObject::CreateComponent(Entity& entity, const char* options) {
  std::unique_ptr<MeshObjectInstance> component = MakeMeshInstance(*this);
  component->SetOwner(&entity);
  component->SelectComponentData(0);
  uint32_t processed = 0;
  MaterialAssignList remapped;
  if (const MaterialAssignList* const defaults = GetDefaultAssignments();
      defaults != nullptr && options != nullptr && options[0] != '\0') {
    remapped.Assign(*defaults);
    processed = ApplyMaterialRemap(options, remapped, Name().Name());
  }
  if (processed > 0) component->SetComponentData(remapped);
  // Comes after the component data is chosen, because switching on puts that data's materials in
  // use.
  if ((entity.Flags() & EntityFlags::kVisible) != 0) component->SetVisible(true);
  if (processed == 0) component->UpdateRenderFlags();
  return component;
}

// A component that is not an animated instance returns 0 and leaves moves untouched. A null moves
// skips the root motion altogether.
int32_t MeshObject::UpdateAnim(VObjectComponent& component, float amount, float (*moves)[3]) {
  if (!component.IsKindOf(&MeshObjectAnimatedInstance::kTypeInfo)) return 0;
  auto& instance = static_cast<MeshObjectAnimatedInstance&>(component);
  RootMotion root;
  const int32_t frame = BumpAnim(instance.Owner(), instance, amount, moves != nullptr ? &root : nullptr);
  if (moves != nullptr)
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j) moves[i][j] = root.moves[i][j];
  return frame;
}

// Uses the bind pose, not an instance's animated pose. On false, out is left as it was: the slot
// is outside the map, is mapped to no bone, or names a bone the skeleton lacks.
bool MeshObject::GetBoneMatrix(const Matrix4& entityTransform, uint32_t slot, Matrix4& out) const {
  if (slot >= sharedSlotMap_.size() || sharedSlotMap_[slot] == kNoMeshBone) return false;
  const uint32_t bone = sharedSlotMap_[slot];
  if (bone >= BoneCount()) return false;
  out = entityTransform * BindTransform(bone);
  return true;
}

MeshPart* MeshObject::Part(uint32_t level, uint32_t part) const {
  MeshLOD* const lod = Level(level);
  return lod != nullptr && part < lod->parts.size() ? &lod->parts[part] : nullptr;
}

// Each non-null result raises the level's busy count and needs one EndArrayAccess for the same
// level. A null result raises nothing and must not be paired with one.
const uint16_t* MeshObject::GetPositionIndices(uint32_t level, uint32_t part, uint32_t first, bool readOnly) {
  MeshPart* const found = Part(level, part);
  if (found == nullptr || first >= found->positionIndices.size()) return nullptr;
  levels_[level]->busy.fetch_add(1);
  // A caller that may write gets the upload bit set now, as nothing reports later whether it did
  // write.
  if (!readOnly) found->state |= MeshPart::kPositionIndexUpload;
  return &found->positionIndices[first];
}

MeshPosition* MeshObject::GetPositions(uint32_t level, uint32_t part, uint32_t first, bool readOnly) {
  MeshPart* const found = Part(level, part);
  if (found == nullptr || first >= found->positions.size()) return nullptr;
  levels_[level]->busy.fetch_add(1);
  if (!readOnly) {
    found->state |= MeshPart::kVertexUpload | MeshPart::kPositionsForWriting;
    // Parts with vertex records also need those uploaded again when positions change.
    if (found->vertexRecordCount != 0) found->state |= MeshPart::kRecordUpload;
    flags_ |= kPositionsHandedOut;
  }
  return &found->positions[first];
}

const uint8_t* MeshObject::GetSkinRecords(uint32_t level, uint32_t part, uint32_t first, bool readOnly) {
  MeshPart* const found = Part(level, part);
  // The index counts 16-byte records. Multiplying in 64 bits matters: first = 0x10000000 would
  // wrap to 0 in 32 bits and pass the test.
  if (found == nullptr || 16ull * first >= found->skinRecords.size()) return nullptr;
  levels_[level]->busy.fetch_add(1);
  if (!readOnly) found->state |= MeshPart::kVertexUpload | MeshPart::kRecordUpload;
  return &found->skinRecords[16ull * first];
}

void MeshObject::EndArrayAccess(uint32_t level) {
  if (MeshLOD* const lod = Level(level)) lod->busy.fetch_sub(1);
}

// Swaps instead of copying, so no geometry is duplicated and the former contents live on in the
// other mesh until that one is released.
void MeshObject::ExchangeContents(MeshObject& other) {
  SwapSkeleton(other);
  SwapVisualFields(other);
  std::swap(flags_, other.flags_);
  levels_.swap(other.levels_);
  sharedSlotMap_.swap(other.sharedSlotMap_);
  aliases_.swap(other.aliases_);
  paths_.swap(other.paths_);
  std::swap(ownBox_, other.ownBox_);
  weightNames_.swap(other.weightNames_);
  frames_.swap(other.frames_);
  std::swap(collision_, other.collision_);
  aiVolumes_.swap(other.aiVolumes_);
  std::swap(headerSetting_, other.headerSetting_);
  std::swap(collisionParameters_, other.collisionParameters_);
  std::swap(switchFactors_, other.switchFactors_);
}

// ---- the load request and the loader ------------------------------------------------------

LoadMeshObjectResource::LoadMeshObjectResource(MeshObject& target)
    : LoadVObjectResource(target),
      target_(CountedRef<MeshObject>::Share(&target)),
      loaded_(CountedRef<MeshObject>::Adopt(new MeshObject())) {
  loaded_->SetResourceName(target.Name());
}

LoadMeshObjectResource::~LoadMeshObjectResource() = default;

// Reads into the separate mesh only, so a file that does not open or parse leaves the target as it
// was.
bool LoadMeshObjectResource::DoLoad() {
  const char* const name = target_->Name().Name();
  CFileInputStream file(name != nullptr ? name : "");
  return file.IsOpen() && loaded_->LoadFromStream(file);
}

// The target's former contents move into the request's mesh and are released along with it.
void LoadMeshObjectResource::Finish() { target_->ExchangeContents(*loaded_); }

uint32_t LoadMeshObjectResource::DataSize() const {
  return static_cast<uint32_t>(std::min<uint64_t>(loaded_->GetMemorySize(), UINT32_MAX));
}

ResourceObject* XOBResourceLoader::CreateResource() { return new MeshObject(); }

CountedRef<ResourceLoader> MakeMeshResourceLoader() {
  return CountedRef<ResourceLoader>::Adopt(new XOBResourceLoader());
}

// Null for a visual model that is not a mesh.
ObjectGeometry* MeshCollisionGeometry(VisualModel& model) {
  const auto* const mesh = dynamic_cast<const MeshObject*>(&model);
  return mesh != nullptr ? mesh->GetCollisionGeometry() : nullptr;
}

// ---- material remap text --------------------------------------------------------------------

uint32_t ApplyMaterialRemap(const char* text, MaterialAssignList& assignments, const char* meshName) {
  // Longer names are cut to this many characters before the lookup.
  constexpr size_t kLongestName = 255;
  uint32_t processed = 0;
  const char* at = text;
  while (at != nullptr && (at = std::strchr(at, '$')) != nullptr) {
    ++at;
    // Only these five letters are compared. Another command is skipped up to its ';', and without
    // one the null pointer ends the loop.
    if (std::strncmp(at, "remap", 5) != 0) {
      at = std::strchr(at, ';');
      if (at != nullptr) ++at;
      continue;
    }
    at += 5;
    // Anything between the command and the quotes is ignored: "$remap 'a' 'b';" gives from = a and
    // to = b.
    const char* const open1 = std::strchr(at, '\'');
    const char* const close1 = open1 != nullptr ? std::strchr(open1 + 1, '\'') : nullptr;
    const char* const open2 = close1 != nullptr ? std::strchr(close1 + 1, '\'') : nullptr;
    const char* const close2 = open2 != nullptr ? std::strchr(open2 + 1, '\'') : nullptr;
    // An entry with fewer than four quotes ends the parsing; the entries before it stay applied
    // and counted.
    if (close2 == nullptr) break;
    const std::string from(open1 + 1, std::min<size_t>(static_cast<size_t>(close1 - open1 - 1), kLongestName));
    const std::string to(open2 + 1, std::min<size_t>(static_cast<size_t>(close2 - open2 - 1), kLongestName));
    if (!assignments.Replace(ResourceName::FromName(from.c_str()), ResourceName::FromName(to.c_str())))
      EngineLog(kLogError, kResourceLogChannel, "Can't remap '%s' material from '%s' to '%s'. Source material do not exist",
                meshName != nullptr ? meshName : "", from.c_str(), to.c_str());
    // Counts entries that were parsed, including those whose source material was not found.
    // CreateComponent therefore installs the copied assignments even when no replacement took
    // effect.
    ++processed;
    at = std::strchr(close2 + 1, ';');
    if (at != nullptr) ++at;
  }
  return processed;
}

}  // namespace zrn
