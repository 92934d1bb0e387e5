#pragma once
// Meshes: the shared resource behind every "xob" file. A mesh is a visual
// object and a skeleton: its box, levels of detail with their parts
// (geometry, a material slot, a bone list), bone boxes, the skeleton with
// bind poses and inverse bind matrices, the map from the animation
// system's bone slots to its own bones, named paths, frames, weight names,
// the physics module's collision geometry and the AI transparency volumes.
//
// The file format is in xob_format.h; mesh files are outside input, so
// every index the file gives is checked against its table, and a file that
// fails any check leaves the mesh unloaded.

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/quaternion.h"
#include "core/ref_count.h"
#include "resources/load_resource.h"
#include "resources/vobject.h"
#include "src/physics/model_geometry.h"
#include "src/system/engine_math.h"

namespace zrn {

class CInputStream;
class Decal;
class DecalGroup;
struct DecalProjector;
class Entity;
class IFFInput;
class MaterialHandle;
class MeshObjectAnimatedInstance;
class MeshObjectInstance;
class ObjectGeometry;
struct MTrace;
struct RootMotion;

inline constexpr uint32_t kMaxMeshLevels = 6;
inline constexpr uint32_t kMaxMeshBones = 256;
inline constexpr uint32_t kSharedBoneCount = 256;
inline constexpr uint8_t kNoMeshBone = 255;

// The bytes of level arrays, parts, bone boxes and paths all meshes hold.
int64_t MeshGeometryBytes();
// Counts bytes meshes take (positive) or free (negative) into that sum.
void AddMeshGeometryBytes(int64_t bytes);

struct MeshBone {
  int32_t next = -1;
  int32_t child = -1;
  std::string name;
  // In the animation system's shared numbering; -1 for an unknown name.
  int32_t sharedIndex = -1;
};

struct MeshBonePose {
  Quaternion rotation{0, 0, 0, 1};
  Vector3 position;
};

class Skeleton {
 public:
  uint32_t BoneCount() const { return static_cast<uint32_t>(bones_.size()); }
  const MeshBone& Bone(uint32_t bone) const { return bones_[bone]; }
  int32_t GetBoneSharedIndex(uint32_t bone) const { return bones_[bone].sharedIndex; }
  int32_t GetBoneChild(uint32_t bone) const { return bones_[bone].child; }
  int32_t GetBoneNext(uint32_t bone) const { return bones_[bone].next; }
  const MeshBonePose& GetBindPose(uint32_t bone) const { return poses_[bone]; }
  // Seven floats a bone: the rotation x, y, z, w, then the position.
  void CopyBindPoses(float* out) const;
  // The transposed inverse of the bone's model-space bind transform: row r
  // holds component r of the x, y and z axes and of the translation.
  const RowMatrix34& InverseBindMatrix(uint32_t bone) const { return inverseBind_[bone]; }
  // The bone's model-space bind transform (parents' poses times its own).
  Matrix4 BindTransform(uint32_t bone) const;

  // The first bone of that name (same text), or -1.
  int32_t FindIndex(std::string_view name) const;
  // The first bone whose name's CalcNameHash is the hash, or -1.
  int32_t FindIndexByHash(uint32_t hash) const;
  // The mesh bone of a shared index, -1 for none.
  int32_t BoneOfSharedIndex(uint32_t shared) const {
    return shared < kSharedBoneCount ? sharedTable_[shared] : -1;
  }
  bool HasSharedIndex(uint32_t shared) const { return shared < kSharedBoneCount && sharedMask_[shared]; }
  int32_t RootMotionBone() const { return rootMotionBone_; }

  // Advances and samples the instance's bump slots once (the instance is
  // one of this skeleton's mesh); the frame of the first slot that sampled
  // a bone, or -1. With root, the root motion of the step.
  int32_t BumpAnim(Entity* entity, MeshObjectAnimatedInstance& instance, float dt, RootMotion* root) const;

