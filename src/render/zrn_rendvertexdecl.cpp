#include "src/render/zrn_rendvertexdecl.h"

#include <algorithm>
#include <functional>

#include "src/render/zrn_rendshaders.h"

namespace zrn {

uint32_t VertexTypeSize(uint32_t type) {
  switch (type) {
    case 2:
    case 4:
      return 16;
    case 6:
      return 12;
    case 10:
    case 11:
    case 13:
    case 14:
    case 16:
    case 18:
      return 8;
    case 24:
    case 28:
    case 30:
    case 31:
    case 34:
    case 35:
    case 37:
    case 38:
    case 41:
      return 4;
    default:
      return 0;
  }
}

VertexDeclaration::VertexDeclaration(const VertexDeclaration& other)
    : elements_(other.elements_), strides_(other.strides_), hash_(other.hash_) {}

void VertexDeclaration::Clear() {
  elements_.fill(VertexElement{});
  strides_.fill(0);
  hash_ = 0;
  layout_.reset();
}

uint32_t VertexDeclaration::ElementCount() const {
  uint32_t count = 0;
  while (count < kEntries && elements_[count].stream != VertexElement::kEnd) ++count;
  return count;
}

bool VertexDeclaration::AddElement(uint32_t stream, uint32_t type, uint32_t usage,
                                   uint32_t usageIndex, uint32_t method) {
  const uint32_t count = ElementCount();
  // One entry always stays the end marker.
  if (count + 1 >= kEntries || stream >= kStreams) return false;
  VertexElement& element = elements_[count];
  element.stream = static_cast<uint8_t>(stream);
  element.method = static_cast<uint8_t>(method);
  element.offset = static_cast<uint16_t>(strides_[stream]);
  element.type = static_cast<uint8_t>(type);
  element.zero = 0;
  element.usage = static_cast<uint8_t>(usage);
  element.usageIndex = static_cast<uint8_t>(usageIndex);
  elements_[count + 1] = VertexElement{};
  strides_[stream] += VertexTypeSize(type);
  hash_ = 0;
  return true;
}

void VertexDeclaration::ComputeHash() {
  uint32_t hash = 0;
  for (uint32_t i = 0; i < ElementCount(); ++i) {
    const VertexElement& element = elements_[i];
    hash += element.stream + element.type + element.zero + element.usage + element.usageIndex;
  }
  hash_ = hash;
}

bool Equals(const VertexDeclaration& a, const VertexDeclaration& b) {
  if (a.hash_ != b.hash_) return false;
  for (uint32_t stream = 0; stream < VertexDeclaration::kStreams && a.strides_[stream] != 0;
       ++stream)
    if (a.strides_[stream] != b.strides_[stream]) return false;
  for (uint32_t i = 0; i < VertexDeclaration::kEntries; ++i) {
    const bool aEnds = a.elements_[i].stream == VertexElement::kEnd;
    const bool bEnds = b.elements_[i].stream == VertexElement::kEnd;
    if (aEnds || bEnds) return aEnds && bEnds;
    if (!(a.elements_[i] == b.elements_[i])) return false;
  }
  return true;
}

void VertexDeclaration::CreateLayout(RenderDevice* device, const RenderShader* vertexShader) {
  if (device == nullptr || vertexShader == nullptr) return;
  std::array<GpuInputElement, kEntries> inputs{};
  const uint32_t count = ElementCount();
  for (uint32_t i = 0; i < count; ++i) {
    const VertexElement& element = elements_[i];
    GpuInputElement& input = inputs[i];
    constexpr uint32_t kUsages = std::size(kVertexUsageNames);
    input.semantic = kVertexUsageNames[element.usage < kUsages ? element.usage : 0];
    input.semanticIndex = element.usageIndex;
    input.format = element.type;
    input.slot = element.stream;
    input.perInstance = element.method == 1;
    input.stepRate = element.method == 1 ? 1 : 0;
  }
  std::shared_ptr<GpuState> layout;
  if (!GpuFailed(device->CreateInputLayout(std::span(inputs.data(), count),
                                           vertexShader->Bytecode(), layout)))
    layout_ = std::move(layout);
}

int32_t VertexDeclarationList::Register(const VertexDeclaration& declaration) {
  for (size_t i = 0; i < declarations_.size(); ++i)
    if (Equals(*declarations_[i], declaration)) return static_cast<int32_t>(i + 1);
  if (declarations_.size() == declarations_.capacity())
    declarations_.reserve(2 * declarations_.size() + 1);
  declarations_.push_back(std::make_unique<VertexDeclaration>(declaration));
  return static_cast<int32_t>(declarations_.size());
}

VertexDeclaration* VertexDeclarationList::Find(int32_t id) const {
  if (id < 1 || static_cast<size_t>(id) > declarations_.size()) return nullptr;
  return declarations_[id - 1].get();
}

GpuState* VertexDeclarationList::InputLayout(int32_t id, const RenderShader* vertexShader) {
  VertexDeclaration* const declaration = Find(id);
  if (declaration == nullptr) return nullptr;
  if (declaration->Layout() == nullptr) declaration->CreateLayout(device_, vertexShader);
  return declaration->Layout();
}

int32_t FindSortedPointer(const void* const* array, uint32_t count, const void* key) {
  if (count == 0) return -1;
  const std::less<const void*> before;
  if (before(key, array[0]) || before(array[count - 1], key)) return -1;
  const void* const* const found = std::lower_bound(array, array + count, key, before);
  return found != array + count && *found == key ? static_cast<int32_t>(found - array) : -1;
}

}  // namespace zrn
