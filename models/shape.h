#pragma once
// One level of a model: a resolution's geometry with its faces and
// sections, textures, named selections, named properties, proxies and
// keyframe phases. A level is a script instance (attached to the level
// class when the script host registered one), a vertex table, and a member
// of the model bank's usage list.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/links/link_bidir_frame_store.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "models/collision_shape.h"
#include "models/face_data.h"
#include "models/face_geometry.h"
#include "models/named_selection.h"
#include "models/proxy_object.h"
#include "models/shape_ref.h"
#include "models/vertex_table.h"
#include "src/physics/shared_body_shape.h"
#include "src/script/vm/script_types.h"

class LODShape;
class ModelConfig;
class SerializeBinStream;
class SkeletonSource;
class QIStream;
class SectionBuilder;
class AnimationContext;
class Shape;
class FacePolygon;
class SurfaceHeights;
struct ShapeDrawObject;
struct ShapeDrawCall;

// Where a level's geometry is loaded again from after it was dropped; the
// binarized reader provides it.
class ShapeLoadSource {
 public:
  virtual ~ShapeLoadSource() = default;
  // Reads the level's vertex data and faces; false when they do not read
  // (the level keeps no part of them).
  virtual bool LoadGeometry(Shape& level) = 0;
  // Whether the bytes of the geometry are in memory.
  virtual bool RequestGeometry(Shape& level) = 0;
  virtual RString SourceName() const = 0;
};

// Where a level body's face block and vertex-data block lie in its stream.
struct LevelBlockRanges {
  int32_t faceStart = 0;
  int32_t faceEnd = 0;
  int32_t vertexStart = 0;
  int32_t vertexEnd = 0;
};

// A keyframe: its time and one position per vertex.
struct AnimationPhase {
  float time = 0.0f;
  AutoArray<Vector3> points;
};

// A named property of a level; both texts lower case and interned.
struct ShapeProperty {
  InternedString name;
  InternedString value;
};

// Reverses a face's winding in place: a triangle swaps its first two
// vertices, a quad its two pairs, any other face reverses its list.
void ReverseFaceWinding(int32_t count, uint16_t* vertices);
// Whether every vertex of the face indexes one of vertexCount positions.
bool FaceInTable(const FaceData& faces, int32_t offset, int32_t vertexCount);

// The largest texel density seen per texture.
struct TexelDensity {
  Ref<Texture> texture;
  float density = 0.0f;
  uint8_t flag = 0;
};

struct TexelDensities {
  // A texture seen again keeps the larger density and takes a set flag.
  void Record(Texture* texture, float density, bool flag);
  void Reset();

  AutoArray<TexelDensity> entries;
  bool computed = false;
  // How many entries came from the sections' own textures.
  int32_t sectionTextureEntries = 0;
};

// Up to four bones of a vertex, each with a weight byte.
struct VertexBoneList {
  static constexpr int kMaxBones = 4;
  // The entry's index; -1 when the list is full.
  int32_t Add(uint8_t bone, uint8_t weight);

  int32_t count = 0;
  uint8_t bones[kMaxBones] = {};
  uint8_t weights[kMaxBones] = {};
};

// The neighbours of a vertex along the faces of its level.
struct VertexNeighbours {
  int16_t next = -1;
  int16_t previous = -1;
  VertexBoneList nextBones;
  VertexBoneList previousBones;
};

// A face with its properties and vertices, for editing.
struct ExportedPolygon {
  static constexpr int kMaxVertices = 32;
  struct Vertex {
    Vector3 position;
    Vector3 normal;
    UVPair uv0;
    UVPair uv1;
    uint32_t clipFlags = 0;
    int16_t point = 0;
    int16_t vertex = 0;
  };

  PolyProperties properties;
  Vertex vertices[kMaxVertices];
  int32_t vertexCount = 0;
};

// A set of bones that keeps each bone once.
struct BoneSet {
  bool Contains(int32_t bone) const;
  // False when the bone was there already.
  bool AddOnce(int32_t bone);

  AutoArray<int32_t> bones;
};

// Adds the bones of a vertex's list (255 is none) that the item's own set
// lacks to newBones, each bone to allBones, and with each bone the other
// bones of every bone group that holds it.
void CollectBones(const VertexBoneList& vertexBones, const BoneSet& itemBones, BoneSet& newBones, BoneSet& allBones,
                  const AutoArray<AutoArray<int32_t>>& boneGroups);

class Shape : public zrn::Instance, public VertexTable, public LinkBidirWithFrameStoreT<FrameStoreTraits> {
 public:
  // The count's release, not the script instance's.
  using VertexTable::Release;

