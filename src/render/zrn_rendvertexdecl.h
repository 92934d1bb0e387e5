#pragma once
// Vertex layouts described once and registered with the renderer under a
// small id; the device input layout is made on first use with a vertex
// shader. On the server declarations register as usual and no layout is
// ever made.
//
// Invariant: the elements end at the first entry whose stream is 255, and
// at most 15 elements precede it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/render/device/render_device.h"
#include "src/render/zrn_rendstate.h"

namespace zrn {

class RenderShader;

struct VertexElement {
  static constexpr uint8_t kEnd = 255;
  uint8_t stream = kEnd;
  uint8_t method = 0;  // 0 per vertex, 1 per instance
  uint16_t offset = 0;
  uint8_t type = 0;  // device format number
  uint8_t zero = 0;
  uint8_t usage = 0;  // index into kVertexUsageNames
  uint8_t usageIndex = 0;
  bool operator==(const VertexElement&) const = default;
};
static_assert(sizeof(VertexElement) == 8);

inline constexpr const char* kVertexUsageNames[] = {"POSITION",    "NORMAL",       "TANGENT",
                                                    "BINORMAL",    "COLOR",        "TEXCOORD",
                                                    "BLENDWEIGHT", "BLENDINDICES", "PSIZE"};

// The bytes of a vertex element type; 0 for a type no element takes.
uint32_t VertexTypeSize(uint32_t type);

class VertexDeclaration {
 public:
  static constexpr uint32_t kEntries = 16;
  static constexpr uint32_t kStreams = 4;

  VertexDeclaration() { Clear(); }
  // A copy carries no layout: the copy makes its own on first use.
  VertexDeclaration(const VertexDeclaration& other);
  VertexDeclaration& operator=(const VertexDeclaration&) = delete;

  void Clear();
  // Appends at the stream's current stride; false (nothing added) when the
  // declaration is full or the stream does not exist.
  bool AddElement(uint32_t stream, uint32_t type, uint32_t usage, uint32_t usageIndex,
                  uint32_t method);
  // Called after the last AddElement.
  void ComputeHash();

  const std::array<VertexElement, kEntries>& Elements() const { return elements_; }
  uint32_t ElementCount() const;
  uint32_t Stride(uint32_t stream) const { return strides_[stream]; }
  uint32_t Hash() const { return hash_; }
  GpuState* Layout() const { return layout_.get(); }

  // Nothing without a shader or a device.
  void CreateLayout(RenderDevice* device, const RenderShader* vertexShader);
  void ReleaseLayout() { layout_.reset(); }

  friend bool Equals(const VertexDeclaration& a, const VertexDeclaration& b);

 private:
  std::array<VertexElement, kEntries> elements_;
  std::array<uint32_t, kStreams> strides_{};
  std::shared_ptr<GpuState> layout_;
  uint32_t hash_ = 0;
};

bool Equals(const VertexDeclaration& a, const VertexDeclaration& b);

// The renderer's registered declarations: an id is the list index + 1,
// and an equal declaration registers once.
class VertexDeclarationList final : public InputLayoutSource {
 public:
  int32_t Register(const VertexDeclaration& declaration);
  // Null for an id never given.
  VertexDeclaration* Find(int32_t id) const;
  size_t Count() const { return declarations_.size(); }
  // The device layouts are made on.
  void SetDevice(RenderDevice* device) { device_ = device; }
  // Makes the layout for the shader when the declaration has none yet.
  GpuState* InputLayout(int32_t id, const RenderShader* vertexShader) override;

 private:
  std::vector<std::unique_ptr<VertexDeclaration>> declarations_;
  RenderDevice* device_ = nullptr;
};

// Binary search of key in an ascending pointer array: its index, or -1.
int32_t FindSortedPointer(const void* const* array, uint32_t count, const void* key);

}  // namespace zrn
