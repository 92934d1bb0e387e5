#pragma once
// One model: up to 32 levels, each a visual level of detail or a special
// level named by its resolution, and the model-wide data the world's
// objects read without touching a level (bounds, mass and inertia, the
// special-level indices, convex components, shadow and map properties).
// Every object of a type shares one model through Ref<LODShape>.

#include <array>
#include <cstdint>
#include <memory>

#include "core/containers/auto_array.h"
#include "core/links/link_bidir_frame_store.h"
#include "core/strings/interned_string.h"
#include "core/links/llink.h"
#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "models/convex_components.h"
#include "models/shape_occluder.h"
#include "models/model_physics_link.h"
#include "models/roadway_faces.h"
#include "models/shape.h"
#include "models/shape_ref.h"
#include "modelanim/animation_holder.h"
#include "modelanim/parts/lod_shape_load_handler.h"
#include "modelanim/skeleton_link.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "src/physics/model_geometry.h"
#include "src/physics/object_geometry.h"
#include "src/physics/physics_model_source.h"

class LODShape;
class QFBankPointer;
class QIStream;
class QOStream;
class SerializeBinStream;
class ParamEntry;
class ModelConfig;
class ProxyObject;
class LODShapeAnimatedView;

// What the drawing side asks a model: two values of its own and three
// queries.
class EngineShapeProperties {
 public:
  virtual ~EngineShapeProperties() = default;
  virtual void* QueryNull() const { return nullptr; }
  // The tree crown box (minimum, maximum).
  virtual void GetTreeCrown(Vector3 box[2]);
  virtual float GetShadowOffset() const { return 0.0f; }

  int32_t drawValues[2] = {-1, -1};
  // The values the drawing side keeps for the material of the model's
  // levels; zero until it sets them.
  float materialValues[6] = {};
};

// Kept for the drawing side; the model only deletes it.
struct ModelDrawData {
  AutoArray<int32_t> first;
  AutoArray<int32_t> second;
};
// The skeleton description the levels use and the skeleton the model's
// objects share; the model animation fills them.
using ModelSkeletonSource = SkeletonSource;
// The model's animations.
using ModelAnimations = AnimationHolder;

// A component as the physics layer reads it; the name and surface stay the
// component's.
void DescribePhysicsComponent(const ConvexComponent& from, zrn::PhysicsModelSource::Component& to);

