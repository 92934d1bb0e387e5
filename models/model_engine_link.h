#pragma once
// What the models ask of the drawing engine, which lives in a layer above
// them. The base class gives the answers of the dedicated server's engine,
// which draws nothing: no level is resident in video memory, every level is
// counted when locked, the water and point shaders are not supported, no
// material needs engine flags, no shadows, and releasing a buffer does
// nothing. The engine installs itself through InstallModelEngineLink.

#include <cstdint>

#include "core/ref_count.h"
#include "core/math/vector3.h"
#include "models/vertex_table.h"
#include "textures/texture.h"

class Shape;
class TexMaterial;
class VertexTable;
class ClipVertexTable;
struct FaceArray;
struct SectionDecalDraw;
struct SectionTextureState;
struct ShapeDrawCall;
struct SoftwareScreen;

// A drawing buffer made from a vertex table; the server's engine makes none.
class EngineVertexBuffer : public RefCount {
 public:
  // The table the buffer was made from lets go of it.
  virtual void DetachFromTable(const VertexTable& table) {}
};

class ModelEngineLink {
 public:
  virtual ~ModelEngineLink() = default;

  // Whether the level's geometry is held by the engine itself.
  virtual bool IsLevelResident(const Shape& level) { return false; }
  // When on, level and geometry locks are not counted and every level counts
  // as locked.
  virtual bool KeepsEveryLevelResident() { return false; }
  // While the drawing thread runs, geometry locks are not counted.
  virtual bool IsDrawThreadActive() { return false; }
  virtual bool IsVertexShaderSupported(int32_t vertexShaderId);
  virtual uint32_t MaterialEngineFlags(const TexMaterial* material) { return 0; }
  virtual bool CanUseShadowBuffer(int32_t quality) { return false; }
  virtual bool CanUseShadowVolume(int32_t quality) { return false; }
  virtual void ReleaseVertexBuffer(EngineVertexBuffer* buffer) {}
  // The drawing buffer of a mesh built in memory (of the kind: 0 a plain
  // static mesh, 4 the deep-water floor); the server's engine makes none.
  virtual Ref<EngineVertexBuffer> MakeVertexBuffer(Shape& mesh, int32_t kind) { return nullptr; }
  // The texture of faces that name neither texture nor material; the
  // server's engine loads no core textures, so none.
  virtual Ref<Texture> DefaultTexture() { return nullptr; }
  // The vertex declaration bits the material's shaders need: the vertex
  // shader's declaration mask, plus 0x8 when a stage reads the second
  // coordinate set. The server's engine maps every vertex shader to the
  // plain declaration (position, normal, one coordinate set).
  virtual uint32_t VertexDeclarationNeeds(TexMaterial& material);
  // The texture at the material's normal-map stage; the server's engine
  // keeps none.
  virtual Texture* NormalMapTexture(TexMaterial& material) { return nullptr; }
  // One triangle corner's tangent pair: the directions in which u and v
  // grow at positions[0], adjusted for a normal map of those bit depths.
  // The server's engine computes none and leaves the pair as it is.
  virtual void ComputeTangentCorner(uint32_t packedNormal, const Vector3 positions[3], const UVPair uvs[3],
                                    VertexTangentPair& out, int32_t firstDepth, int32_t secondDepth) {}

  // Drawing a level (models/shape_draw.h). The server's engine allows
  // buffers but makes none, and never begins a mesh's sections.
  virtual bool AllowsVertexBuffers() { return true; }
  virtual Ref<EngineVertexBuffer> CreateVertexBuffer(Shape& level, int32_t kind, bool skinned) {
    return nullptr;
  }
  virtual void RefreshVertexBuffer(Shape& level) {}
  virtual void BeginMesh(const ShapeDrawCall& call) {}
  // True when the sections may be drawn now; instancing is the object the
  // engine may draw instanced, or null.
  virtual bool BeginMeshSections(const ShapeDrawCall& call, const void* instancing,
                                 const Shape& level, int32_t bias) {
    return false;
  }
  virtual void DrawDecalSection(const ShapeDrawCall& call, const Shape& level,
                                const SectionDecalDraw& section) {}
  virtual void DrawSection(const ShapeDrawCall& call, const Shape& level, int32_t section,
                           int32_t bias) {}
  virtual void EndMesh(const ShapeDrawCall& call, const Shape& level) {}

  // The software vertex path (models/face_array.h); the server's engine
  // has none and never begins a software mesh.
  virtual void PrepareMeshSW(int32_t context, uint32_t drawFlags) {}
  virtual void SetBias(int32_t context, int32_t bias) {}
  virtual bool BeginMeshSW(int32_t context, const ClipVertexTable& table, uint32_t drawFlags) {
    return false;
  }
  virtual void DrawClippedPolygon(int32_t context, const SectionTextureState& texture,
                                  TexMaterial* material, uint32_t flags) {}
  virtual void DrawSectionSW(const FaceArray& faces, int32_t begin, int32_t end) {}
  virtual void EndMeshSW(int32_t context, const ClipVertexTable& table) {}
  // The viewport and depth settings of the context, its screen width, and
  // the height offsets of faces laid on the surface (the second for
  // shadows).
  virtual void GetSoftwareScreen(int32_t context, SoftwareScreen& out) {}
  virtual int32_t ScreenWidth() { return 160; }
  virtual float SurfaceZBias() { return 0.0f; }
  virtual float SurfaceZBiasAlt() { return 0.0f; }
};

// The installed link, else a stand-in with the base answers that reports its
// first use. Installing returns the previous link (null for the stand-in).
ModelEngineLink& GetModelEngineLink();
ModelEngineLink* InstallModelEngineLink(ModelEngineLink* link);