  Shape();
  // A copy of the source's geometry, faces, sections, textures and
  // properties; named selections and phases only when asked, each proxy
  // copied into a new one. The vertex option copies the bone and 32-byte
  // records, copySelections the tangents and the second UV set too.
  Shape(const Shape& source, bool copyPhases, bool copySelections, bool vertexOption);
  Shape& operator=(const Shape&) = delete;
  ~Shape() override;

  // The level's whole memory: vertex table, faces and every array.
  double DataMemoryUsed() const override;
  // Without a load source the geometry is always there; with one it stays
  // while the engine holds it or somebody locks it.
  bool IsGeometryLocked() const override;

  // Empties the geometry so that it can be loaded again.
  void Clear();
  void Compact();
  void ClearSpecialFlags(uint32_t mask);
  void AddSpecialFlags(uint32_t bits);
  // Keeps the phases in time order, a phase after those of equal time.
  void AddPhase(const AnimationPhase& phase);
  // The phases around time t (animation_context.cpp): the last at or
  // before it and the first after it, and the blend factor between them.
  // A window start of 0 or more considers only the phases from just below
  // it to 1.0 above it, wrapping around every 1.0; a negative one means no
  // window. The first phase twice, factor 1, with fewer than two phases.
  void FindAnimationPhases(float t, float window, int32_t& earlier, int32_t& later, float& factor) const;
  // The context's own positions blended between the phases around the
  // time, its planes and bounds then stale; nothing with fewer than two
  // phases.
  void AnimateKeyframes(AnimationContext& context, float time, float window) const;
  // Refused while the level has named selections, which would not follow.
  void AddSection(const ShapeSection& section);
  bool IsGeometryLoaded() const { return VertexCount() == 0 || HasData(); }

  FaceData* Faces() const { return polygons.Faces(); }
  int32_t FaceCount() const { return polygons.FaceCount(); }
  PolygonStore::Sections& Sections() { return polygons.GetSections(); }
  const PolygonStore::Sections& Sections() const { return polygons.GetSections(); }
  // The byte offset of every face, rebuilt when its length differs from the
  // face count.
  const AutoArray<int32_t>& FaceOffsets() const;
  // Sorts the sections and rebuilds the faces in their order.
  void SortSections(SectionOrder order);

  // Named selections and properties, names compared without regard to
  // case; -1 or the empty text when absent.
  int32_t FindNamedSel(const char* name) const;
  int32_t FindNamedSelAlt(const char* name, const char* alternative) const;
  void AddNamedSel(const NamedSelection& selection);
  int32_t FindProperty(const char* name) const;
  int32_t FindProperty(const RString& name) const { return FindProperty(name.CStr()); }
  const RString& GetPropertyValue(const char* name) const;
  const RString& GetPropertyValue(const RString& name) const { return GetPropertyValue(name.CStr()); }
  void SetProperty(const char* name, const char* value);
  // The first vertex of the named selection; -1 without one (a selection
  // without vertices is reported).
  int32_t PointIndex(const char* name) const;
  void ComputeSelectionSections();

  // Faces without any wrap flag get the clamp flags of their texture's
  // coordinates, or 0x2000 when both wrap.
  void UpdateTextureWrap();
  // Sections of one texture keep the wrap flags common to all of them.
  void UnifyTextureWrap();
  void UpdateTexelDensities();
  // Each section's texel density per UV set (the ratio of space to texture
  // area that 30 % of its area reaches, largest ratios first) and the
  // level's face area over sections that are not proxy faces.
  void ComputeTexelDensity();
  void ComputeColors();
  void ExportPolygons(AutoArray<ExportedPolygon>& out, bool withSecondUV);
  // The next and previous vertex of every vertex along the faces; model and
  // resolution name the level in the warning about degenerate faces.
  void BuildVertexNeighbours(const AutoArray<VertexBoneList>& boneLists, AutoArray<VertexNeighbours>& out,
                             const char* modelName, const char* resolutionName) const;

  // The level's own permanent reference, made on the first request.
  Ref<ShapeRef> GetShapeRef();
  // The memory the level holds for the model bank's budget: its vertex data,
  // with the switch also its faces and sections, its arrays and itself.
  uint64_t MemoryUsed(bool withFaces) const;

