// The renderer's resource registry: registration, the last-reference
// handling with its deferred-release list, the reset walks, the memory
// dump and the leak report.

#include <algorithm>
#include <string>
#include <string_view>

#include "resources/images/texture_formats.h"
#include "src/render/zrn_rendconstbuffer.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendquery.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendvertexbuffer.h"
#include "src/system/engine.h"
#include "src/system/engine_events.h"
#include "src/system/engine_log.h"
#include "src/system/engine_log_outputs.h"

namespace zrn {
namespace {}  // namespace

// New resources go to the front, so walks over the list meet the newest first. Registering twice
// is harmless, as the linked mark stops the second insertion.
void IRenderer::Register(DeviceResource& resource) {
  const platform::ScopedLock lock(registryLock_);
  DeviceResource::RegistryLink& link = resource.Link();
  if (link.linked) return;
  link.previous = nullptr;
  link.next = registryHead_;
  if (registryHead_ != nullptr) registryHead_->Link().previous = &resource;
  registryHead_ = &resource;
  link.linked = true;
}

// The caller holds registryLock_ and has checked that the resource is linked. An unlinked one has
// no neighbours, so it would be taken for the sole entry and registryHead_ would become null,
// losing the whole list.
void IRenderer::Unlink(DeviceResource& resource) {
  DeviceResource::RegistryLink& link = resource.Link();
  if (link.previous != nullptr)
    link.previous->Link().next = link.next;
  else
    registryHead_ = link.next;
  if (link.next != nullptr) link.next->Link().previous = link.previous;
  // Clearing the link also clears its linked mark, so the resource can be registered again.
  link = DeviceResource::RegistryLink{};
}

// An unregistered resource is an error here, with a warning and kFailed; UnlinkResource accepts
// the same case silently.
int32_t IRenderer::RemoveResource(DeviceResource* resource) {
  if (resource == nullptr) return kFailed;
  const platform::ScopedLock lock(registryLock_);
  if (!resource->Link().linked) {
    EngineLog(kLogWarning, kRenderLogChannel, " IRenderer::RemoveResource failed (%s)!",
              resource->GetClassName());
    return kFailed;
  }
  Unlink(*resource);
  return kOk;
}

void IRenderer::UnlinkResource(DeviceResource& resource) {
  const platform::ScopedLock lock(registryLock_);
  if (resource.Link().linked) Unlink(resource);
}

void IRenderer::AddResource(Texture& texture) {
  Register(texture);
}

void IRenderer::RemoveResource(Texture& texture) {
  UnlinkResource(texture);
}

// A snapshot of plain pointers that takes no references. The lock ends with the call, so the
// caller must know the resources stay alive while it uses them.
std::vector<DeviceResource*> IRenderer::RegisteredResources() {
  const platform::ScopedLock lock(registryLock_);
  std::vector<DeviceResource*> out;
  for (DeviceResource* at = registryHead_; at != nullptr; at = at->Link().next) out.push_back(at);
  return out;
}

// ---- last references -------------------------------------------------------------------

void IRenderer::DestroyDeferred(DeviceResource& resource) {
  // Called before the delete so that the most derived override runs; from a base destructor the
  // virtual call would no longer reach it. The linked test then avoids RemoveResource's warning
  // for resources already taken off the list.
  resource.ReleaseDeviceObject();
  if (resource.Link().linked) RemoveResource(&resource);
  delete &resource;
}

// The owner thread destroys at once. Any other thread only queues the resource, and the owner
// destroys it later in ReleaseDeferred, so device objects are released on one thread.
void IRenderer::LastReferenceReleased(DeviceResource& resource) {
  if (IsOwnerThread()) {
    DestroyDeferred(resource);
    return;
  }
  const platform::ScopedLock lock(deferredLock_);
  // The list is kept sorted by address, which lets a binary search find both a duplicate and the
  // place to insert.
  const auto at = std::lower_bound(deferred_.begin(), deferred_.end(), &resource);
  // A resource queued twice would be deleted twice.
  if (at != deferred_.end() && *at == &resource) return;
  // Kept as an index because the reserve below may move the storage and invalidate the iterator.
  const auto index = at - deferred_.begin();
  // Growth asks for room for 1, 3, 7, then 15 entries, so repeated insertions seldom reallocate.
  if (deferred_.size() == deferred_.capacity()) deferred_.reserve(deferred_.size() * 2 + 1);
  deferred_.insert(deferred_.begin() + index, &resource);
}

// Ownership leaves the unique_ptr here, and the resource is deleted by DestroyDeferred. On the
// owner thread that happens before this call returns.
void IRenderer::QueueRelease(std::unique_ptr<Texture> texture) {
  if (texture == nullptr) return;
  LastReferenceReleased(*texture.release());
}

// Does nothing on other threads, so the queue waits for a call from the owner.
void IRenderer::ReleaseDeferred() {
  if (!IsOwnerThread()) return;
  const platform::ScopedLock lock(deferredLock_);
  // A destruction may queue more: the list is read afresh each time.
  while (!deferred_.empty()) {
    // Taken off the list before it is destroyed, so the list holds no dangling pointer while
    // destructors run. Taking from the back also avoids shifting the rest.
    DeviceResource* const resource = deferred_.back();
    deferred_.pop_back();
    DestroyDeferred(*resource);
  }
}

std::vector<DeviceResource*> IRenderer::DeferredResources() {
  const platform::ScopedLock lock(deferredLock_);
  return deferred_;
}

size_t IRenderer::DeferredCount() {
  const platform::ScopedLock lock(deferredLock_);
  return deferred_.size();
}

// ---- device reset --------------------------------------------------------------------------

void IRenderer::BeforeReset() {
  // Held for the whole reset preparation. ReleaseDeferred may come back to this lock through
  // RemoveResource on the same thread, so it has to be re-entrant.
  const platform::ScopedLock lock(registryLock_);
  // Listeners are told first, while the caches still stand. Resources queued by then are destroyed
  // next, and the fence ring, context state and caches follow.
  if (Engine* const engine = zrn::GetEngine()) engine->BroadcastEvent(BeforeResetEvent());
  ReleaseDeferred();
  DrainFenceRing();
  ResetContextState(0);
  stateCaches_.ReleaseAll();
  constantBuffers_.Clear();
}

// Runs the other way round from BeforeReset: resources come back first, so listeners to the event
// find them restored, and the state caches are rebuilt last.
void IRenderer::AfterReset() {
  const platform::ScopedLock lock(registryLock_);
  for (DeviceResource* at = registryHead_; at != nullptr; at = at->Link().next) {
    if (at->AfterReset() == kOk) continue;
    // One more try; only a second failure is beyond repair.
    if (at->AfterReset() == kOk) continue;
    // An installed handler replaces the fatal error, and the walk then goes on to the next
    // resource. The text it receives lives only for the duration of the call.
    if (restoreFailure_ == nullptr) {
      FatalError("Can't restore resource %s", at->GetClassName());
    } else {
      const std::string message = std::string("Can't restore resource ") + at->GetClassName();
      restoreFailure_(message.c_str());
    }
  }
  if (cursorIndex_ > 0) RefreshCursor();
  if (Engine* const engine = zrn::GetEngine()) engine->BroadcastEvent(AfterResetEvent());
  ResetContextState(0);
  stateCaches_.Rebuild();
}

// ---- the dump --------------------------------------------------------------------------------

namespace {

// Holds a plain pointer, valid because DumpResources keeps registryLock_ until the last line is
// logged.
struct DumpEntry {
  DeviceResource* resource;
  uint64_t size;
};

struct ClassTotal {
  const char* name;
  uint64_t bytes;
  int32_t count;
};

// Each cast is guarded by IsKindOf. A render target is a kind of texture, so it takes the texture
// branch and is told apart by its class name alone.
void LogDumpLine(const DumpEntry& entry) {
  DeviceResource& resource = *entry.resource;
  const auto size = static_cast<long long>(entry.size);
  if (resource.IsKindOf(&Texture::kTypeInfo)) {
    const auto& texture = static_cast<const Texture&>(resource);
    EngineLog(kLogInformation, kRenderLogChannel, "%08lld %s '%s %dx%d %s mips %d %s'", size,
              "unknown", resource.GetClassName(), static_cast<int>(texture.Width()),
              static_cast<int>(texture.Height()), TextureFormatName(texture.Format()),
              static_cast<int>(texture.MipCount()), texture.HasFlags(TEXFLAG_CUBE) ? "cube" : "");
  } else if (resource.IsKindOf(&VertexBuffer::kTypeInfo)) {
    const auto& buffer = static_cast<const VertexBuffer&>(resource);
    EngineLog(kLogInformation, kRenderLogChannel, "%08lld %s '%s vertices %d stride %d'", size,
              "unknown", resource.GetClassName(), static_cast<int>(buffer.VertexCount()),
              static_cast<int>(buffer.Stride()));
  } else if (resource.IsKindOf(&IndexBuffer::kTypeInfo)) {
    const auto& buffer = static_cast<const IndexBuffer&>(resource);
    EngineLog(kLogInformation, kRenderLogChannel, "%08lld %s '%s indices %d format %s'", size,
              "unknown", resource.GetClassName(), static_cast<int>(buffer.IndexCount()),
              buffer.ElementSize() == 2 ? "16bit" : "32bit");
  } else {
    EngineLog(kLogInformation, kRenderLogChannel, "%08lld %s '%s'", size, "unknown",
              resource.GetClassName());
  }
}

// Keeps the totals sorted by class name and compares the text, not the pointers. Two textures of
// 64 and 32 bytes give one entry with 96 bytes and count 2. The entry stores the name pointer
// itself, so the name must outlive the totals.
void AddToTotals(std::vector<ClassTotal>& totals, const char* name, uint64_t bytes) {
  const auto at = std::lower_bound(
      totals.begin(), totals.end(), name,
      [](const ClassTotal& total, const char* key) { return std::string_view(total.name) < key; });
  if (at != totals.end() && std::string_view(at->name) == name) {
    at->bytes += bytes;
    ++at->count;
    return;
  }
  // The search stopped at the first name not less than this one, so inserting there keeps the
  // order.
  totals.insert(at, ClassTotal{name, bytes, 1});
}

}  // namespace

// Lists resources from largest to smallest, then totals by class and overall. Resources reporting
// a size of 0 are left out of both the lines and the counts.
void IRenderer::DumpResources() {
  std::vector<DumpEntry> entries;
  {
    const platform::ScopedLock lock(registryLock_);
    for (DeviceResource* at = registryHead_; at != nullptr; at = at->Link().next)
      if (const uint64_t size = at->GetMemorySize(); size != 0) entries.push_back({at, size});
    // The stable sort leaves equal sizes in registry order, newest first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DumpEntry& a, const DumpEntry& b) { return a.size > b.size; });
    std::vector<ClassTotal> totals;
    uint64_t all = 0;
    for (const DumpEntry& entry : entries) {
      LogDumpLine(entry);
      AddToTotals(totals, entry.resource->GetClassName(), entry.size);
      all += entry.size;
    }
    EngineLog(kLogInformation, kRenderLogChannel, "Totals:");
    for (const ClassTotal& total : totals)
      EngineLog(kLogInformation, kRenderLogChannel, "Type %s count %d %08lld bytes", total.name,
                total.count, static_cast<long long>(total.bytes));
    EngineLog(kLogInformation, kRenderLogChannel, "Total %08lld bytes",
              static_cast<long long>(all));
  }
}

// ---- the leak report ---------------------------------------------------------------------------

namespace {

// The values index the counts array in WriteLeakReport and kLeakClassCount gives its size, so it
// must stay last. A new class also needs a line in kLines to be printed.
enum LeakClass : size_t {
  kLeakVertexBuffers,
  kLeakIndexBuffers,
  kLeakRenderTargets,
  kLeakTextures,
  kLeakVertexShaders,
  kLeakPixelShaders,
  kLeakOcclusionQueries,
  kLeakEventQueries,
  kLeakTimerQueries,
  kLeakTimeStampQueries,
  kLeakConstantBuffers,
  kLeakSwapChains,
  kLeakUnspecified,
  kLeakClassCount,
};

// The first class of the report's order the resource is a kind of.
LeakClass ClassifyLeak(const DeviceResource& resource) {
  // Shaders and swap chains are matched by exact class name, so a subclass reporting another name
  // would be counted as unspecified.
  const std::string_view name = resource.GetClassName();
  if (resource.IsKindOf(&VertexBuffer::kTypeInfo)) return kLeakVertexBuffers;
  if (resource.IsKindOf(&IndexBuffer::kTypeInfo)) return kLeakIndexBuffers;
  // Must precede the texture test, because a render target also answers true for Texture.
  if (resource.IsKindOf(&RenderTarget::kTypeInfo)) return kLeakRenderTargets;
  if (resource.IsKindOf(&Texture::kTypeInfo)) return kLeakTextures;
  if (name == "VertexShader") return kLeakVertexShaders;
  if (name == "PixelShader") return kLeakPixelShaders;
  // Each query class is tested for itself. A CommonRenderQuery matches none of them and ends as
  // unspecified.
  if (resource.IsKindOf(&OcclusionQuery::kTypeInfo)) return kLeakOcclusionQueries;
  if (resource.IsKindOf(&EventQuery::kTypeInfo)) return kLeakEventQueries;
  if (resource.IsKindOf(&GPUTimerQuery::kTypeInfo)) return kLeakTimerQueries;
  if (resource.IsKindOf(&TimeStampQuery::kTypeInfo)) return kLeakTimeStampQueries;
  if (resource.IsKindOf(&ConstantBuffer::kTypeInfo)) return kLeakConstantBuffers;
  if (name == "SwapChain") return kLeakSwapChains;
  return kLeakUnspecified;
}

}  // namespace

// Empties the registry by releasing its head again and again, so the numbers are references and
// not objects: a texture with three holders adds 3 to Textures. The resources are used up, which
// makes this a shutdown step.
void IRenderer::WriteLeakReport() {
  std::array<int32_t, kLeakClassCount> counts{};
  const platform::ScopedLock lock(registryLock_);
  while (registryHead_ != nullptr) {
    DeviceResource* const head = registryHead_;
    // Classified before the release, since the release may delete the resource.
    ++counts[ClassifyLeak(*head)];
    // Each outstanding reference counts once: a resource with other
    // holders stays at the head; the last reference unlinks it. One whose
    // count cannot drop further (held by its own cache) is unlinked here.
    if (head->ReleaseReference() <= 0 && registryHead_ == head) Unlink(*head);
  }
  static constexpr std::pair<LeakClass, const char*> kLines[] = {
      {kLeakConstantBuffers, "ConstantBuffers"},  {kLeakVertexBuffers, "VertexBuffers"},
      {kLeakIndexBuffers, "IndexBuffers"},        {kLeakTextures, "Textures"},
      {kLeakRenderTargets, "RenderTargets"},      {kLeakVertexShaders, "VertexShaders"},
      {kLeakPixelShaders, "PixelShaders"},        {kLeakOcclusionQueries, "OcclusionQuerys"},
      {kLeakEventQueries, "EventQuerys"},         {kLeakTimerQueries, "GPUTimerQuerys"},
      {kLeakTimeStampQueries, "TimeStampQuerys"}, {kLeakSwapChains, "SwapChains"},
      {kLeakUnspecified, "Unspecified"},
  };
  // Classes with nothing outstanding print no line, so an empty registry gives an empty report.
  for (const auto& [kind, name] : kLines)
    if (counts[kind] != 0)
      EngineLog(kLogWarning, kRenderLogChannel, "%s: %d items not released", name, counts[kind]);
}

// ---- creation --------------------------------------------------------------------------------

ConstantBuffer* IRenderer::CreateConstantBuffer(uint32_t registers, uint32_t slot, uint32_t usage) {
  // The product serves only as an overflow check, at 16 bytes per register: 268435456 registers
  // would need 4294967296 bytes, one more than 32 bits can hold.
  uint32_t bytes = 0;
  if (registers == 0 || !MultiplyBytes(registers, 16, bytes)) return nullptr;
  auto* const buffer = new ConstantBuffer(*this, registers, slot, usage);
  Register(*buffer);
  return buffer;
}

VertexBuffer* IRenderer::CreateVertexBuffer(const void* data, uint32_t usage, uint32_t count,
                                            uint32_t stride) {
  uint32_t bytes = 0;
  // A count of 0 is not tested here; the overload without data refuses it before calling.
  if (stride == 0 || !MultiplyBytes(count, stride, bytes)) return nullptr;
  auto* const buffer = new VertexBuffer(*this, data, usage, count, stride);
  Register(*buffer);
  return buffer;
}

VertexBuffer* IRenderer::CreateVertexBuffer(uint32_t usage, uint32_t count, uint32_t stride) {
  if (count == 0) return nullptr;
  return CreateVertexBuffer(nullptr, usage, count, stride);
}

IndexBuffer* IRenderer::CreateIndexBuffer(const void* data, uint32_t format, uint32_t usage,
                                          uint32_t count) {
  uint32_t bytes = 0;
  // Indices take 2 bytes in kFormat16 and 4 in any other format, and the product must fit in 32
  // bits.
  if (count == 0 || !MultiplyBytes(count, format == IndexBuffer::kFormat16 ? 2 : 4, bytes))
    return nullptr;
  auto* const buffer = new IndexBuffer(*this, data, format, usage, count);
  Register(*buffer);
  return buffer;
}

IndexBuffer* IRenderer::CreateIndexBuffer(uint32_t format, uint32_t usage, uint32_t count) {
  return CreateIndexBuffer(nullptr, format, usage, count);
}

RenderBuffer* IRenderer::CreateBuffer(uint32_t kind, uint32_t usage, uint32_t bytes,
                                      uint32_t stride, const void* data) {
  // Vertex and index sizes arrive in bytes and are turned into whole elements, dropping a
  // remainder: 100 bytes at stride 12 make 8 vertices. For indices the stride, 2 or 4, also picks
  // the format.
  switch (static_cast<RenderBufferKind>(kind)) {
    case RenderBufferKind::kVertex:
      if (stride == 0) return nullptr;
      return CreateVertexBuffer(data, usage, bytes / stride, stride);
    case RenderBufferKind::kIndex:
      if (stride != 2 && stride != 4) return nullptr;
      return CreateIndexBuffer(data, stride == 2 ? IndexBuffer::kFormat16 : IndexBuffer::kFormat32,
                               usage, bytes / stride);
    case RenderBufferKind::kConstant:
      // Constant buffers are sized in registers and need a slot, which this signature lacks;
      // CreateConstantBuffer takes both.
      return nullptr;
    case RenderBufferKind::kShaderRaw:
    case RenderBufferKind::kShaderStructured:
    case RenderBufferKind::kShaderReadWriteRaw:
    case RenderBufferKind::kShaderReadWriteStructured: {
      // A stride of 0 becomes 4 bytes per element.
      auto* const buffer = new ShaderBuffer(*this, static_cast<RenderBufferKind>(kind), usage,
                                            bytes, stride == 0 ? 4 : stride, data);
      Register(*buffer);
      return buffer;
    }
  }
  // Reached by a kind outside the enumeration, since the cast accepts any number.
  return nullptr;
}

RenderQuery* IRenderer::CreateQuery(uint32_t type) {
  // The query is registered even when the device could not make its object, so it takes part in
  // later resets like any other resource.
  RenderQuery* const query = MakeRenderQuery(*this, type);
  Register(*query);
  return query;
}

}  // namespace zrn
