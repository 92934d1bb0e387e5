/*
 * Turns the engine calls made by model drawing into data a test can compare: most overrides append
 * a text to one shared list, so the hardware and software paths can be checked for order together.
 * Decal sections go to a list of their own, and the two yes/no queries leave no entry. Public
 * flags, set by the test before it draws, choose the answers the drawing code gets.
 */
#pragma once
// A drawing engine for the models' tests: it notes every drawing call in
// order as a short text, makes a buffer when asked to, begins a mesh's
// sections when told to, and is installed for its lifetime.

#include <string>
#include <vector>

#include "models/face_array.h"
#include "models/model_engine_link.h"
#include "models/shape_draw.h"

namespace models_test {

class RecordingEngineLink final : public ModelEngineLink {
 public:
  // previous_ is declared last, so the flags and lists are already initialised when this object
  // becomes the installed link.
  RecordingEngineLink() : previous_(InstallModelEngineLink(this)) {}
  // Nested recorders must end in reverse order of creation, or an outdated link is put back.
  ~RecordingEngineLink() override { InstallModelEngineLink(previous_); }
  RecordingEngineLink(const RecordingEngineLink&) = delete;
  RecordingEngineLink& operator=(const RecordingEngineLink&) = delete;

  bool IsDrawThreadActive() override { return drawThreadActive; }
  bool AllowsVertexBuffers() override { return allowsBuffers; }
  Ref<EngineVertexBuffer> CreateVertexBuffer(Shape& level, int32_t kind, bool skinned) override {
    calls.push_back("create " + std::to_string(kind) + (skinned ? " skinned" : ""));
    // The request is noted even when makesBuffers is false and the caller gets a null Ref.
    return makesBuffers ? Ref<EngineVertexBuffer>(new EngineVertexBuffer) : nullptr;
  }
  void RefreshVertexBuffer(Shape& level) override { calls.push_back("refresh"); }
  void ReleaseVertexBuffer(EngineVertexBuffer* buffer) override { calls.push_back("release"); }
  void BeginMesh(const ShapeDrawCall& call) override { calls.push_back("begin mesh"); }
  bool BeginMeshSections(const ShapeDrawCall& call, const void* instancing, const Shape& level,
                         int32_t bias) override {
    // Bias 2 with instancing data gives "begin sections 2 instanced"; with null instancing the
    // suffix is dropped.
    calls.push_back("begin sections " + std::to_string(bias) +
                    (instancing != nullptr ? " instanced" : ""));
    return beginsSections;
  }
  void DrawDecalSection(const ShapeDrawCall& call, const Shape& level,
                        const SectionDecalDraw& section) override {
    // Kept whole rather than as text, so its position among the entries in calls is not recorded.
    decals.push_back(section);
  }
  void DrawSection(const ShapeDrawCall& call, const Shape& level, int32_t section,
                   int32_t bias) override {
    calls.push_back("section " + std::to_string(section) + " " + std::to_string(bias));
  }
  void EndMesh(const ShapeDrawCall& call, const Shape& level) override {
    calls.push_back("end mesh");
  }
  void PrepareMeshSW(int32_t context, uint32_t drawFlags) override {
    calls.push_back("prepare sw");
  }
  void SetBias(int32_t context, int32_t bias) override {
    calls.push_back("bias " + std::to_string(bias));
  }
  bool BeginMeshSW(int32_t context, const ClipVertexTable& table, uint32_t drawFlags) override {
    calls.push_back("begin sw");
    return beginsSections;
  }
  void DrawClippedPolygon(int32_t context, const SectionTextureState& texture,
                          TexMaterial* material, uint32_t flags) override {
    calls.push_back("polygon " + std::to_string(flags));
  }
  void DrawSectionSW(const FaceArray& faces, int32_t begin, int32_t end) override {
    calls.push_back("sw section " + std::to_string(begin) + " " + std::to_string(end));
    // Keeps only the address, to tell which face data was drawn; it owns nothing, so dereference
    // it only while that data lives.
    drawnFaces.push_back(faces.faces.Get());
  }
  void EndMeshSW(int32_t context, const ClipVertexTable& table) override {
    calls.push_back("end sw");
  }

  bool drawThreadActive = false;
  bool allowsBuffers = true;
  bool makesBuffers = true;
  // Answers both BeginMeshSections and BeginMeshSW.
  bool beginsSections = true;
  std::vector<std::string> calls;
  std::vector<SectionDecalDraw> decals;
  std::vector<const FaceData*> drawnFaces;

 private:
  ModelEngineLink* previous_;
};

}  // namespace models_test