  // Face planes: with full, the normal and distance of every face, else
  // only the distances from the stored normals (nothing when the planes were
  // never computed). A face of fewer than three vertices gets (0, 0, 0, 0).
  void RecalculateFacePlanes(bool full);
  // Computes the planes when there are none.
  void EnsureFacePlanes();
  // The area of the faces outside proxy sections, double-sided sections
  // counted twice.
  void ComputeFaceArea();

  // The binarized level body, both ways (models/binarized). Full mode moves
  // everything; summary mode reads all but the geometry, noting where the
  // face and vertex-data blocks lie. False when the body does not read; the
  // stream then carries the error.
  bool SerializeBin(SerializeBinStream& stream, bool fullMode, LevelBlockRanges& ranges, const LODShape* model);
  // The face block alone, into new face storage; nothing when the level has
  // faces. False when it does not read.
  bool LoadFaces(SerializeBinStream& stream);
  // After a full read the point maps go, unless asked to keep them and
  // they are not the identity.
  void DropIdentityPointMaps(bool keepWhenNotIdentity);
  // The ranges the geometry is read again from; a level without vertices
  // keeps none.
  void SetLoadSource(std::unique_ptr<ShapeLoadSource> source);
  void DropLoadSource();
  // Reads the geometry from the load source when it is absent; with a
  // reference, the reference then updates its summary. False when it does
  // not read.
  bool LoadGeometry(ShapeRef* reference);
  bool RequestGeometry();
  // Reads the geometry and forgets the load source.
  void MakeGeometryPermanent(ShapeRef* reference);
  // The geometry lock the model bank keeps a level's data in memory by. A
  // level without a load source, or any level while the engine's drawing
  // thread runs, is not counted (false); else true for the first lock and
  // the last unlock.
  bool LockGeometry();
  bool UnlockGeometry();
  // The bytes of face storage (0 without).
  int32_t FaceDataSize() const;
  // What the bank counts for the level's geometry while it is idle.
  uint64_t GeometryCacheSize() const;
  // Frees the faces and vertex data when the vertex table may release them.
  void UnloadGeometry();
  // Turns the level by 180 degrees about its vertical axis.
  void Mirror();

  // Reads one source level block ("P3DM", "SP3X" or "SP3D", with its tags
  // and resolution) into this empty level (models/source). The version is
  // the container's, the kind the 0 to 3 level kind it is read as; the
  // masses array is the model's, filled by a "#Mass#" tag. Returns the
  // resolution, or -1 when the level is refused (the level keeps what was
  // read).
  float LoadLevelSource(QIStream& in, bool mirror, int32_t version, int32_t kind, AutoArray<float>& masses,
                        const LODShape* model, int32_t levelIndex);
  // Orders the vertices by their clip flags' user bits, then by source
  // point, and renumbers every reference to them.
  void SortVertices();

  // Folds back-to-back copies of foliage faces into one double-sided face
  // and rebuilds the level from the faces kept; nothing for a level with
  // named selections.
  void RemoveDuplicateFaces();
  // Empties the level and builds it from the polygons (with names, runs of
  // one name become named selections), merging equal vertices unless exact.
  void BuildFromPolygons(const AutoArray<ExportedPolygon>& list, const AutoArray<RString>* names, bool secondSet,
                         bool exact);
  // Regroups the faces into sections (models/source/section_builder.h),
  // fills in materials from the texture table and notes what the engine
  // says of the materials; the vertex declaration is to be chosen again.
  void BuildSections(const LODShape* model, bool keepSelectionSections);
  static void SplitKindsBySelection(SectionBuilder& builder, const NamedSelection& selection);
  void BuildSelectionSections(const LODShape* model);
  // The first of the vertex declarations holding every bit the sections'
  // materials need (2 when none does).
  void ChooseVertexDeclaration();
  void UpdateMaterialEngineFlags();
  // Every vertex's tangent pair from the fan corners of the faces outside
  // proxy sections (the engine computes each corner, the last one of a
  // vertex wins); vertices no corner reaches keep the default pair and get
  // a zero normal.
  void ComputeTangentFrames();
  void UpdateShadersSupported();
  // The whole face store one section of these properties.
  void SetSingleSection(const PolyProperties& properties);
  void SetSectionMaterial(const Ref<TexMaterial>& material);
  void SetSectionMaterialAndTexture(const Ref<TexMaterial>& material, const Ref<Texture>& texture);
  // Colour 0 to 3 (emissive, ambient, diffuse, forced diffuse) of every
  // section's material.
  void SetMaterialColor(int32_t index, const Color& colour);
  void SetMaterialColor0(const Color& colour) { SetMaterialColor(0, colour); }
  void SetMaterialColor1(const Color& colour) { SetMaterialColor(1, colour); }
  void SetMaterialColor2(const Color& colour) { SetMaterialColor(2, colour); }
  void SetMaterialColor3(const Color& colour) { SetMaterialColor(3, colour); }
  // The face offsets are rebuilt on their next use.
  void InvalidateFaceOffsets() { faceOffsets_.Clear(); }

