// Drawing a mesh's levels: device buffers built once per level from the
// CPU arrays (then dropped where only drawing needed them), per-part
// culling and draw items with skinning palettes, and the dynamic decals of
// skinned parts drawn skinned.

#include "resources/meshes/mesh_render.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/profiler/profiler.h"
#include "resources/meshes/mesh_instance.h"
#include "resources/resource_manager.h"
#include "src/base_world/decals/decal.h"
#include "src/base_world/decals/decal_filing.h"
#include "src/base_world/entity.h"
#include "src/system/geometry_tests.h"

namespace zrn {
namespace mesh_render {

// The two-sided bits and the culled bits are the same value. DrawLevel reads it once for the
// facing test and once to decide whether a part of a small level still gets a box test, so a
// change to one has to consider the other.
constexpr uint32_t kMaterialSpecial = 0x800000;
constexpr uint32_t kMaterialFacing = 0x10000;
constexpr uint32_t kMaterialTwoSidedBits = 0x300;
constexpr uint32_t kMaterialCulled = 0x300;
constexpr uint32_t kComponentFadeLevels = 0x1000000;
constexpr size_t kFewParts = 30;

// Takes the pointer by reference and moves it on by four, so calls in a row lay fields end to end;
// memcpy leaves no alignment demand on the output.
void Put32(uint8_t*& out, uint32_t value) {
  std::memcpy(out, &value, 4);
  out += 4;
}

uint32_t Load32(const uint8_t* bytes) {
  uint32_t value = 0;
  std::memcpy(&value, bytes, 4);
  return value;
}

// Truncates rather than rounds: 0.5 gives 127.5 and so 127. The negated comparison also sends a
// NaN to 0, which keeps the cast in range.
uint8_t WeightByte(float weight) {
  const float scaled = weight * 255.0f;
  if (!(scaled > 0)) return 0;
  return scaled >= 255 ? 255 : static_cast<uint8_t>(scaled);
}

// Whether the box lies wholly outside one of the planes the mask selects.
bool Culled(const Aabb& box, const MeshRenderView& view, uint32_t planeMask) {
  for (uint32_t i = 0; i < view.planeCount && i < 6; ++i) {
    if ((planeMask & (1u << i)) == 0) continue;
    const MeshViewPlane& plane = view.planes[i];
    // The corner furthest along the normal.
    const Vector3 far{plane.normal.x >= 0 ? box.max.x : box.min.x, plane.normal.y >= 0 ? box.max.y : box.min.y,
                      plane.normal.z >= 0 ? box.max.z : box.min.z};
    // If even the furthest corner is behind the plane, the whole box is. With normal (1, 0, 0) and
    // distance 5, a box with max.x 4 gives -1 and is culled, one with max.x 6 gives 1 and passes.
    // A box outside only several planes taken together is kept. Box and planes must be in the same
    // space, here the camera-relative one of DrawLevel.
    if (plane.normal.Dot(far) - plane.distance < 0) return true;
  }
  return false;
}

// The level's render index lists (or position index lists) at each part's
// first index.
std::vector<uint16_t> CollectIndices(const MeshLOD& level) {
  // Starts as zeros, so ranges that no part fills hold index 0.
  std::vector<uint16_t> indices(level.indexTotal);
  for (const MeshPart& part : level.parts) {
    const std::vector<uint16_t>& list =
        (part.state & MeshPart::kDrawPositionIndices) != 0 ? part.positionIndices : part.renderIndices;
    // Cuts a list that would run past the level's total: with a total of 100, a first index of 90
    // and 30 entries, only 10 are copied.
    const size_t count = std::min<size_t>(list.size(), indices.size() - std::min<size_t>(part.firstIndex, indices.size()));
    std::copy_n(list.begin(), count, indices.begin() + part.firstIndex);
  }
  return indices;
}

// Puts each part at its own byte offset, whole or not at all. The check relies on
// GetVertexStrideB, which must therefore match the bytes WriteLayoutBVertices puts out per record;
// the sum is taken in 64 bits so that it can't wrap and pass.
void WriteLevelVertices(const MeshLOD& level, uint8_t* out) {
  for (const MeshPart& part : level.parts)
    if (part.offsetB + static_cast<uint64_t>(part.GetVertexStrideB()) * part.vertexRecordCount <= level.bytesB)
      WriteLayoutBVertices(part, out + part.offsetB);
}

}  // namespace mesh_render

// Turns an 11-11-10 bit packing into 10-10-10 by dropping the lowest bit of x and y; the top two
// bits end up zero. For example 0x80200400 holds 0x400, 0x400 and 0x200, and becomes 0x20080200
// with 0x200 in all three fields.
uint32_t RepackNormal(uint32_t packed) {
  const uint32_t x = (packed & 0x7FF) >> 1;
  const uint32_t y = ((packed >> 11) & 0x7FF) >> 1;
  const uint32_t z = (packed >> 22) & 0x3FF;
  return x | (y << 10) | (z << 20);
}

// Writes one device vertex per vertex record, not per position: a record's first word picks the
// position, normal and texture coordinates, so several records can share one vertex. A vertex
// takes 24 bytes plus 4 per texture coordinate set, and 8 more when skinned: 28 for an unskinned
// part with one set, 36 for a skinned one. The caller provides room for all of them.
void WriteLayoutBVertices(const MeshPart& part, uint8_t* out) {
  using mesh_render::Put32;
  // A part without texture coordinates still gets one slot, filled with 0, so the layout never
  // lacks the field.
  const uint32_t sets = std::max<uint32_t>(part.texCoordSets, 1);
  const bool skinned = part.skinned == 1;
  const uint32_t records = std::min<uint32_t>(part.vertexRecordCount, static_cast<uint32_t>(part.vertexRecords.size() / 12));
  for (uint32_t r = 0; r < records; ++r) {
    const uint8_t* const record = &part.vertexRecords[12ull * r];
    const uint32_t at = mesh_render::Load32(record);
    // An index past the table gives the default position, the origin with skin record 0, instead
    // of a read outside the array.
    const MeshPosition position = at < part.positions.size() ? part.positions[at] : MeshPosition{};
    std::memcpy(out, &position.x, 4);
    std::memcpy(out + 4, &position.y, 4);
    std::memcpy(out + 8, &position.z, 4);
    out += 12;
    Put32(out, RepackNormal(at < part.normals.size() ? part.normals[at] : 0));
    for (uint32_t set = 0; set < sets; ++set) {
      // The sets of a vertex lie side by side, two values each. Vertex 5 with 2 sets finds set 1
      // at 2 * (5 * 2 + 1) = 22, so values 22 and 23 go into the low and high half.
      const size_t texel = 2 * (static_cast<size_t>(at) * part.texCoordSets + set);
      uint32_t value = 0;
      if (set < part.texCoordSets && texel + 1 < part.texCoords.size())
        value = static_cast<uint32_t>(part.texCoords[texel]) | static_cast<uint32_t>(part.texCoords[texel + 1]) << 16;
      Put32(out, value);
    }
    // The record's third word goes out before its second; the order is part of the layout.
    Put32(out, RepackNormal(mesh_render::Load32(record + 8)));
    Put32(out, RepackNormal(mesh_render::Load32(record + 4)));
    if (skinned) {
      // These stay zero when the skin record lies outside the array, so the vertex keeps its full
      // size and those after it stay in place.
      uint8_t weights[4] = {};
      uint8_t bones[4] = {};
      if (16ull * position.skinRecord + 16 <= part.skinRecords.size()) {
        const uint8_t* const skin = &part.skinRecords[16ull * position.skinRecord];
        float w[3];
        std::memcpy(w, skin + 4, sizeof w);
        // The three stored weights go out in reverse order while the bone bytes keep theirs. The
        // fourth weight is what is left of 255, so it also takes up the truncation: stored 0.125,
        // 0.25 and 0.5 give 127, 63 and 31, leaving 34. Stored weights that sum past 255 leave 0.
        weights[0] = mesh_render::WeightByte(w[2]);
        weights[1] = mesh_render::WeightByte(w[1]);
        weights[2] = mesh_render::WeightByte(w[0]);
        const int rest = 255 - weights[0] - weights[1] - weights[2];
        weights[3] = static_cast<uint8_t>(std::max(rest, 0));
        std::memcpy(bones, skin, 4);
      }
      std::memcpy(out, weights, 4);
      std::memcpy(out + 4, bones, 4);
      out += 8;
    }
  }
}

// A null buffer is what makes DrawLevel build it again, and that reads the CPU arrays, so they
// have to be present by the next draw.
void MeshLOD::ReleaseBuffers() {
  indexBuffer.reset();
  vertexBuffer.reset();
}

// Runs once per part, guarded by the released flag. DrawLevel calls it only after both the index
// and the vertex data have been copied out, since the render indices go here too.
void MeshObject::ReleaseCpuGeometry(uint32_t levelIndex, uint32_t partIndex) {
  MeshLOD* const level = Level(levelIndex);
  MeshPart* const part = Part(levelIndex, partIndex);
  if (level == nullptr || part == nullptr) return;
  if ((part->state & (MeshPart::kCpuGeometryReleased | MeshPart::kDrawPositionIndices)) != 0 ||
      (flags_ & (kKeepCpuGeometry | kIndicesEveryFrame | kVerticesEveryFrame)) != 0)
    return;
  part->state |= MeshPart::kCpuGeometryReleased;
  // The finest loaded level keeps positions and position indices, because decals are skinned from
  // them there; kNoCpuGeometry gives up even that.
  const bool keep = levelIndex == FirstLoadedLevel() && (part->state & MeshPart::kNoCpuGeometry) == 0;
  const uint32_t before = part->GeometryBytes();
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  const auto release = [](auto& array) { std::remove_reference_t<decltype(array)>().swap(array); };
  if (!keep) release(part->positionIndices);
  // A part with weight groups keeps its positions, normals, texture coordinates and vertex records
  // at whatever level it is. Skin records are not released for any part and still count below.
  if (part->weightGroups.empty()) {
    if (!keep) release(part->positions);
    release(part->normals);
    release(part->texCoords);
    release(part->vertexRecords);
  }
  release(part->renderIndices);
  // What is left of the part's arrays by the same measure they were counted by.
  uint64_t after = 2ull * (part->positionIndices.size() + part->renderIndices.size()) + 16ull * part->positions.size() +
                   4ull * part->normals.size() + 2ull * part->texCoords.size() + part->vertexRecords.size() +
                   part->skinRecords.size();
  for (const MeshWeightGroup& group : part->weightGroups) after += 20ull * group.itemCount;
  // Both clamps guard unsigned counters: freed can't go negative, and the level's count can't wrap
  // below zero. With 5000 bytes before and 1600 after, 3400 come off the level, and off the shared
  // sum if the level is loaded.
  const int64_t freed = static_cast<int64_t>(before) - static_cast<int64_t>(std::min<uint64_t>(after, before));
  level->geometryBytes -= static_cast<uint32_t>(std::min<int64_t>(freed, level->geometryBytes));
  if (level->loaded) AddMeshGeometryBytes(-freed);
}

// Works request by request, so a false return can come after earlier requests have already been
// drawn.
bool MeshObject::Render(std::span<const MeshRenderRequest> requests, MeshRenderView& view, uint32_t pass) {
  for (const MeshRenderRequest& request : requests) {
    uint32_t levels[2] = {request.level, 0};
    uint32_t count = 1;
    // A second level is drawn only for a non-negative fade level that differs from the main one,
    // and only when the instance has the fade flag set.
    const bool fading = request.fadeLevel >= 0 && static_cast<uint32_t>(request.fadeLevel) != request.level &&
                        request.instance != nullptr &&
                        (request.instance->Flags() & mesh_render::kComponentFadeLevels) != 0;
    if (fading) levels[count++] = static_cast<uint32_t>(request.fadeLevel);
    // Checks both levels before drawing either, so a request with a missing level is not left half
    // drawn and the dereference below is valid.
    for (uint32_t i = 0; i < count; ++i) {
      MeshLOD* const level = Level(levels[i]);
      if (level == nullptr || level->parts.empty()) return false;
      // Drawn levels and the mesh stay in use for the resource manager.
      if (level->LastUsedFrame() != CurrentResourceFrame()) level->Touch(0);
    }
    if (LastUsedFrame() != CurrentResourceFrame()) Touch(0);
    Matrix4 transform = request.entity != nullptr ? request.entity->GetTransform() : kIdentityMatrix4;
    // Moves the origin to the eye. Culling and the facing test in DrawLevel depend on this, as
    // they take the camera to be at zero.
    transform.position = transform.position - view.eye;
    for (uint32_t i = 0; i < count; ++i) {
      MeshLOD& level = *Level(levels[i]);
      // Two render jobs never build one level's buffers at once.
      while (level.renderLock.exchange(true, std::memory_order_acquire)) {
      }
      // The two fades add up to 1: a request fade of 0.75 draws its main level at 0.75 and the
      // other at 0.25.
      DrawLevel(view, pass, request, transform, levels[i], i == 0 ? request.fade : 1 - request.fade);
      // The release store pairs with the acquire above, so the next job to enter sees the buffers
      // and part states written here.
      level.renderLock.store(false, std::memory_order_release);
    }
  }
  return true;
}

// Expects the caller to hold the level's renderLock: it creates buffers, clears upload flags and
// frees CPU arrays without any locking of its own.
void MeshObject::DrawLevel(MeshRenderView& view, uint32_t pass, const MeshRenderRequest& request,
                           const Matrix4& transform, uint32_t levelIndex, float fade) {
  MeshLOD* const level = Level(levelIndex);
  if (level == nullptr) return;
  MeshObjectInstance* const instance = request.instance;
  // Decals belong to the finest loaded level only, the one whose positions ReleaseCpuGeometry
  // keeps for them.
  const bool decals = levelIndex == FirstLoadedLevel() && instance != nullptr && instance->HasDecalLists() &&
                      request.distance < view.decalDistance;
  const char* const name = Name().Name() != nullptr ? Name().Name() : "";

  // Has to come before the vertex buffer step, which ends by releasing the render indices this
  // copies.
  if ((flags_ & kIndicesEveryFrame) == 0 && !level->indexBuffer) {
    const std::vector<uint16_t> indices = mesh_render::CollectIndices(*level);
    level->indexBuffer = view.CreateIndexBuffer(indices, false, name);
  }
  if ((flags_ & kVerticesEveryFrame) == 0 && !level->vertexBuffer) {
    std::vector<uint8_t> bytes(level->bytesB);
    mesh_render::WriteLevelVertices(*level, bytes.data());
    level->vertexBuffer = view.CreateVertexBuffer(bytes, false, name);
    for (uint32_t p = 0; p < level->parts.size(); ++p) {
      level->parts[p].state &= static_cast<uint16_t>(~MeshPart::kRecordUpload);
      ReleaseCpuGeometry(levelIndex, p);
    }
  }
  if ((flags_ & kIndicesEveryFrame) != 0) {
    // Rewritten from the lists whose upload flags are set.
    bool upload = !level->indexBuffer;
    for (const MeshPart& part : level->parts)
      upload = upload || (part.state & (MeshPart::kPositionIndexUpload | MeshPart::kRenderIndexUpload)) != 0;
    // One flagged part rewrites the whole level, as all parts share the buffer; that is why every
    // part's index flags are cleared afterwards. With no flag set, the buffer from an earlier draw
    // is used as it is.
    if (upload) {
      const std::vector<uint16_t> indices = mesh_render::CollectIndices(*level);
      if (!level->indexBuffer)
        level->indexBuffer = view.CreateIndexBuffer(indices, true, name);
      else if (!indices.empty())
        view.WriteBuffer(*level->indexBuffer, 0,
                         std::span(reinterpret_cast<const uint8_t*>(indices.data()), 2 * indices.size()));
      for (MeshPart& part : level->parts)
        part.state &= static_cast<uint16_t>(~(MeshPart::kPositionIndexUpload | MeshPart::kRenderIndexUpload));
    }
  }
  // Stays empty when the view returns less memory than asked for; the items then refer to the
  // level's vertex buffer instead.
  std::span<const uint8_t> frameVertices;
  if ((flags_ & kVerticesEveryFrame) != 0 && level->bytesB > 0) {
    const std::span<uint8_t> memory = view.AllocateFrameMemory(level->bytesB);
    if (memory.size() >= level->bytesB) {
      mesh_render::WriteLevelVertices(*level, memory.data());
      frameVertices = memory;
    }
  }

  // An instance brings its own materials, otherwise the mesh's first component data serves.
  // Without either the span is empty, and the slot check below skips every part.
  const VObjectComponentData* const data = instance != nullptr ? instance->ComponentData() : ComponentData(0);
  const auto materials =
      data != nullptr ? data->Materials() : std::span<const CountedRef<MaterialHandle>>();
  const bool wholyInside = (request.flags & MeshRenderRequest::kWhollyInside) != 0;
  const bool fewParts = level->parts.size() <= mesh_render::kFewParts;
  for (uint32_t p = 0; p < level->parts.size(); ++p) {
    MeshPart& part = level->parts[p];
    if (part.materialSlot < 0 || static_cast<size_t>(part.materialSlot) >= materials.size()) continue;
    const MaterialHandle* const material = materials[static_cast<size_t>(part.materialSlot)].Get();
    if (material == nullptr || (material->Flags() & kMaterialMissing) != 0) continue;
    if ((part.state & MeshPart::kNotDrawn) != 0) continue;
    if ((request.flags & MeshRenderRequest::kSpecialOnly) != 0 && (material->Flags() & mesh_render::kMaterialSpecial) == 0)
      continue;
    // Needs the first position, so a part whose positions were released skips this test and is
    // drawn from both sides.
    if (part.axis != nullptr && (material->Flags() & mesh_render::kMaterialFacing) != 0 &&
        (material->Flags() & mesh_render::kMaterialTwoSidedBits) != 0 && !part.positions.empty()) {
      // Drawn only from the front of the plane through its first position.
      const Vector3 first{part.positions[0].x, part.positions[0].y, part.positions[0].z};
      const Vector3 normal = transform.TransformDirection(part.axis->transform.orientation.Column(2));
      // The eye is at zero, so the negated point is the direction to it. A plane at (0, 0, 10)
      // with normal (0, 0, -1) gives 10 and is drawn; with normal (0, 0, 1) it gives -10 and is
      // skipped.
      if (normal.Dot(Vector3{} - transform.TransformPoint(first)) < 0) continue;
    }
    const bool skinned = part.skinned == 1;
    // A skinned part is never tested, because its box is placed by the entity's transform alone
    // and doesn't follow the bones. Up to 30 parts the test is also skipped unless the material
    // has one of the culled bits; from 31 on every unskinned part is tested.
    const bool testBox = !skinned && !wholyInside && !(fewParts && (material->Flags() & mesh_render::kMaterialCulled) == 0);
    if (testBox && mesh_render::Culled(TransformAabb(transform, part.box), view, request.planeMask)) continue;

    MeshDrawItem item;
    item.indexBuffer = level->indexBuffer.get();
    item.vertexBuffer = frameVertices.empty() ? level->vertexBuffer.get() : nullptr;
    item.frameVertices = frameVertices;
    item.firstIndex = part.firstIndex;
    item.stride = part.GetVertexStrideB();
    // Counts vertices, not bytes: offset 5600 at stride 28 is vertex 200. Frame memory holds the
    // whole level in the same layout, so the value fits both sources.
    item.vertexOffset = item.stride != 0 ? part.offsetB / item.stride : 0;
    item.triangleCount = part.triangleCount;
    item.vertexCount = part.vertexRecordCount;
    item.level = levelIndex;
    item.part = p;
    item.material = material;
    item.transform = transform;
    item.fade = fade;
    std::span<const SkinPaletteEntry> palette;
    // The kind check is what makes the cast valid. A skinned part without an animated instance, or
    // without enough frame memory, is still filed, with an empty palette, and its decals are then
    // left out.
    if (skinned && instance != nullptr && instance->IsKindOf(&MeshObjectAnimatedInstance::kTypeInfo) &&
        !part.boneList.empty()) {
      const auto& animated = static_cast<const MeshObjectAnimatedInstance&>(*instance);
      const uint32_t entries = static_cast<uint32_t>(std::min<size_t>(part.boneList.size(), kMaxSkinPalette));
      const std::span<uint8_t> memory = view.AllocateFrameMemory(entries * sizeof(SkinPaletteEntry));
      if (memory.size() >= entries * sizeof(SkinPaletteEntry)) {
        auto* const entriesAt = reinterpret_cast<SkinPaletteEntry*>(memory.data());
        BuildSkinPalette(levelIndex, p, animated.Matrices(), animated.BoneCount(), entriesAt);
        palette = std::span<const SkinPaletteEntry>(entriesAt, entries);
      }
    }
    item.palette = palette;
    view.FileItem(item, pass);

    const DecalGroup* const list = decals ? instance->DecalList(p) : nullptr;
    if (list != nullptr && list->Count() != 0) {
      // A skinned part's decals have to follow the bones, so they are rebuilt from this palette on
      // each draw; a rigid part's decals only need the transform.
      if (skinned)
        RenderDecals(view, pass, transform, levelIndex, p, *list, palette);
      else
        view.DrawRigidDecals(*list, transform, pass);
    }
  }
}

// Skins all positions of the part once, then gives each dynamic decal its own vertices in frame
// memory: triangle frames are averaged per mesh vertex, and positions are lifted along the
// averaged normal.
void MeshObject::RenderDecals(MeshRenderView& view, uint32_t pass, const Matrix4& transform, uint32_t levelIndex,
                              uint32_t partIndex, const DecalGroup& list, std::span<const SkinPaletteEntry> palette) {
  const ProfilerScope scope("zrn::MeshObject::RenderDecals", "DECAL_RENDER");
  const MeshPart* const part = Part(levelIndex, partIndex);
  if (part == nullptr || part->positions.empty() || palette.empty()) return;
  // Filled up to 256 entries because GetSkinnedMesh gets no palette length, and a bone byte can be
  // as high as 255.
  std::vector<SkinPaletteEntry> full(kMaxSkinPalette);
  std::copy(palette.begin(), palette.end(), full.begin());
  std::vector<SkinnedPosition> skinned(part->vertexCount);
  GetSkinnedMesh(levelIndex, partIndex, full.data(), skinned.data());
  const auto at = [&](uint16_t index) {
    return index < skinned.size() ? Vector3{skinned[index].x, skinned[index].y, skinned[index].z} : Vector3{};
  };
  // Three vectors a vertex, in the order normal, tangent, bitangent. Allocated once and zeroed for
  // each decal, so that one decal's triangles don't affect another's averages.
  std::vector<Vector3> sums(3ull * part->vertexCount);
  std::vector<uint32_t> added(part->vertexCount);
  for (Decal* decal = list.Oldest(); decal != nullptr; decal = decal->next) {
    if (decal->Kind() != DecalKind::kDynamic) continue;
    const auto& dynamic = static_cast<const DynamicDecal&>(*decal);
    decal->fade = 1;
    const std::vector<DynamicDecalVertex>& vertices = dynamic.vertices;
    // Drops a trailing incomplete triangle: 8 vertices count as 6.
    const size_t count = vertices.size() / 3 * 3;
    if (count == 0) continue;
    std::fill(sums.begin(), sums.end(), Vector3{});
    std::fill(added.begin(), added.end(), 0u);
    for (size_t t = 0; t < count; t += 3) {
      const DynamicDecalVertex* const corner = &vertices[t];
      TangentFrame frame;
      ComputeTriangleTangentFrame(frame, nullptr, at(corner[0].meshIndex), corner[0].u, corner[0].v,
                                  at(corner[1].meshIndex), corner[1].u, corner[1].v, at(corner[2].meshIndex),
                                  corner[2].u, corner[2].v);
      for (int k = 0; k < 3; ++k) {
        const uint16_t vertex = corner[k].meshIndex;
        if (vertex >= added.size()) continue;
        sums[3ull * vertex] += frame.normal;
        sums[3ull * vertex + 1] += frame.tangent;
        sums[3ull * vertex + 2] += frame.bitangent;
        ++added[vertex];
      }
    }
    const std::span<uint8_t> memory = view.AllocateFrameMemory(static_cast<uint32_t>(28 * count));
    // Too little memory skips this decal only; the next may still fit.
    if (memory.size() < 28 * count) continue;
    uint8_t* out = memory.data();
    for (size_t i = 0; i < count; ++i) {
      const DynamicDecalVertex& vertex = vertices[i];
      const uint16_t index = vertex.meshIndex;
      // Divides by the number of triangles that share the vertex and does not normalise: normals
      // (1, 0, 0) and (0, 1, 0) average to (0.5, 0.5, 0).
      const float share = index < added.size() && added[index] != 0 ? 1.0f / static_cast<float>(added[index]) : 0;
      const Vector3 normal = index < added.size() ? sums[3ull * index] * share : Vector3{};
      // Without the lift the decal would lie exactly in the mesh's surface. It is a full 0.125
      // where the triangles agree and less across an edge, about 0.088 for two normals at a right
      // angle.
      const Vector3 position = at(index) + normal * 0.125f;
      std::memcpy(out, &position.x, 4);
      std::memcpy(out + 4, &position.y, 4);
      std::memcpy(out + 8, &position.z, 4);
      for (int k = 0; k < 3; ++k) {
        const Vector3 axis = index < added.size() ? sums[3ull * index + k] * share : Vector3{};
        uint32_t packed = 0;
        for (int c = 0; c < 3; ++c) {
          // Maps -1, 0 and 1 to 0, 127 and 254, with x in the lowest byte and the top byte left
          // zero.
          const float scaled = (axis[c] + 1) * 127;
          const auto byte = static_cast<uint32_t>(std::clamp(scaled, 0.0f, 255.0f));
          packed |= byte << (8 * c);
        }
        std::memcpy(out + 12 + 4 * k, &packed, 4);
      }
      // Fixed point with 1024 steps per unit: 0.5 is stored as 512. Coordinates from -32 to just
      // under 32 fit and others are clamped, which keeps the cast to 16 bits defined.
      const auto u = static_cast<int16_t>(std::clamp(vertex.u * 1024, -32768.0f, 32767.0f));
      const auto v = static_cast<int16_t>(std::clamp(vertex.v * 1024, -32768.0f, 32767.0f));
      std::memcpy(out + 24, &u, 2);
      std::memcpy(out + 26, &v, 2);
      out += 28;
    }
    MeshDrawItem item;
    // Trimmed because the view may hand out more than was asked for. The vertices already lie
    // three to a triangle in drawing order, so no index buffer is set.
    item.frameVertices = memory.first(28 * count);
    item.triangleCount = static_cast<uint32_t>(count / 3);
    item.vertexCount = static_cast<uint32_t>(count);
    item.stride = 28;
    item.level = levelIndex;
    item.part = partIndex;
    // The decal's own material is read through the decal.
    item.material = nullptr;
    item.transform = transform;
    item.decal = decal;
    view.FileItem(item, pass);
  }
}

}  // namespace zrn