 protected:
  Skeleton() { sharedTable_.fill(-1); }
  // Bones without links or names, identity poses and inverse bind matrices.
  void AllocateBones(uint32_t count);
  void FreeSkeleton();
  void SwapSkeleton(Skeleton& other);
  // The inverse bind matrices, walking from bone 0; false when a link
  // revisits a bone.
  bool ComputeBindMatrices();
  // Whether the links from bone 0 reach no bone twice.
  bool HierarchyIsTree() const;

  std::vector<MeshBone> bones_;
  std::vector<MeshBonePose> poses_;
  std::vector<RowMatrix34> inverseBind_;
  std::array<int32_t, kSharedBoneCount> sharedTable_{};
  std::bitset<kSharedBoneCount> sharedMask_;
  int32_t rootMotionBone_ = -1;
};

struct MeshPosition {
  float x = 0;
  float y = 0;
  float z = 0;
  // A skinned part's skin record of the vertex.
  uint32_t skinRecord = 0;
};

struct MeshWeightGroup {
  int32_t id = -1;
  uint32_t itemCount = 0;
  std::vector<uint8_t> items;  // 20 bytes an item
};

struct MeshAxisFrame {
  Matrix4 transform;
  float value = 0;
};

struct MeshPart {
  // State flags.
  static constexpr uint16_t kPositionsForWriting = 0x01;
  static constexpr uint16_t kVertexUpload = 0x08;
  static constexpr uint16_t kRecordUpload = 0x10;
  static constexpr uint16_t kPositionIndexUpload = 0x20;
  static constexpr uint16_t kRenderIndexUpload = 0x40;
  static constexpr uint16_t kDrawPositionIndices = 0x80;
  static constexpr uint16_t kHasAxis = 0x100;
  static constexpr uint16_t kCpuGeometryReleased = 0x200;
  static constexpr uint16_t kNoCpuGeometry = 0x400;
  static constexpr uint16_t kNotDrawn = 0x800;
  // Stream flags.
  static constexpr uint8_t kPositions = 0x01;
  static constexpr uint8_t kNormals = 0x02;
  static constexpr uint8_t kTexCoords = 0x04;
  static constexpr uint8_t kVertexRecords = 0x08;
  static constexpr uint8_t kSkinData = 0x10;

  uint8_t skinned = 255;
  uint8_t streamFlags = 0;
  uint16_t state = 0;
  // Into the mesh's materials; -1 for a part without one (never drawn).
  int16_t materialSlot = -1;
  uint16_t partValue = 0xFFFF;
  uint32_t triangleCount = 0;
  uint16_t vertexCount = 0;
  uint16_t vertexRecordCount = 0;
  uint16_t skinRecordCount = 0;
  uint32_t firstIndex = 0;
  uint32_t offsetA = 0;
  uint32_t offsetB = 0;
  uint16_t boneListLength = 0;
  uint8_t texCoordSets = 0;
  uint8_t bonesPerVertex = 0;
  std::vector<uint8_t> boneList;
  Aabb box;
  std::vector<uint16_t> positionIndices;
  std::vector<uint16_t> renderIndices;
  std::vector<uint32_t> normals;
  std::vector<MeshPosition> positions;
  std::vector<uint16_t> texCoords;
  std::vector<uint8_t> vertexRecords;  // 12 bytes a record
  std::vector<uint8_t> skinRecords;    // 16 bytes a record
  std::unique_ptr<MeshAxisFrame> axis;
  std::vector<MeshWeightGroup> weightGroups;