  // Cuts one face by a world-space plane (normal . p + distance >= 0 in
  // front) through the transform into its front and back parts, new
  // vertices made on the crossing edges (merged with close ones unless
  // exact).
  void SplitFaceByPlane(const FacePolygon& polygon, const Matrix4& transform, FacePolygon& front,
                        FacePolygon& back, const Vector3& normal, float distance, bool exact);
  // Cuts the level's faces along the terrain grid coarsened by 2^gridLevel
  // (and to the clip rectangle of terrain cells {x min, z min, x max,
  // z max} when given) and moves every vertex onto the terrain at the
  // height offset plus its own height times the scale; faces the cuts would
  // have to drop are reported once with the model's name.
  void SurfaceSplit(const SurfaceHeights& ground, const Matrix4& transform, float offset,
                    float scale, const int32_t* clipRectangle, bool exact, int32_t gridLevel,
                    const char* modelName);
  // The same for wheel and foot tracks: a vertex also rests on the highest
  // roadway below it.
  void SurfaceSplitTrack(const SurfaceHeights& ground, const Matrix4& transform, float offset,
                         float scale, const int32_t* clipRectangle, bool exact, int32_t gridLevel,
                         const char* modelName);

  // Texture requests of the level (shape_textures.cpp). Detail asked is a
  // texture's area factor times the camera's pixel area factor over the
  // squared distance; the level's texture list, when built and the object
  // carries no section copy, visits each distinct texture once.
  // With flag 0x800000 (textures at full resolution) the distance is 0.
  void PrepareTextures(float squaredDistance, const ShapeDrawObject* object, uint32_t flags,
                       bool sectionTexturesOnly) const;
  // How many textures are not yet loaded well enough for the distance;
  // out (when given) ends as the smallest ready fraction, 1 when all are.
  int32_t PreloadTexturesLeft(float squaredDistance, const ShapeDrawObject* object,
                              bool includeFrames, float* out) const;
  // Whether every texture and material is loaded; once true, true without
  // looking again.
  bool MakeTexturesReady();
  void ForceTexturesReady();
  // See-through and grass materials' textures get their usage classes.
  void MarkTextureUsage();
  // Set once every texture and material was found loaded.
  bool texturesReady = false;

  // Drawing and the vertex buffer (shape_draw.cpp). Draw uses the buffer
  // when there is one, the clip mask allows it and, on the surface, every
  // vertex lies on it; a negative context without it draws in software.
  void Draw(const ShapeDrawCall& call) const;
  void DrawSections(const ShapeDrawCall& call, int32_t bias) const;
  // The software vertex path for a level drawn without a buffer; inverse
  // is the inverse of the call's transform (shape_draw_software.cpp).
  void DrawSoftware(const ShapeDrawCall& call, const Matrix4& inverse) const;
  // Refreshes the buffer there is, else makes one of the kind (1 dynamic,
  // 3 static, 5 skinned, 8 none; a level with skinning data takes 5, one
  // without takes 3 for 5); the geometry the buffer holds may then go.
  void ConvertToVBuffer(int32_t kind, LODShape* model, int32_t levelIndex);
  // No vertices, all marked 0x80000, or a surface level not all on it.
  bool NeedsNoVBuffer() const;
  // Whether the level carries per-vertex bone data.
  bool HasSkinningData() const;

  // Appends the source's vertices (under the transform; normals turned by
  // its orientation only, equal vertices merged), faces, sections and
  // textures (shape_merge.cpp).
  void AppendTransformed(const Shape& source, const Matrix4& transform);
  // Every section's texture takes usage class 2.
  void SetTextureUsage();

  // The collision shapes made of the level, kept until Clear; the array
  // holds count parts.
  void SetPhysicsGeometries(std::unique_ptr<PhysicsGeometryPart[]> parts, int32_t count);
  int32_t PhysicsGeometryCount() const { return physicsGeometryCount_; }
  PhysicsGeometryPart* PhysicsGeometries() const { return physicsGeometries_.get(); }
  // The shape every static body of these collision shapes shares; it goes
  // with them.
  const zrn::SharedBodyShapeSlot& StaticBodyShape() const { return staticBodyShape_; }

