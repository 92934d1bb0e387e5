/*
 * Stands in for the renderer by storing each request, so a test can check afterwards what a mesh
 * asked for and in which order. Buffers are created as RecordedBuffer objects owned by the caller,
 * while the view keeps plain pointers to them; those may be followed only while the caller still
 * holds the buffers. Frame memory belongs to the view and lasts as long as it does. Both kinds of
 * buffer add to one list of names, in order of creation.
 */
#pragma once
// A renderer view for the mesh drawing tests: it keeps the buffers it is
// asked to make (with their bytes), the frame memory it hands out and the
// items and decal lists it is given.

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "resources/meshes/mesh_render.h"

namespace zrn::mesh_test {

class RecordedBuffer final : public MeshDeviceBuffer {
 public:
  RecordedBuffer(std::vector<uint8_t> bytes, bool dynamic) : bytes(std::move(bytes)), dynamic(dynamic) {}
  std::vector<uint8_t> bytes;
  bool dynamic;
  int writes = 0;
};

class RecordingView final : public MeshRenderView {
 public:
  std::unique_ptr<MeshDeviceBuffer> CreateIndexBuffer(std::span<const uint16_t> indices, bool dynamic,
                                                      const char* name) override {
    // Sizes are in bytes, two for each index: 36 indices make 72 bytes.
    std::vector<uint8_t> bytes(2 * indices.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(bytes.data(), indices.data(), bytes.size());
    auto buffer = std::make_unique<RecordedBuffer>(std::move(bytes), dynamic);
    // Taken before the return, which passes ownership to the caller.
    indexBuffers.push_back(buffer.get());
    names.emplace_back(name);
    return buffer;
  }
  std::unique_ptr<MeshDeviceBuffer> CreateVertexBuffer(std::span<const uint8_t> bytes, bool dynamic,
                                                       const char* name) override {
    auto buffer = std::make_unique<RecordedBuffer>(std::vector<uint8_t>(bytes.begin(), bytes.end()), dynamic);
    vertexBuffers.push_back(buffer.get());
    names.emplace_back(name);
    return buffer;
  }
  void WriteBuffer(MeshDeviceBuffer& buffer, uint32_t offset, std::span<const uint8_t> bytes) override {
    // Unchecked cast: the buffer must be one that this view created.
    auto& recorded = static_cast<RecordedBuffer&>(buffer);
    // A write past the end grows the buffer: 32 bytes at offset 144 make a 160-byte buffer 176
    // bytes long. A write inside it leaves the size alone.
    if (recorded.bytes.size() < offset + bytes.size()) recorded.bytes.resize(offset + bytes.size());
    std::memcpy(recorded.bytes.data() + offset, bytes.data(), bytes.size());
    ++recorded.writes;
  }
  std::span<uint8_t> AllocateFrameMemory(uint32_t bytes) override {
    // The 16 extra bytes leave room to move the start up to a 16-byte boundary. A block at an
    // address ending in hex 8 skips 8 bytes, and an aligned one skips none. Blocks are kept, so
    // spans handed out earlier stay valid.
    frameMemory.emplace_back(bytes + 16);
    std::vector<uint8_t>& block = frameMemory.back();
    const auto address = reinterpret_cast<uintptr_t>(block.data());
    const size_t skip = (16 - address % 16) % 16;
    return std::span<uint8_t>(block.data() + skip, bytes);
  }
  void FileItem(const MeshDrawItem& item, uint32_t pass) override {
    // The item is copied, and its pass stands at the same position in passes.
    items.push_back(item);
    passes.push_back(pass);
  }
  // Only the address is kept, so the list must outlive any look at it.
  void DrawRigidDecals(const DecalGroup& list, const Matrix4&, uint32_t) override { rigidDecals.push_back(&list); }

  // The buffers stay with the mesh; the view only watches them.
  std::vector<RecordedBuffer*> indexBuffers;
  std::vector<RecordedBuffer*> vertexBuffers;
  std::vector<std::string> names;
  std::deque<std::vector<uint8_t>> frameMemory;
  std::vector<MeshDrawItem> items;
  std::vector<uint32_t> passes;
  std::vector<const DecalGroup*> rigidDecals;
};

}  // namespace zrn::mesh_test