  MeshPart();
  // Device vertex sizes of the two layouts.
  uint32_t GetVertexStrideA() const;
  uint32_t GetVertexStrideB() const;
  // The CPU bytes the part's arrays take once read.
  uint32_t GeometryBytes() const;
  // The part's arrays from the inflated block; false on a short block or
  // an index outside its table. boneCount bounds the bone list.
  bool ReadGeometry(CInputStream& stream, const char* meshName);
  void ReleaseGeometry();
};

struct MeshBoneBox {
  Aabb box;
  // -1: the box takes no part in bounds and traces.
  int32_t material = -1;
  uint32_t bone = 0;
  MeshBoneBox();
};

struct MeshPathEntry {
  uint16_t first = 0;
  uint16_t second = 0;
  uint32_t value = 0;
};

struct MeshPath {
  std::string name;
  bool hasName = false;
  std::vector<uint16_t> values;
  std::vector<std::array<float, 4>> points;
  std::vector<std::array<uint16_t, 4>> links;
  std::vector<MeshPathEntry> entries;
  uint32_t value1 = 0;
  uint32_t value2 = 0;
  Aabb box;
  MeshPath();
  uint32_t CountedBytes() const;
};

struct MeshFrame {
  float values[6] = {};
  Matrix4 transform;
};

struct MeshBoneAlias {
  std::string name;
  int32_t slot = -1;
};

struct AiTransparencyVolume {
  Vector3 centre;
  Vector3 inverseHalfExtents;
};

// A skinned vertex: x, y, z, 0.
struct alignas(16) SkinnedPosition {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;
};

// True when any element pair compares less or greater; a NaN element never
// counts as a difference.
bool Matrix33Differs(const Matrix3& a, const Matrix3& b);

// A part's bone list has at most 255 entries, so its palette fits.
inline constexpr uint32_t kMaxSkinPalette = 256;

// A skinning palette entry: three rows of a 3x4 transform.
using SkinPaletteEntry = RowMatrix34;

// What a segment trace against a mesh's triangles found.
struct MeshSurfaceHit {
  float fraction = 1;
  uint32_t part = 0;
  uint32_t triangle = 0;
  uint32_t reserved = 0;
  // The part's material in the file, and the one the instance shows there.
  std::string fileMaterial;
  std::string material;
  // No material system gives surface values on the server: 0 and 0.
  uint32_t surface[2] = {};
  Vector3 normal;
  float plane = 0;
  Vector3 position;
};

// Where the debug drawing of the AI transparency volumes goes: the
// renderer's debug shapes, none on the server.
class MeshDebugShapes {
 public:
  virtual void Sphere(uint32_t colour, uint32_t flags, const Matrix4& transform) = 0;

 protected:
  ~MeshDebugShapes() = default;
};

// Parts past these take no decal; the lists of a part keep so many.
inline constexpr uint32_t kMaxRigidDecalTriangles = 16384;
inline constexpr uint32_t kMaxSkinnedDecalTriangles = 6144;
inline constexpr uint32_t kMaxSkinnedDecalRecords = 16383;
inline constexpr uint32_t kDynamicDecalLimit = 8;
inline constexpr uint32_t kStaticDecalLimit = 64;

// The trace flags of the caller's trace record that the mesh reads.
struct MeshTraceFlags {
  static constexpr uint32_t kBones = 2;
  static constexpr uint32_t kLine = 32;
};

// A buffer the renderer made on its device.
class MeshDeviceBuffer {
 public:
  virtual ~MeshDeviceBuffer() = default;
};

class MeshRenderView;
struct MeshRenderRequest;

class MeshLOD final : public ResourceRef {
 public:
  uint64_t GetMemorySize() const override { return geometryBytes; }
  // Lets the device buffers go.
  void ReleaseBuffers();
  // Frees the parts' geometry arrays and takes them off the counter.
  void ReleaseGeometry();
  // Frees the bone boxes and parts.
  void DestroyParts();

  std::vector<MeshPart> parts;
  std::vector<MeshBoneBox> boneBoxes;
  uint16_t boneListTotal = 0;
  uint32_t indexTotal = 0;
  uint32_t bytesA = 0;
  uint32_t bytesB = 0;
  uint8_t bonesPerVertex = 0;
  bool loaded = false;
  std::atomic<uint16_t> busy{0};
  uint32_t geometryBytes = 0;
  uint32_t levelValue = 0;
  uint32_t compressedSize = 0;
  float switchFactor = 0;
  // Made on the first draw, from the level's CPU arrays.
  std::unique_ptr<MeshDeviceBuffer> indexBuffer;
  std::unique_ptr<MeshDeviceBuffer> vertexBuffer;
  // Held while a frame's items of the level are made.
  std::atomic<bool> renderLock{false};
};

class MeshObject final : public VObject, public Skeleton, public VisualModel {
 public:
  static const TypeInfo kTypeInfo;
  // Mesh flags.
  static constexpr uint32_t kKeepCpuGeometry = 0x04;
  static constexpr uint32_t kIndicesEveryFrame = 0x08;
  static constexpr uint32_t kVerticesEveryFrame = 0x10;
  static constexpr uint32_t kPositionsHandedOut = 0x80;