  // The most vertices a level holds: faces and selections index them with
  // 16-bit numbers.
  static constexpr int32_t kMaxVertexCount = 32767;
  // A new vertex equal to the given one in position, normal, flags and
  // coordinates, with the same source point, the same weight in every
  // selection holding the original and the same place in every keyframe
  // phase; -1 when the vertex does not exist or the level is full.
  int32_t DuplicateVertex(int32_t vertex);
  // Records the vertex's source point, growing the map (free slots 0xFFFF).
  void SetVertexPoint(int32_t vertex, int32_t point);
  // Gives every face vertices of its own: each later use of a vertex takes
  // a copy. False when the level filled up and some faces still share.
  bool SplitSharedVertices();
  // Makes a shadow-volume level ready for extrusion (shadow_volume.cpp):
  // each triangle edge paired with its neighbour's opposite edge through
  // two zero-area triangles placed after the faces they join, selections
  // renumbered. Problems are reported with the model name and skipped.
  void PrepareShadowVolume(const LODShape* model, bool split, const char* modelName);

  // Binds a skinned level to its skeleton (skin_binding.cpp): weights from
  // the selections named like bones, sections split so that none needs more
  // than maxBones bones, their windows placed in the sub-skeleton table,
  // the weights converted into the windows (a vertex two windows see
  // differently is duplicated) and the used bones marked. The configuration
  // (may be null) gives the skeleton's bone groups.
  void BindSkin(const SkeletonSource& source, bool shadowVolume, int32_t maxBones, const LODShape* model,
                float resolution, const ModelConfig* config);
  // Each vertex's bones and weights from the bones' selections (at most
  // four, the largest kept), normalised to a sum of 255; the stored flag
  // byte says whether no vertex has more than one bone.
  void CollectBoneWeights(const SkeletonSource& source, AutoArray<VertexBoneList>& weights, const LODShape* model);
  // The bones of the sub-skeleton table and their ancestors, depth first
  // from the root: boneList the bones, boneTable each node's count of used
  // children (the root first).
  void MarkUsedBones(const SkeletonSource& source);

  // The skeleton bone of the vertex's first weight: its sub-skeleton index
  // mapped through subSkeletonToSkeleton; -1 for a vertex without a
  // weight, a stored 255 or an index the map does not hold.
  int32_t VertexSkeletonBone(int32_t vertex) const;

  AutoArray<int32_t> subSkeletonToSkeleton;
  AutoArray<AutoArray<int32_t>> skeletonToSubSkeleton;
  AutoArray<int32_t> boneTable;
  AutoArray<int32_t> boneList;
  // The level's own permanent reference; the reference owns the level.
  ShapeRef* permanentRef = nullptr;
  // Whether the faces it had to drop were reported (once a level).
  std::atomic<bool> droppedPolygonsReported{false};
  std::unique_ptr<ShapeLoadSource> loadSource;
  std::atomic<int32_t> geometryLockCount{0};

 private:
  std::unique_ptr<PhysicsGeometryPart[]> physicsGeometries_;
  int32_t physicsGeometryCount_ = 0;
  zrn::SharedBodyShapeSlot staticBodyShape_;

 public:
  PolygonStore polygons;
  TexelDensities texelDensities;
  float faceArea = 0.0f;
  uint32_t vertexDeclaration = 2;
  uint32_t materialEngineFlags = 0;
  bool vertexDeclarationChosen = true;
  bool shadersSupported = true;
  bool facesUnsorted = true;
  AutoArray<PolyProperties> faceProperties;
  AutoArray<FacePlane> facePlanes;
  AutoArray<Ref<Texture>> textures;
  AutoArray<uint16_t> pointToVertex;
  AutoArray<uint16_t> vertexToPoint;

 private:
  mutable AutoArray<int32_t> faceOffsets_;

 public:
  AutoArray<NamedSelection> namedSelections;
  AutoArray<ShapeProperty> properties;
  AutoArray<AnimationPhase> phases;
  uint32_t colorTop = 0xff000000u;
  uint32_t color = 0xff000000u;
  uint32_t special = 0;
  bool facePlanesValid = false;
  bool hasLoadWarnings = false;
  AutoArray<Ref<ProxyObject>> proxies;

 private:
  void ClearPhysicsGeometries();
  // The vertex's data and source point copied, selections and phases not.
  int32_t CopyVertexData(int32_t vertex);
  // The copies (original, copy) join every selection and phase their
  // originals are in, all in one pass.
  void ShareVertexCopies(const std::vector<std::pair<int32_t, int32_t>>& copies);
};
