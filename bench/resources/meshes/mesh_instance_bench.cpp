// Mesh instances and queries beside their peers, in one run:
//  - BM_BumpAnim: one update of two bump slots over a 60-bone instance,
//    every bone fading; BM_PlainBumpLoop: its peer, a loop that samples
//    the same tracks for the same bones and slerps and lerps the same fades
//    (target at most 1.5×);
//  - BM_GetSkinnedMesh: skinning a 4-bone, 5,000-vertex part;
//    BM_PlainSkinLoop: its peer, the same blended transforms in a plain
//    loop (target at most 1.2×);
//  - BM_TraceMesh: a segment down through a rigid 10,000-triangle mesh;
//    BM_PlainMollerTrumbore: its peer, a Möller–Trumbore loop over the
//    same triangles (target at most 1.5×).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/input_stream.h"
#include "resources/animation_link.h"
#include "resources/meshes/mesh_instance.h"
#include "src/base_world/entity.h"
#include "tools/mesh_builder/mesh_builder.h"

namespace zrn {
namespace {

// Times animation updates, skinning and segment traces of a mesh against hand-written loops over
// equal data. Each benchmark builds its own scene struct ahead of its timed loop: the scene fills
// a mesh description, Load writes it to bytes in memory and reads them back as a mesh object, and
// the loop then calls that object or does the same work by hand. Random values come from fixed
// seeds, so the two benchmarks of a pair get the same input.
constexpr int32_t kFrames = 32;
constexpr uint32_t kBones = 60;

// A track of one key a frame: positions lerped, rotations normalised-lerped.
class KeyedTrack final : public AnimationTrackView {
 public:
  explicit KeyedTrack(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1, 1);
    for (int32_t f = 0; f < kFrames; ++f) {
      // Braced initialisers are evaluated left to right, so the draws fall in a fixed order and a
      // seed gives the same keys to both benchmarks of a pair.
      Quaternion q{value(random), value(random), value(random), value(random)};
      rotations_.push_back(q.Normalize());
      positions_.push_back({value(random), value(random), value(random)});
    }
  }
  // The frames index the key arrays unchecked, so both must lie in 0 to 31. Time is counted in
  // frames: time 3.25 with f0 3 and f1 4 gives u 0.25, three quarters of key 3 and one quarter of
  // key 4. Seven floats are written, the rotation first and then the position; the hint is left
  // untouched.
  void SampleFull(float* out, int32_t f0, int32_t f1, float time, AnimationKeyHint&) const override {
    const float u = time - static_cast<float>(f0);
    const Quaternion& a = rotations_[static_cast<size_t>(f0)];
    const Quaternion& b = rotations_[static_cast<size_t>(f1)];
    // A weighted sum of two different unit quaternions is shorter than 1, so it is scaled back to
    // a rotation.
    const Quaternion q = (a * (1 - u) + b * u).Normalize();
    const Vector3 p = positions_[static_cast<size_t>(f0)] * (1 - u) + positions_[static_cast<size_t>(f1)] * u;
    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    out[4] = p.x, out[5] = p.y, out[6] = p.z;
  }
  void SampleRotation(float* out, int32_t f0, int32_t f1, float time) const override {
    // SampleFull writes seven floats, while the caller of this method gets four, hence the local
    // buffer.
    float pose[7];
    AnimationKeyHint hint;
    SampleFull(pose, f0, f1, time, hint);
    std::memcpy(out, pose, 4 * sizeof(float));
  }
  void FirstKey(float* out) const override {
    AnimationKeyHint hint;
    SampleFull(out, 0, 0, 0, hint);
  }
  void LastKey(float* out) const override {
    AnimationKeyHint hint;
    // Time equals f0 here, so u is 0 and the blend yields key 31 alone; FirstKey does the same
    // with key 0.
    SampleFull(out, kFrames - 1, kFrames - 1, kFrames - 1, hint);
  }