  MeshObject();

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || VObject::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "MeshObject"; }

  void Reset() override;
  std::unique_ptr<LoadResource> CreateLoadRequest() override;
  void Unload() override;
  // An IFF form of type "XOB6"; false for anything else or a bad file,
  // the mesh then unloaded.
  bool LoadFromStream(CInputStream& stream) override;
  uint64_t GetMemorySize() const override;
  // The mesh's instance (animated for a mesh with bones or weight names)
  // for the entity, on the materials the remap entries of the options text
  // give.
  std::unique_ptr<VObjectComponent> CreateComponent(Entity& entity, const char* options) override;
  // An animated instance runs its bump slots (the frame they report, the
  // root motion into moves); any other component reports 0.
  int32_t UpdateAnim(VObjectComponent& component, float amount, float (*moves)[3]) override;
  VisualModel* AsVisualModel() override { return this; }

  // Held by the mesh; null when none.
  ObjectGeometry* GetCollisionGeometry() const { return collision_.Get(); }
  const Aabb& GetBoundBox() const { return ownBox_; }
  // The world transform of the bone at the map slot for an entity at
  // entityTransform, from the bind pose; false when the slot is at or past
  // the map's length or maps to no bone.
  bool GetBoneMatrix(const Matrix4& entityTransform, uint32_t slot, Matrix4& out) const;

  uint32_t Flags() const { return flags_; }
  // The game marks meshes it keeps or rewrites the geometry of.
  void AddFlags(uint32_t flags) { flags_ |= flags; }
  uint32_t HeaderSetting() const { return headerSetting_; }
  const float* CollisionParameters() const { return collisionParameters_; }
  float SwitchFactor(uint32_t level) const { return level < kMaxMeshLevels ? switchFactors_[level] : 0; }
  MeshLOD* Level(uint32_t index) const { return index < levels_.size() ? levels_[index].get() : nullptr; }
  MeshPart* Part(uint32_t level, uint32_t part) const;
  const std::vector<uint8_t>& SharedSlotMap() const { return sharedSlotMap_; }
  const std::vector<MeshBoneAlias>& Aliases() const { return aliases_; }
  const std::vector<std::unique_ptr<MeshPath>>& Paths() const { return paths_; }
  const std::vector<std::string>& WeightNames() const { return weightNames_; }
  const std::vector<MeshFrame>& Frames() const { return frames_; }
  const std::vector<AiTransparencyVolume>& AiTransparencyVolumes() const { return aiVolumes_; }

  // A part's arrays for a caller, which raise the level's busy count (the
  // caller lowers it when done); without readOnly the data is marked for
  // upload. Null when the part has no such array.
  const uint16_t* GetPositionIndices(uint32_t level, uint32_t part, uint32_t first, bool readOnly);
  MeshPosition* GetPositions(uint32_t level, uint32_t part, uint32_t first, bool readOnly);
  const uint8_t* GetSkinRecords(uint32_t level, uint32_t part, uint32_t first, bool readOnly);
  void EndArrayAccess(uint32_t level);

  // ---- skinning and queries ----
  // palette[k] = the instance matrix of bone list entry k × its inverse
  // bind matrix; nothing for a part without bones. matrices holds count
  // bone matrices; a bone past them counts as the identity.
  void BuildSkinPalette(uint32_t level, uint32_t part, const Matrix4* matrices, uint32_t count,
                        SkinPaletteEntry* palette) const;
  // The part's positions skinned by the palette into out (one a vertex).
  // Returns 1.
  int32_t GetSkinnedMesh(uint32_t level, uint32_t part, const SkinPaletteEntry* palette, SkinnedPosition* out);
  // The first-nearest triangle of the finest loaded level the segment
  // (world space) hits, for an entity showing the mesh through instance
  // (null: the mesh's own materials, parts unskinned).
  bool TraceMesh(const Entity& entity, const MeshObjectInstance* instance, const Vector3& start,
                 const Vector3& end, MeshSurfaceHit& out);
  // 0: nothing could be tested; 2: bone boxes tested, none hit; 1: a hit,
  // written into the trace.
  int32_t TraceBoneBoxes(const Entity& entity, const MeshObjectInstance& instance, MTrace& trace) const;
  // The AI transparency the segment crosses, weight per whole volume.
  float GetAiTransparency(const Entity& entity, const Vector3& start, const Vector3& end, float weight) const;
  void DrawAiTransparency(const Entity& entity, MeshDebugShapes& shapes) const;

