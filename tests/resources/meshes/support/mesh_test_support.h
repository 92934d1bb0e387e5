/*
 * Gives the mesh tests their input and lets them see what a load did. Descriptions from BoxMesh
 * and ThreeBones are altered by a test, written to bytes by the mesh builder and read by LoadInto
 * into a mesh from NewMesh. CapturedLines and BoneTable act on state outside the mesh, so they
 * must be created before the load they are to affect. Each undoes its installation when it ends.
 */
#pragma once
// What the mesh tests share: captured log lines, an animation link that
// knows a few bones, and loading a mesh from the bytes the mesh builder
// writes.

#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/input_stream.h"
#include "resources/animation_link.h"
#include "resources/counted_ref.h"
#include "resources/meshes/mesh_object.h"
#include "src/system/engine_log.h"
#include "tools/mesh_builder/mesh_builder.h"

namespace zrn::mesh_test {

class CapturedLines {
 public:
  // Keeps the sink that was set before and clears lines left by an earlier test. The line store is
  // shared by all instances, so creating a second one also empties what the first has seen.
  CapturedLines() : previous_(SetEngineLogSink(&Capture)) { Clear(); }
  ~CapturedLines() { SetEngineLogSink(previous_); }
  CapturedLines(const CapturedLines&) = delete;
  CapturedLines& operator=(const CapturedLines&) = delete;

  static void Clear() {
    const std::lock_guard<std::mutex> hold(Lock());
    Lines().clear();
  }
  size_t Count(std::string_view text) const {
    const std::lock_guard<std::mutex> hold(Lock());
    size_t count = 0;
    // Adds 1 for each line that equals the whole text; a line that merely contains it counts 0.
    for (const std::string& line : Lines()) count += line == text;
    return count;
  }
  size_t CountContaining(std::string_view text) const {
    const std::lock_guard<std::mutex> hold(Lock());
    size_t count = 0;
    // A line counts once even if the text occurs in it twice.
    for (const std::string& line : Lines()) count += line.find(text) != std::string::npos;
    return count;
  }

 private:
  // The lock and the lines are static because the sink is a plain function with no object to reach
  // them through. The lock lets a line arrive from another thread while a test counts.
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Capture(uint32_t, uint32_t, const char* text) {
    const std::lock_guard<std::mutex> hold(Lock());
    Lines().emplace_back(text);
  }
  EngineLogSink previous_;
};

// Bones by name with their shared index and map slot.
class BoneTable final : public AnimationLink {
 public:
  // The two numbers are separate so a test can give two bones one shared index, or a bone a shared
  // index but no slot (-1).
  struct Entry {
    int32_t shared = -1;
    int32_t slot = -1;
  };
  // The destructor installs null, not an earlier link, so only one link should be alive at a time.
  explicit BoneTable(std::map<std::string, Entry, std::less<>> bones) : bones_(std::move(bones)) {
    InstallAnimationLink(this);
  }
  ~BoneTable() override { InstallAnimationLink(nullptr); }

  bool FindBoneEntry(std::string_view name, AnimationLinkBone& bone) const override {
    const auto found = bones_.find(name);
    if (found == bones_.end()) return false;
    bone = {found->second.shared, found->second.slot, false};
    return true;
  }
  int32_t FindBoneSlot(std::string_view name) const override {
    const auto found = bones_.find(name);
    return found != bones_.end() ? found->second.slot : -1;
  }
  void ResolveEvents(void*, std::span<const std::string_view>, std::span<int32_t> ids) const override {
    // Every event is answered with -1, whatever its name.
    for (int32_t& id : ids) id = -1;
  }
  void FireEvent(void*, int32_t, const void*) const override {}
  void DispatchAnimEvent(void*, int32_t, const void*) const override {}
  void NotifyAnimationSet(void*) const override {}
  const AnimationClipView* ClipView(const ResourceObject*) const override { return nullptr; }

 private:
  std::map<std::string, Entry, std::less<>> bones_;
};

// A new named mesh, one reference for the caller.
inline CountedRef<MeshObject> NewMesh(const char* name = "meshes/test.xob") {
  // The cast is unchecked and relies on the XOB loader creating a MeshObject.
  auto mesh = CountedRef<MeshObject>::Adopt(static_cast<MeshObject*>(XOBResourceLoader().CreateResource()));
  mesh->SetResourceName(ResourceName::FromName(name));
  return mesh;
}

inline bool LoadInto(MeshObject& mesh, const std::string& file) {
  // Pointer and size are passed, so zero bytes in the file do not cut it short.
  CBufferInputStream stream(file.data(), file.size());
  return mesh.LoadFromStream(stream);
}

// One level of one box part with material 0.
inline mesh_builder::MeshDescription BoxMesh() {
  mesh_builder::MeshDescription mesh;
  mesh.box = {-1, -1, -1, 1, 1, 1};
  mesh.materials = {"meshes/box"};
  mesh_builder::LevelDescription level;
  // The box part has 8 vertices and 36 indices, the numbers that the reader tests count with. Its
  // last argument is the material index, which refers to the single entry above.
  level.parts.push_back(mesh_builder::BoxPart(1, 1, 1, 0));
  mesh.levels.push_back(level);
  return mesh;
}

// Three bones: 0 the root, 1 and 2 its children.
inline std::vector<mesh_builder::BoneDescription> ThreeBones(const char* a = "pelvis", const char* b = "spine",
                                                             const char* c = "head") {
  std::vector<mesh_builder::BoneDescription> bones(3);
  bones[0].name = a;
  // The hierarchy is stored as first child and next sibling: bone 0 points to 1, and 1 points on
  // to 2. Positions are relative to the parent.
  bones[0].child = 1;
  bones[1].name = b;
  bones[1].next = 2;
  bones[1].position = {0, 1, 0};
  bones[2].name = c;
  bones[2].position = {0, 2, 0};
  return bones;
}

}  // namespace zrn::mesh_test