 private:
  std::vector<Quaternion> rotations_;
  std::vector<Vector3> positions_;
};

class Clip final : public ResourceObject, public AnimationClipView {
 public:
  static const inline TypeInfo kTypeInfo{"BenchClip"};
  explicit Clip(uint32_t seed) {
    // Neighbouring seeds give each bone its own keys: Clip(1) uses seeds 1 to 60 and Clip(100)
    // uses 100 to 159, so the two clips share no track.
    for (uint32_t bone = 0; bone < kBones; ++bone) tracks_.push_back(std::make_unique<KeyedTrack>(seed + bone));
  }
  // Type identity is the address of kTypeInfo, not its text. ClipView relies on this test before
  // it casts.
  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BenchClip"; }
  int32_t FrameCount() const override { return kFrames; }
  int32_t EventCount() const override { return 0; }
  // An index outside 0 to 59 yields null. The clip keeps ownership of the track, so the pointer is
  // good only while the clip lives.
  const AnimationTrackView* GetTrackView(int32_t shared) const override {
    return shared >= 0 && static_cast<uint32_t>(shared) < kBones ? tracks_[static_cast<size_t>(shared)].get() : nullptr;
  }

 private:
  // Being private, it rules out clips on the stack; the scene hands new ones to a CountedRef
  // instead.
  ~Clip() override = default;
  std::vector<std::unique_ptr<KeyedTrack>> tracks_;
};

// Bone "b<i>" is shared index i.
class Link final : public AnimationLink {
 public:
  Link() { InstallAnimationLink(this); }
  // Installs null, not the link that was there before, so the lifetimes of two links should not
  // overlap.
  ~Link() override { InstallAnimationLink(nullptr); }
  // "b12" gives index 12 for both numbers of the entry. The text after the b must begin with a
  // number, because std::stoi throws otherwise; the index has no upper bound here, and
  // GetTrackView answers null for one past the last track.
  bool FindBoneEntry(std::string_view name, AnimationLinkBone& bone) const override {
    if (name.size() < 2 || name[0] != 'b') return false;
    const int32_t index = std::stoi(std::string(name.substr(1)));
    bone = {index, index, false};
    return true;
  }
  int32_t FindBoneSlot(std::string_view) const override { return -1; }
  void ResolveEvents(void*, std::span<const std::string_view>, std::span<int32_t> ids) const override {
    for (int32_t& id : ids) id = -1;
  }
  void FireEvent(void*, int32_t, const void*) const override {}
  void DispatchAnimEvent(void*, int32_t, const void*) const override {}
  void NotifyAnimationSet(void*) const override {}
  const AnimationClipView* ClipView(const ResourceObject* resource) const override {
    // The cast goes down to Clip first, and the return converts that to AnimationClipView, a
    // second base at another address within the object. A null result stays null through the
    // conversion.
    return resource != nullptr && resource->IsKindOf(&Clip::kTypeInfo) ? static_cast<const Clip*>(resource) : nullptr;
  }
};

CountedRef<MeshObject> Load(const mesh_builder::MeshDescription& description) {
  auto mesh = CountedRef<MeshObject>::Adopt(static_cast<MeshObject*>(XOBResourceLoader().CreateResource()));
  mesh->SetResourceName(ResourceName::FromName("bench/mesh.xob"));
  const std::string file = mesh_builder::WriteXob(description);
  CBufferInputStream stream(file.data(), file.size());
  // A failed load ends the process, so no benchmark can time a half-read mesh.
  if (!mesh->LoadFromStream(stream)) std::abort();
  return mesh;
}

// ---- bump animation -----------------------------------------------------------------------------

// A chain of 60 bones, each the child of the one before.
mesh_builder::MeshDescription Chain() {
  mesh_builder::MeshDescription mesh;
  mesh.box = {-1, -1, -1, 1, 1, 1};
  mesh.materials = {"meshes/bench"};
  mesh_builder::LevelDescription level;
  level.parts.push_back(mesh_builder::BoxPart(1, 1, 1, 0));
  mesh.levels.push_back(level);
  for (uint32_t b = 0; b < kBones; ++b) {
    mesh_builder::BoneDescription bone;
    bone.name = "b" + std::to_string(b);
    bone.position = {0, 0.1f, 0};
    // Bone 0 gets child 1 and bone 58 gets child 59; bone 59 has no successor and keeps the
    // default.
    if (b + 1 < kBones) bone.child = static_cast<uint16_t>(b + 1);
    mesh.bones.push_back(bone);
  }
  return mesh;
}

struct BumpScene {
  BumpScene() {
    BoneMask low;
    BoneMask high;
    // Bones 0 to 39 go to the first slot and 40 to 59 to the second. Bone 10 is then added to the
    // second mask too, so the slots overlap on one bone.
    for (uint32_t b = 0; b < kBones; ++b) (b < 40 ? low : high).set(b);
    high.set(10);
    instance.SetAnim(0, first.Get(), nullptr, 0, low, 1, 0);
    instance.SetAnim(1, second.Get(), nullptr, 0, high, 1, 0);
    BoneMask all;
    for (uint32_t b = 0; b < kBones; ++b) all.set(b);
    // A fade far longer than the run, so that every update blends.
    instance.BlendOutBones(all, 1e9f);
  }
  // Members are built in the order written and destroyed in reverse. The link comes first so that
  // it is installed while the mesh loads and the slots are set, and the instance comes after the
  // mesh it is built from.
  Link link;
  CountedRef<MeshObject> mesh = Load(Chain());
  CountedRef<Clip> first = CountedRef<Clip>::Adopt(new Clip(1));
  CountedRef<Clip> second = CountedRef<Clip>::Adopt(new Clip(100));
  MeshObjectAnimatedInstance instance{*mesh};
  Entity entity;
};

void BM_BumpAnim(benchmark::State& state) {
  BumpScene scene;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.mesh->BumpAnim(&scene.entity, scene.instance, 0.013f, nullptr));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BumpAnim);