class LODShape : public RemoveLLinks,
                 public LinkBidirWithFrameStoreT<FrameStoreTraits>,
                 public EngineShapeProperties,
                 public zrn::PhysicsModelSource,
                 public zrn::VisualModel {
 public:
  static constexpr int kMaxLevels = 32;

  // A model with no levels.
  LODShape();
  // Loads the file name.
  LODShape(const char* name, bool mirror, int32_t maxBones, int32_t autoCenterMode, int32_t loadOption);
  // A copy; see the source for what it takes.
  LODShape(const LODShape& source, bool copyDerived, bool copyLevels, bool copySelections, bool vertexOption);
  LODShape& operator=(const LODShape&) = delete;
  ~LODShape() override;

  // A model the bank entered goes back to it; any other is destroyed.
  void OnUsedZero() const override;
  // The memory of the loaded levels.
  virtual double MemoryUsed() const;
  void GetTreeCrown(Vector3 box[2]) override;
  float GetShadowOffset() const override { return shadowOffset; }

  // Reads the model file through the banks (the name lower-cased; at most
  // kMaxNameLength characters); false when it could not be read, the model
  // then holding one empty level at resolution 0 or, for a file that did
  // not open, nothing.
  static constexpr size_t kMaxNameLength = 1024;
  bool LoadFile(const char* name, bool mirror, int32_t maxBones, int32_t autoCenterMode, int32_t loadOption);
  // Whether the named file's bytes are in memory, asking for them at the
  // priority when not; true for a file that does not exist (reported).
  static bool Preload(int32_t priority, const char* name);
  // Reads an open model file: the binarized form, turned when asked; the
  // autocenter mode 2 sets, 1 clears autoCenter.
  bool LoadSource(QIStream& in, const QFBankPointer& file, const char* name, bool mirror, int32_t maxBones,
                  int32_t autoCenterMode);

  // Every field back to its default.
  void Reset();

  // The source form (models/source): the container after the binarized
  // reader refused the file, its levels read, finished and added, then the
  // model-wide settings. False, the model failed, when it does not read.
  bool LoadSourceForm(QIStream& in, bool mirror, int32_t maxBones, int32_t autoCenterMode);
  // What a level read from the source form needs once it is in the model.
  void FinishSourceLevel(Shape& level, int32_t index, float resolution, const ModelConfig& config,
                         int32_t maxBones, int32_t kind);
  // Drops the levels that are never drawn and chooses the level that
  // casts shadows (the dropping only for models read whole).
  void SelectShadowLevel();

  // The binarized form (models/binarized). Files of versions 28 to 53 are
  // read; 53 is written (older versions only for tests).
  static constexpr int32_t kOldestBinVersion = 28;
  static constexpr int32_t kBinVersion = 53;
  enum class BinResult { Ok, NoMagic, BadVersion, BadFormat };
  // Reads a model file from the stream over file (whose ranges the levels
  // read on demand keep). False when the file is not binarized. A file that
  // does not read is reported and leaves the model failed: one empty level
  // at resolution 0.
  bool LoadBin(QIStream& in, const QFBankPointer& file);
  // The container both ways; reading needs the file for its ranges,
  // writing needs every level loaded. versionRead gets the version read.
  BinResult SerializeBin(SerializeBinStream& stream, const QFBankPointer* file, int32_t* versionRead = nullptr);
  void SerializeBinHeader(SerializeBinStream& stream);
  // Writes the model; false when the version is outside 28 to 53.
  bool SaveBin(QOStream& out, int32_t version = kBinVersion);
  // After a level was read: its materials, its engine flags, the tree
  // crown, then the load handlers.
  void OnLevelLoaded(int32_t level);
  void OnLevelUnloaded(int32_t level);
  // Turns the loaded model by 180 degrees about its vertical axis.
  void Mirror();
  // The "shadowoffset" property of the geometry level; the largest float
  // without one.
  float ReadShadowOffset() const;
  // What a model left by a failed read holds: one empty level at 0.
  void MakeFailed();
  // The shadow level kept to levels that are not too detailed.
  void CheckShadowLevel();

  // Levels.
  int32_t LevelCount() const { return levelCount; }
  // The new level's index; -1, with an error line, for a full model.
  int32_t AddLevel(Shape* shape, float resolution);
  void StorePermanentLevel(int32_t index, Shape* shape);
  // Stores the level's own permanent reference; empties the slot for null.
  void StoreOwnPermanentLevel(int32_t index, Shape* shape);
  // The level's Shape; null for an index outside the levels or an empty
  // slot.
  Shape* LevelShape(int32_t index) const;
  ShapeRef* LevelRef(int32_t index) const;
  void ClearSpecialFlags(uint32_t mask);
  void AddSpecialFlags(uint32_t bits);
  // The model bank's flag on every model it makes.
  void AddBankSpecialFlag() { special |= 0x20; }
  void UpdateLevelFlags();
  void ApplyConfigProperties(const ParamEntry& configClass);

  // Vertex buffers of the levels (lod_shape_vertex_buffers.cpp).
  // Makes sure a level that may have a buffer has one, refreshing it.
  void RecreateVBuffer(int32_t level);
  // Chooses the buffer kind on first use (1 for processor animation or
  // when dynamic, 5 for device animation, else 3), then RecreateVBuffer.
  void PrepareVBuffer(int32_t level, bool dynamic);
  void ResetVBufferKind();
  bool LevelMayHaveVBuffer(const Shape& shape, int32_t level) const;
  bool IsSpecialBufferedLevel(int32_t level) const;
  // Every level's buffer goes, handed to the engine when at once.
  void ReleaseVBuffers(bool releaseAtOnce);

  // Special levels and resolutions.
  void FindSpecialLevels();
  const char* GetLevelName(const Shape* level) const;
  bool LevelMatches(int32_t index, float resolution) const;
  int32_t FindNearestLevel(float resolution, bool skipFlagged) const;
  int32_t LevelByResolution(float resolution) const;
  int32_t FindLevelsInRange(float low, float high, uint8_t& count) const;
  bool IsShadowVolumeLevel(int32_t index) const;
  // The levels an entity's texture offsets leave alone: those of the three
  // resolutions 1.8e16, 1.9e16 and 2e16 (within 0.1 %).
  bool IsExcludedLevel(int32_t index) const;
  bool IsViewLevel(int32_t index) const;
  // The index of the last graphical level: the leading levels up to the
  // first whose resolution exceeds 900, less one; -1 when the first does.
  int32_t LastGraphicalLevel() const;
  // The "hitpoints" level's shape; null without one or while not loaded.
  Shape* HitpointsLevelShape() const;
  // The lowest y of the land-contact level, else of the geometry level,
  // else of the first level (the first of them that is loaded), else of
  // the model's box: where the model meets the ground.
  float LowestGroundY() const;

  // Points by name (lod_shape_points.cpp): the position of the first
  // vertex of the level's selection of that name, else of the alternative;
  // the zero vector when neither is there. The level is locked meanwhile.
  Vector3 NamedPoint(int32_t level, const char* name, const char* alternative);
  // As NamedPoint; false when neither selection has a point.
  bool FindNamedPoint(int32_t level, const char* name, const char* alternative, Vector3& at);
  // In the memory level; the zero vector unless its index is above 0.
  Vector3 MemoryPoint(const char* name, const char* alternative);
  // Whether the memory level is in memory and has the point; reads nothing.
  bool HasMemoryPoint(const char* name) const;

  // Level choice by size on screen (lod_level_queries.cpp). Only the
  // resolution levels are candidates; an index outside the levels is never
  // loaded nor ready.
  int32_t ResolutionLevelCount() const {
    return firstSpecialLevel < levelCount ? firstSpecialLevel : levelCount;
  }
  // The level for shadows within the budget; -1 for a model whose shadow
  // source has no shadow levels.
  int32_t PickShadowLevel(float budget, float tolerance) const;
  // The model's area on screen at the squared distance for the view area
  // (see LevelChoiceLinks::ViewArea), its radius scaled.
  float ProjectedArea(float viewArea, float distance2, float scale) const;
  // The level to draw at the squared distance, the face budget being the
  // projected area times the factor: a loaded level near the one wanted,
  // 127 for scale 0, -1 without levels or usable substitute.
  int32_t FindLevelForDistance(float distance2, float scale, float factor);
  // Whether the level can be drawn: loaded (with request read now when the
  // frame's loading budget has time), its geometry or buffer present, its
  // textures ready.
  bool CheckLevelLoaded(int32_t level, bool request);
  // The same without loading, requesting, budget or textures.
  bool IsLevelReady(int32_t level) const;
  // The wanted level when it is loaded (its load requested otherwise) or
  // outside [first, end); else the ready level nearest it in face count,
  // else the last of the range with useLast, else -1.
  int32_t UseLevelInRange(int32_t wanted, bool useLast, int32_t first, int32_t end);
  // The same weighing how far each candidate's textures are loaded for the
  // squared distance; the previous level wins while it is loaded.
  int32_t UseLevelInRange(int32_t wanted, bool useLast, int32_t first, int32_t end, float distance2,
                          int32_t previous);
  // The level itself when it has a vertex buffer, else the first coarser
  // resolution level with one, else the nearest finer one; -1 when none.
  int32_t NearestLevelWithBuffer(int32_t level) const;

  // Preparation for drawing (lod_shape_prepare.cpp). Locks the level; true when the frame's
  // preparation budget had time.
  bool PrepareLevelBuffer(int32_t level, float distance, bool flag);
  // True without a shadow-buffer level; else whether the first one is in
  // memory (read when there is time) and prepared.
  bool PreloadShadowBufferLevel(float distance);

  // Model-wide properties.
  void ApplyGeometryProperties();
  void UpdateHybridShadow();
  void ReadArmorAndImportance();
  void UpdateMeanRadius();
  void UpdateLodDensityRatio();
  // The value of a named property of the geometry level; empty without one.
  RString GeometryProperty(const char* name) const;
  // The same through the level's reference, which reads the geometry level
  // when it is not in memory.
  RString GeometryPropertyLoaded(const RString& name) const;
  Ref<zrn::BulletObjectGeometry> GetPhysicsGeometry(float value, bool option);

  // Collision shapes (collision_shapes.cpp). The shapes of the geometry
  // level (with preferGeometry, else of the fire geometry; the other when
  // that one is not loaded or has no components): one part a component, the
  // roadway mesh last when the roadway level is loaded with faces. A model
  // without usable components and no larger than 100 on every axis gets one
  // box of its size when allowBox is set. Made once, with the first
  // request's layers, and kept in the level (which owns the array); null
  // with outCount 0 when nothing is made, and a failed build is tried again
  // by the next request. outLevel gets the level chosen.
  PhysicsGeometryPart* GetCollisionShapes(int32_t& outCount, int32_t collisionLayer, bool preferGeometry,
                                          bool allowBox, int32_t& outLevel);
  // The same; a component whose points are those of the chosen level's
  // named selection selectionIndex takes selectionLayer.
  PhysicsGeometryPart* GetCollisionShapes(int32_t& outCount, int32_t collisionLayer, bool preferGeometry,
                                          bool allowBox, int32_t& outLevel, int32_t selectionIndex,
                                          int32_t selectionLayer);
  // The roadway level's faces as one triangle mesh (fans of each face, one
  // mesh part a section with its surface's material) into the record, with
  // the model's name, the default material and collision group 128. False
  // without an engine, without a loaded roadway level with faces, or for a
  // roadway larger than 100 on any axis.
  bool CreateRoadwayCollisionMesh(PhysicsGeometryPart& record) const;
  // Builds roadwayFaces anew from the roadway level (roadway_faces.cpp):
  // every face with a positive extent in x and in z, filed by its box in a
  // tree over the level's box (its larger side plus a thousandth on each
  // side). The previous faces go with their last reference.
  void DoBuildRoadwayFaces();
  bool CanUseShadowBuffer(int32_t quality) const;
  bool CanUseShadowVolume(int32_t quality) const;
  // Every level read on demand is read and held by a permanent reference
  // from now on; unless kept in the bank, its geometry is read and stays
  // too. A level whose read failed leaves its slot empty.
  void MakeLevelsPermanent(bool keepInBank = false);
  // The model's, every level's and every section's special flags become the
  // value (assigned, not added); the levels are made permanent first.
  void SetSpecialFlags(uint32_t flags);
  // Makes the model a light's visible shape (lod_shape_light.cpp): its levels
  // leave the bank's caches and, when it has a level, it takes the light
  // shapes' flags and level 0 one unlit, fogged-by-alpha material that
  // glows white, fully for mode 1, faintly for mode 0.
  void SetupLightShape(int32_t mode);
  // Moves every level by the transform (positions and keyframe points taken
  // from the model's centre), recomputing face planes, texel densities and
  // face areas, then the boxes and, when asked, the mass; the centre
  // becomes zero. Levels read on demand are made permanent first, so that
  // nothing read again later comes back untransformed.
  void TransformLevels(const Matrix4& transform, bool recomputeMass);

  // Bounds, re-centring and mass.
  void CalculateMinMax(bool rebuildLevelBounds);
  void CalculateVisualMinMax();
  void AutoCenter(bool recomputeSphere);
  void CalculateBoundingSphere();
  void CalculateMass();
  void CalculateTreeCrown();
  void DefaultShadowOffset();

  // What the physics layer reads.
  const char* PhysicsModelName() const override { return name.CStr(); }
  void PhysicsBoundingBox(Vector3& minimum, Vector3& maximum) const override;
  int32_t PhysicsGeometryLevel() const override { return geometryLevel; }
  int32_t PhysicsFireGeometryLevel() const override { return fireGeometryLevel; }
  int32_t PhysicsRoadwayLevel() const override { return roadwayLevel; }
  int32_t PhysicsComponentCount(int32_t level) const override;
  void PhysicsComponent(int32_t level, int32_t index, Component& component) const override;
  int32_t PhysicsPointCount(int32_t level) const override;
  Vector3 PhysicsPoint(int32_t level, int32_t point) const override;
  int32_t PhysicsPolygonCount(int32_t level) const override;
  void PhysicsPolygon(int32_t level, int32_t polygon, std::vector<uint16_t>& vertices) const override;
  int32_t PhysicsSectionCount(int32_t level) const override;
  Section PhysicsSection(int32_t level, int32_t section) const override;
  SkinWeights PhysicsSkinWeights(int32_t level, int32_t point) const override;
  Vector3 PhysicsReferencePoint(int32_t level) const override;
  Ref<zrn::BulletObjectGeometry> CachedPhysicsGeometry() const override { return physicsGeometry; }
  void SetCachedPhysicsGeometry(Ref<zrn::BulletObjectGeometry> geometry) override {
    physicsGeometry = std::move(geometry);
  }
  Ref<zrn::FireGeometry> CachedFireGeometry() const override { return physicsGeometryAlt; }
  void SetCachedFireGeometry(Ref<zrn::FireGeometry> geometry) override { physicsGeometryAlt = std::move(geometry); }

  // Convex components and occluders (convex_component_bounds.cpp,
  // geometry_components.cpp). After the levels are in: the components of
  // the geometry, fire and view levels (a level in two roles shares one
  // set), the stacked components lowered, the view outline, the geometry
  // centre and radius, the pilot, gunner and cargo view sets and the
  // roadway's face planes.
  void BuildGeometryComponents();
  // Appends the level's "component<number>" selections of more than three
  // faces to the set as convex components (the number is the id, 0 when
  // none follows; a model read on demand lets those selections go), and
  // its "occluder" and "proxyoccluder" selections to the occluder lists.
  void BuildLevelComponents(ConvexComponents& set, Shape& level);
  // A component standing inside another has its raised bottom lowered to
  // 0.5 below the model's ground.
  void ExtendStackedComponents(Shape& geometry, ConvexComponents& set);
  // A new set from the level when there is one; else the set stays.
  void BuildViewComponents(Ref<ConvexComponents>& set, Shape* level);
  // The top edges of the view geometry's standing components, heaviest
  // first; a view geometry too low or too narrow, or without heavy edges
  // high enough, cannot occlude.
  void BuildOccluderEdges(Shape& view, ConvexComponents& set);
  // The set of the level's role (geometry, fire, view, pilot, gunner,
  // cargo, the first match); null for any other level.
  ConvexComponents* GetConvexComponents(int32_t level) const;
  // The indices of the fire (view) components whose points hold the named
  // selection's points or lie inside them.
  void FireComponentsInSelection(AutoArray<int32_t>& out, const char* selection) const;
  void ViewComponentsInSelection(AutoArray<int32_t>& out, const char* selection) const;

  // The skeleton (lod_shape_skeleton.cpp). Takes one use of the model's
  // skeleton: the bound one, else the one the skeleton bank finds or makes
  // for the skeleton source's name, which binds with the first use. Null,
  // taking no use, without a source name or a skeleton from the bank.
  Skeleton* AddRefSkeleton();
  // Drops one use; the last lets the skeleton go. Without a use taken it
  // changes nothing (reported once).
  void ReleaseSkeletonRef();
  // The bone's index in the bound skeleton, matched by the identity of its
  // interned name; -1 unbound or without such a bone.
  int32_t FindSkeletonBone(const RString& bone) const;
  // The source's name; empty without a source.
  RString GetSkeletonName() const;
  // The source's "isDiscrete"; true without a source.
  bool IsDiscreteSkeleton() const;
  // One identity transform a bone of the level's sub-skeleton.
  void InitBoneTransforms(int32_t level, AutoArray<Matrix4>& transforms) const;

  // The animations (lod_shape_animations.cpp). A holder read from the
  // configuration's "Animations" class, replacing any previous one, and
  // registered so that each level is bound as it loads.
  void CreateAnimations(const ParamEntry& animations);
  // Drops every animation that is bound in no level of the model.
  void RemoveUnusedAnimations();
  // The model as the model animation reads it; made on first use.
  AnimatedModelView& AnimatedView();
  // Forgets the holder, and its registration as a load handler.
  void DropAnimationHolder();

  // Load handlers, in registration order; the model does not own them.

  void AddLoadHandler(LODShapeLoadHandler* handler);
  void RemoveLoadHandler(LODShapeLoadHandler* handler);
  bool HasLoadHandler(const LODShapeLoadHandler* handler) const;

  // Identity and levels.
  uint32_t special = 0;
  float boundingSphere = 0.0f;
  float geometrySphere = 0.0f;
  Vector3 minMax[2];
  float meanRadius = 0.0f;
  float drawImportance = 1.0f;
  Vector3 minMaxVisual[2];
  int32_t loadFlags = 0;
  uint32_t andHints = 0;
  uint32_t orHints = 0;
  bool levelsOnDemand = false;
  Vector3 geometryCenter;
  uint32_t color = 0xff000000u;
  uint32_t colorTop = 0xff000000u;
  float viewDensity = -100.0f;
  std::array<float, kMaxLevels> resolutions{};
  std::array<Ref<ShapeRef>, kMaxLevels> levels;
  int32_t levelCount = 0;
  RString name;
  // The key the model bank entered it under; empty for a model it did not.
  InternedString bankName;
  int32_t bankFlags = 0;
  // 0 until chosen: 1 animated on the processor, 5 by the device, 3 static.
  int32_t vertexBufferKind = 0;

  // Centres, physics and thermal values.
  Vector3 boundingCenter;
  Vector3 boundingCenterCheck;
  Vector3 boundingCenterLoaded;
  Vector3 geometryBoxCenter;
  Ref<zrn::FireGeometry> physicsGeometryAlt;
  Ref<zrn::BulletObjectGeometry> physicsGeometry;
  Vector3 centerOfMass;
  Matrix3 invInertia = IdentityMatrix();
  Matrix3 inertia = IdentityMatrix();
  float lodDensityRatio = 1.0f;
  std::array<float, 6> thermal{};
  float mass = 0.0f;
  float invMass = 1e10f;
  float armor = 200.0f;
  float invArmor = 0.005f;
  float logArmor = 0.0f;
  AutoArray<float> pointMasses;

  // Special levels.
  int8_t memoryLevel = -1;
  int8_t geometryLevel = -1;
  int8_t fireGeometryLevel = -1;
  int8_t viewGeometryLevel = -1;
  int8_t viewPilotGeometryLevel = -1;
  int8_t viewGunnerGeometryLevel = -1;
  int8_t viewCargoGeometryLevel = -1;
  std::array<int8_t, 3> extraSpecialLevels{-1, -1, -1};
  int8_t landContactLevel = -1;
  int8_t roadwayLevel = -1;
  int8_t pathsLevel = -1;
  int8_t hitpointsLevel = -1;
  int8_t firstShadowVolumeLevel = -1;
  int8_t shadowVolumeLevelCount = 0;
  int8_t firstShadowBufferLevel = -1;
  int8_t shadowBufferLevelCount = 0;
  int8_t wreckLevel = -1;
  int8_t shadowLevel = 0;
  bool hybridShadow = false;
  int8_t firstSpecialLevel = 0;

  // Drawing, shadow and map properties.
  bool autoCenter = true;
  bool lockAutoCenter = false;
  bool canOcclude = false;
  bool canBeOccluded = false;
  bool generateOffMeshConnections = true;
  bool forceNotAlpha = false;
  int32_t shadowBufferSource = 0;
  bool shadowVolumeAllowed = true;
  float shadowOffset = 3.4028235e38f;
  int32_t animationType = 0;
  Ref<ModelSkeletonSource> skeletonSource;
  Ref<Skeleton> skeleton;
  int32_t skeletonUses = 0;
  std::unique_ptr<ModelAnimations> animationHolder;
  std::unique_ptr<std::array<Vector3, 2>> treeCrown;
  bool usesSpecialMaterials = false;
  RString className;
  RString damageType;
  bool frequent = false;
  uint8_t mapType = 22;

  // Derived data.
  Ref<ConvexComponents> geometryComponents;
  Ref<ConvexComponents> viewComponents;
  Ref<ConvexComponents> fireComponents;
  Ref<ConvexComponents> viewPilotComponents;
  Ref<ConvexComponents> viewGunnerComponents;
  Ref<ConvexComponents> viewCargoComponents;
  Ref<RoadwayFaces> roadwayFaces;
  // The view geometry's outline edges, heaviest first.
  AutoArray<OccluderEdge> viewOccluders;
  AutoArray<Ref<ShapeOccluder>> occluders;
  AutoArray<Ref<ShapeOccluder>> proxyOccluders;
  AutoArray<LODShapeLoadHandler*> loadHandlers;
  std::unique_ptr<ModelDrawData> drawData;

 private:
  void TakeSkeletonUse(const Ref<Skeleton>& with);
  static Matrix3 IdentityMatrix() {
    Matrix3 identity;
    identity.SetIdentity();
    return identity;
  }
  void MakeLevelPermanent(int32_t index, bool keepInBank);
  bool FailSourceRead();
  void FinishSourceModel(int32_t autoCenterMode, const ModelConfig& config);
  // Releases every level reference; no levels afterwards.
  void ReleaseLevels();
  // Every special-level index, -1 when absent, and firstSpecialLevel.
  void ClearSpecialLevels();
  // Each distinct loaded level once, in slot order.
  template <class Visit>
  void ForEachLoadedLevel(Visit visit) const;

  mutable std::unique_ptr<LODShapeAnimatedView> animatedView_;
  // The last binarized read failed and left the failed model.
  bool failedRead_ = false;
  // While the destructor tells the load handlers, a reference they take
  // and give back must not release the model again.
  mutable bool destroying_ = false;
};

// The first of the levels [first, count) of the model whose face count is
// within the budget, else the one nearest the budget within the tolerance
// (the coarser of two equally near), else the last; -1 for an empty range.
// The area is the one the budget came from; it does not enter the choice.
int32_t PickLevelByFaces(const LODShape& model, float area, float budget, float tolerance,
                         int32_t first, int32_t count);

template <class Visit>
inline void LODShape::ForEachLoadedLevel(Visit visit) const {
  for (int32_t i = 0; i < levelCount; ++i) {
    Shape* const level = LevelShape(i);
    if (level == nullptr) continue;
    bool seen = false;
    for (int32_t j = 0; j < i && !seen; ++j) seen = LevelShape(j) == level;
    if (!seen) visit(i, *level);
  }
}