  // ---- drawing ----
  // Draws the requests' items of this mesh (each a level, two while they
  // cross-fade) into the view's lists for the pass; false when a level to
  // draw has no parts.
  bool Render(std::span<const MeshRenderRequest> requests, MeshRenderView& view, uint32_t pass);
  // One level of one request, placed by the camera-relative transform.
  void DrawLevel(MeshRenderView& view, uint32_t pass, const MeshRenderRequest& request, const Matrix4& transform,
                 uint32_t level, float fade);
  // Frees the CPU arrays only drawing needed once the device buffers hold
  // them; a mesh that keeps or rewrites its geometry keeps them all.
  void ReleaseCpuGeometry(uint32_t level, uint32_t part);
  // The dynamic decals of a skinned part, skinned by the palette.
  void RenderDecals(MeshRenderView& view, uint32_t pass, const Matrix4& transform, uint32_t level, uint32_t part,
                    const DecalGroup& list, std::span<const SkinPaletteEntry> palette);

  // ---- decals ----
  // Lays the projector (in the mesh's space) on the finest loaded level
  // for an entity showing the mesh through instance and files each part's
  // decal in the instance's list of the part, in the landscape; the first
  // decal made (the others its children), or null.
  Decal* CreateDecal(DecalProjector& projector, Entity& entity, MeshObjectInstance& instance);

  // The loaded fields of both meshes change places; the component data of
  // each then points back to its new owner.
  void ExchangeContents(MeshObject& other);

 private:
  friend class XobReader;
  ~MeshObject() override;

  uint32_t flags_ = 0;
  std::vector<std::unique_ptr<MeshLOD>> levels_;
  std::vector<uint8_t> sharedSlotMap_;
  std::vector<MeshBoneAlias> aliases_;
  std::vector<std::unique_ptr<MeshPath>> paths_;
  Aabb ownBox_;
  std::vector<std::string> weightNames_;
  std::vector<MeshFrame> frames_;
  Ref<ObjectGeometry> collision_;
  std::vector<AiTransparencyVolume> aiVolumes_;
  uint32_t headerSetting_ = 1;
  float collisionParameters_[3] = {};
  float switchFactors_[kMaxMeshLevels] = {};
};

// Fills a temporary mesh on the loader thread and exchanges it into the
// target on the main thread.
class LoadMeshObjectResource final : public LoadVObjectResource {
 public:
  explicit LoadMeshObjectResource(MeshObject& target);
  ~LoadMeshObjectResource() override;

  const char* GetClassName() const override { return "LoadMeshObjectResource"; }
  // Reads the file of the target's name.
  bool DoLoad() override;
  void Finish() override;
  uint32_t DataSize() const override;

 private:
  CountedRef<MeshObject> target_;
  CountedRef<MeshObject> loaded_;
};

// The "xob" loader: empty meshes.
class XOBResourceLoader final : public ResourceLoader {
 public:
  ResourceObject* CreateResource() override;
};
CountedRef<ResourceLoader> MakeMeshResourceLoader();

// The collision geometry of a model that is a mesh; null for any other.
ObjectGeometry* MeshCollisionGeometry(VisualModel& model);

// Remap text: "$remap 'from' 'to';" entries. Applies them to a copy of
// the mesh's default assignments; the entries processed.
uint32_t ApplyMaterialRemap(const char* text, MaterialAssignList& assignments, const char* meshName);

}  // namespace zrn