void BM_PlainBumpLoop(benchmark::State& state) {
  BumpScene scene;
  std::vector<MeshInstancePose> poses(kBones);
  std::vector<MeshInstancePose> fades(kBones);
  // Each fade starts from a default pose and has the same length as the one BumpScene asks for.
  for (MeshInstancePose& fade : fades) fade.blend = 1e9f;
  std::vector<AnimationKeyHint> hints(kBones);
  // The tracks are reached through the clip interface, as the slots reach them.
  const AnimationClipView* first = scene.first.Get();
  const AnimationClipView* second = scene.second.Get();
  // Makes the pointers opaque to the optimiser, which could otherwise see the final class Clip
  // behind them and inline the track lookup.
  benchmark::DoNotOptimize(first);
  benchmark::DoNotOptimize(second);
  float time = 0;
  for (auto _ : state) {
    time += 0.013f;
    // Subtracting 31 keeps the fraction: 31.005 becomes about 0.005. A time of exactly 31 is let
    // through, and the next line then holds the second frame at 31, as there is no key 32.
    if (time > kFrames - 1) time -= kFrames - 1;
    const auto f = static_cast<int32_t>(time);
    const int32_t next = f + 1 > kFrames - 1 ? f : f + 1;
    for (uint32_t b = 0; b < kBones; ++b) {
      const AnimationClipView& clip = b < 40 ? *first : *second;
      float sampled[7];
      clip.GetTrackView(static_cast<int32_t>(b))->SampleFull(sampled, f, next, time, hints[b]);
      MeshInstancePose& pose = poses[b];
      pose.pose.rotation = {sampled[0], sampled[1], sampled[2], sampled[3]};
      pose.pose.position = {sampled[4], sampled[5], sampled[6]};
      // Neighbouring floats near 1e9 lie 64 apart, so taking off at most 31 rounds back to 1e9.
      // Hence x and the smoothstep weight w are both 1 throughout the run, and the lerp and slerp
      // are still carried out for each bone.
      pose.blend = 1e9f - time;
      const float x = pose.blend / fades[b].blend;
      const float w = 3 * x * x - 2 * x * x * x;
      pose.pose.position = pose.pose.position + (fades[b].pose.position - pose.pose.position) * w;
      pose.pose.rotation = QuaternionSlerp(pose.pose.rotation, fades[b].pose.rotation, w);
    }
    benchmark::DoNotOptimize(poses.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainBumpLoop);

// ---- skinning ---------------------------------------------------------------------------------------

constexpr uint32_t kSkinVertices = 5000;

struct SkinScene {
  SkinScene() {
    mesh_builder::MeshDescription description;
    description.box = {-1, -1, -1, 1, 1, 1};
    description.materials = {"meshes/bench"};
    for (int b = 0; b < 4; ++b) {
      mesh_builder::BoneDescription bone;
      bone.name = "b" + std::to_string(b);
      // The four bones are linked by next, not by child as in Chain; the last keeps its default.
      if (b + 1 < 4) bone.next = static_cast<uint16_t>(b + 1);
      description.bones.push_back(bone);
    }
    mesh_builder::PartDescription part;
    part.streams = 0x01 | 0x10;
    part.material = 0;
    part.box = {-1, -1, -1, 1, 1, 1};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1, 1);
    for (uint32_t v = 0; v < kSkinVertices; ++v) {
      part.positions.push_back({value(random), value(random), value(random)});
      // Vertex v uses record v, so no record is shared and 5,000 of them have to be blended.
      part.positionSkinRecords.push_back(v);
      // The first weight lies between 0.4 and 0.6. Three weights are stored and the fourth is what
      // remains: 0.5 gives 0.25 and 0.125, which leaves 0.125.
      const float w0 = 0.4f + 0.2f * (value(random) + 1) / 2;
      part.skinRecords.push_back({{0, 1, 2, 3}, {w0, (1 - w0) / 2, (1 - w0) / 4}});
    }
    // Makes 1,666 separate triangles from vertices 0 to 4997; the last two vertices belong to
    // none. The indices fit in 16 bits.
    for (uint32_t t = 0; t + 2 < kSkinVertices; t += 3)
      for (uint32_t corner = t; corner < t + 3; ++corner) {
        part.positionIndices.push_back(static_cast<uint16_t>(corner));
        part.renderIndices.push_back(static_cast<uint16_t>(corner));
      }
    part.boneList = {0, 1, 2, 3};
    part.bonesPerVertex = 4;
    mesh_builder::LevelDescription level;
    level.parts.push_back(part);
    description.levels.push_back(level);
    mesh = Load(description);
    for (int b = 0; b < 4; ++b) {
      // The bones differ so that blending them matters: bone 2 gets scale 1.2, an x offset of 2
      // and 0.4 of z added to y.
      palette[b].m[0][0] = palette[b].m[1][1] = palette[b].m[2][2] = 1 + 0.1f * b;
      palette[b].m[0][3] = static_cast<float>(b);
      palette[b].m[1][2] = 0.2f * b;
    }
  }
  CountedRef<MeshObject> mesh;
  SkinPaletteEntry palette[4];
  // GetSkinnedMesh receives a bare pointer without a size, so this must hold an element for each
  // vertex of the part.
  std::vector<SkinnedPosition> out = std::vector<SkinnedPosition>(kSkinVertices);
};

void BM_GetSkinnedMesh(benchmark::State& state) {
  SkinScene scene;
  for (auto _ : state) {
    scene.mesh->GetSkinnedMesh(0, 0, scene.palette, scene.out.data());
    benchmark::DoNotOptimize(scene.out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GetSkinnedMesh);

void BM_PlainSkinLoop(benchmark::State& state) {
  SkinScene scene;
  const MeshPart& part = *scene.mesh->Part(0, 0);
  // Allocated ahead of the timed loop, so that the figure holds arithmetic and no allocation.
  std::vector<SkinPaletteEntry> blended(part.skinRecordCount);
  for (auto _ : state) {
    for (uint32_t i = 0; i < part.skinRecordCount; ++i) {
      // A record is 16 bytes: four bone indices of one byte, then three floats from byte 4. Record
      // 2 starts at byte 32. The floats are copied out with memcpy because a byte array promises
      // no float alignment.
      const uint8_t* const record = &part.skinRecords[16ull * i];
      float w[3];
      std::memcpy(w, record + 4, sizeof w);
      const float weights[4] = {w[0], w[1], w[2], 1 - w[0] - w[1] - w[2]};
      SkinPaletteEntry& m = blended[i];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
          float sum = 0;
          for (int k = 0; k < 4; ++k) sum += weights[k] * scene.palette[record[k]].m[r][c];
          m.m[r][c] = sum;
        }
    }
    for (uint32_t v = 0; v < part.vertexCount; ++v) {
      const MeshPosition& p = part.positions[v];
      const SkinPaletteEntry& m = blended[p.skinRecord];
      // Column 3 is the translation, so it is added without a factor.
      scene.out[v] = {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
                      m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
                      m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3], 0};
    }
    benchmark::DoNotOptimize(scene.out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainSkinLoop);

// ---- traces -------------------------------------------------------------------------------------------

// 50 × 100 quads of a gently waved sheet: 10,000 triangles in one part.
struct TraceScene {
  TraceScene() {
    mesh_builder::MeshDescription description;
    description.box = {-25, -1, -50, 25, 1, 50};
    description.materials = {"meshes/bench"};
    mesh_builder::PartDescription part;
    part.streams = 0x01;
    part.material = 0;
    part.box = description.box;
    constexpr int kX = 50, kZ = 100;
    for (int z = 0; z <= kZ; ++z)
      for (int x = 0; x <= kX; ++x)
        part.positions.push_back({static_cast<float>(x - kX / 2), 0.3f * std::sin(0.7f * x + 0.3f * z),
                                  static_cast<float>(z - kZ / 2)});
    for (int z = 0; z < kZ; ++z)
      for (int x = 0; x < kX; ++x) {
        // Rows hold 51 vertices, one more than the quads. For x 3 and z 2, at(1, 0) is 2 * 51 + 3
        // + 1 = 106. The largest index, 5150, fits in 16 bits.
        const auto at = [&](int dx, int dz) { return static_cast<uint16_t>((z + dz) * (kX + 1) + x + dx); };
        // The two triangles of a quad share the edge from at(0, 1) to at(1, 0) and are wound
        // alike, so both face up towards the start of the segment.
        for (const uint16_t index : {at(0, 0), at(0, 1), at(1, 0), at(1, 0), at(0, 1), at(1, 1)}) {
          part.positionIndices.push_back(index);
          part.renderIndices.push_back(index);
        }
      }
    mesh_builder::LevelDescription level;
    level.parts.push_back(part);
    description.levels.push_back(level);
    mesh = Load(description);
  }
  CountedRef<MeshObject> mesh;
  Entity entity;
  // The segment meets the sheet near x 0.325 and z 0.65, inside a triangle and not on a shared
  // edge.
  const Vector3 start{0.3f, 10, 0.7f};
  const Vector3 end{0.35f, -10, 0.6f};
};

void BM_TraceMesh(benchmark::State& state) {
  TraceScene scene;
  MeshSurfaceHit hit;
  for (auto _ : state) benchmark::DoNotOptimize(scene.mesh->TraceMesh(scene.entity, nullptr, scene.start, scene.end, hit));
  // Traces once more outside the timing, so that a quick miss is reported as an error and not as a
  // good figure.
  if (!scene.mesh->TraceMesh(scene.entity, nullptr, scene.start, scene.end, hit)) state.SkipWithError("no hit");
}
BENCHMARK(BM_TraceMesh);

void BM_PlainMollerTrumbore(benchmark::State& state) {
  TraceScene scene;
  const MeshPart& part = *scene.mesh->Part(0, 0);
  const Vector3 d = scene.end - scene.start;
  const float len = std::sqrt(d.Dot(d));
  // With a unit direction, the distances below are in mesh units and compare directly with len.
  const Vector3 dir = d * (1 / len);
  for (auto _ : state) {
    // Starting from the segment's length rejects hits beyond its end.
    float best = len;
    for (uint32_t t = 0; t < part.triangleCount; ++t) {
      const MeshPosition& pa = part.positions[part.positionIndices[3 * t]];
      const MeshPosition& pb = part.positions[part.positionIndices[3 * t + 1]];
      const MeshPosition& pc = part.positions[part.positionIndices[3 * t + 2]];
      const Vector3 a{pa.x, pa.y, pa.z};
      const Vector3 e1 = Vector3{pb.x, pb.y, pb.z} - a;
      const Vector3 e2 = Vector3{pc.x, pc.y, pc.z} - a;
      const Vector3 q = dir.Cross(e2);
      const float det = e1.Dot(q);
      // A determinant near zero means the segment runs almost parallel to the triangle, and
      // dividing by it would blow up. Taking the absolute value lets both faces be hit.
      if (std::fabs(det) < 3.125e-5f) continue;
      const Vector3 s = scene.start - a;
      const float u = s.Dot(q) / det;
      if (u < 0 || u > 1) continue;
      const Vector3 r = s.Cross(e1);
      const float v = dir.Dot(r) / det;
      // The point is inside only if u and v are not negative and sum to at most 1: 0.65 and 0.2
      // pass, 0.65 and 0.4 do not.
      if (v < 0 || u + v > 1) continue;
      const float distance = e2.Dot(r) / det;
      if (distance >= 0 && distance < best) best = distance;
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_PlainMollerTrumbore);

}  // namespace
}  // namespace zrn
