/*
 * Acts as a graphics device whose resources live in ordinary memory, so what the renderer creates,
 * maps, copies and binds can be inspected afterwards. Create calls build recorded objects, and the
 * fail counters make the next few calls of a kind fail before normal service resumes. Texture
 * contents sit in levels with their own row pitch, and mapping, updating and copying all work on
 * those same bytes. Resources passed in are cast straight to the recorded types, so they must come
 * from this device.
 */
#include "tests/src/render/recording_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "resources/images/texture_formats.h"
#include "resources/textures/texture_rows.h"

namespace zrn::render_test {

void RecordingDevice::Note(const char* call) {
  // The lock is recursive, so a thread that already holds it can still note a call.
  const std::lock_guard<std::recursive_mutex> lock(lock_);
  calls.emplace_back(call);
}

void RecordingDevice::Bind(const char* call, uint32_t first, uint32_t count) {
  const std::lock_guard<std::recursive_mutex> lock(lock_);
  bindings.push_back(std::string(call) + " " + std::to_string(first) + " " + std::to_string(count));
}

// Puts the stage into the text: slot 2, count 3 on the pixel stage becomes "SetShaderResources
// pixel 2 3".
void RecordingDevice::Bind(const char* call, uint32_t first, uint32_t count, GpuStage stage) {
  // The enum's value is the index, so the names must stand in the enum's order, and a new stage
  // needs an entry here.
  static constexpr const char* kStages[] = {"vertex", "pixel", "geometry"};
  Bind((std::string(call) + " " + kStages[static_cast<int>(stage)]).c_str(), first, count);
}

void RecordingDevice::SetShaderResources(GpuStage stage, uint32_t first,
                                         std::span<DeviceView* const> views) {
  Note("SetShaderResources");
  Bind("SetShaderResources", first, static_cast<uint32_t>(views.size()), stage);
  // Only pixel views are remembered, because PSGetShaderResources is the one call that reads
  // bindings back.
  if (stage != GpuStage::kPixel) return;
  // Slots past the end of pixelViews are dropped, not stored.
  for (size_t i = 0; i < views.size() && first + i < pixelViews.size(); ++i)
    pixelViews[first + i] = views[i];
}

size_t RecordingDevice::CallCount(const std::string& name) const {
  // Matches whole names, so counting "Map" does not include "MapTexture".
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
}

int32_t RecordingDevice::CreateBuffer(const GpuBufferDesc& desc, const void* initial,
                                      std::shared_ptr<GpuBuffer>& out) {
  Note("CreateBuffer");
  // A count of 2 makes this call and the next one fail, then creation works again. The call has
  // already been noted, and out keeps its old value.
  if (failBuffers > 0) {
    --failBuffers;
    return kGpuOutOfMemory;
  }
  auto buffer = std::make_shared<RecordedBuffer>();
  buffer->desc = desc;
  // Without initial data the buffer reads as zeros; with it, the caller must supply all desc.bytes
  // bytes.
  buffer->bytes.assign(desc.bytes, 0);
  if (initial != nullptr) {
    std::memcpy(buffer->bytes.data(), initial, desc.bytes);
    buffer->madeWithData = true;
  }
  // The device shares ownership, so a buffer can still be examined after the renderer has let go
  // of it.
  buffers.push_back(buffer);
  out = buffer;
  return kGpuOk;
}

RecordedTexture::RecordedTexture(const DeviceTextureDesc& made, uint32_t pitchPadding)
    : desc(made) {
  // Only a 3D texture has depth; for other kinds the description's depth is ignored and 1 is used.
  const uint32_t depth = made.kind == DeviceTextureKind::k3D ? made.depth : 1;
  // Zero mip levels asks for the full chain, so the real number is written back before the loops
  // use it.
  if (desc.mipLevels == 0) desc.mipLevels = TextureMipCount(made.width, made.height, depth);
  // Slices run outside and mips inside, which makes the subresource index slice * mipLevels + mip.
  // With 3 mips, slice 1 and mip 2 give index 5. Swapping the loops would break every lookup by
  // subresource.
  for (uint32_t slice = 0; slice < desc.arraySize; ++slice) {
    for (uint32_t mip = 0; mip < desc.mipLevels; ++mip) {
      Level level;
      // No side shrinks below 1: an 8 x 2 texture goes 8 x 2, 4 x 1, 2 x 1, 1 x 1.
      level.width = std::max(1u, made.width >> mip);
      level.height = std::max(1u, made.height >> mip);
      level.depth = std::max(1u, depth >> mip);
      // Padding makes the pitch larger than the row, so code that assumes tightly packed rows puts
      // its data in the wrong place and is noticed.
      level.rowPitch = PackedRowBytes(level.width, made.format) + pitchPadding;
      level.rows = RowCount(level.height, made.format);
      // Filled with a value other than zero, so bytes nobody wrote are not mistaken for written
      // zeros.
      level.bytes.assign(size_t{level.rowPitch} * level.rows * level.depth, 0xCD);
      levels_.push_back(std::move(level));
    }
  }
}

// Gives a level's texels without the row padding, so tests can compare them with tightly packed
// data.
std::vector<unsigned char> RecordedTexture::Packed(uint32_t subresource) const {
  const Level& level = At(subresource);
  const uint32_t rowBytes = PackedRowBytes(level.width, desc.format);
  std::vector<unsigned char> packed(size_t{rowBytes} * level.rows * level.depth);
  // Layers follow each other without a gap, so all their rows can be counted in one run. With 16
  // bytes in a row and a pitch of 24, row 2 moves from byte 48 to byte 32.
  for (uint32_t row = 0; row < level.rows * level.depth; ++row)
    std::memcpy(packed.data() + size_t{row} * rowBytes,
                level.bytes.data() + size_t{row} * level.rowPitch, rowBytes);
  return packed;
}

std::shared_ptr<RecordedTexture> RecordingDevice::MakeTexture(
    const DeviceTextureDesc& desc, std::span<const DeviceSubresourceData> initial) {
  // Counted and listed before the failure check, so attempts that fail are included.
  ++textureCreations;
  created.push_back(desc);
  if (failTextures > 0) {
    --failTextures;
    return nullptr;
  }
  auto texture = std::make_shared<RecordedTexture>(desc, pitchPadding);
  if (!initial.empty()) {
    // Initial data has to cover every subresource, each slice and each mip; any other number is
    // refused with null, just like a forced failure.
    if (initial.size() != texture->SubresourceCount()) return nullptr;
    for (uint32_t index = 0; index < texture->SubresourceCount(); ++index) {
      RecordedTexture::Level& level = texture->At(index);
      const uint32_t rowBytes = PackedRowBytes(level.width, desc.format);
      const auto* const source = static_cast<const unsigned char*>(initial[index].data);
      // Source and target step by their own pitches: the source by the caller's row and slice
      // pitch, the level by its padded rows. Only rowBytes are copied, so the padding keeps its
      // fill value.
      for (uint32_t layer = 0; layer < level.depth; ++layer)
        for (uint32_t row = 0; row < level.rows; ++row)
          std::memcpy(level.bytes.data() + (size_t{layer} * level.rows + row) * level.rowPitch,
                      source + size_t{layer} * initial[index].slicePitch +
                          size_t{row} * initial[index].rowPitch,
                      rowBytes);
    }
  }
  return texture;
}

int32_t RecordingDevice::CreateTexture2D(const GpuTexture2DDesc& made,
                                         std::span<const DeviceSubresourceData> initial,
                                         std::shared_ptr<DeviceTexture>& out) {
  Note("CreateTexture2D");
  // The kind and depth are not taken from the caller; they keep the description's defaults.
  DeviceTextureDesc desc;
  desc.width = made.width;
  desc.height = made.height;
  desc.arraySize = made.arraySize;
  desc.mipLevels = made.mipLevels;
  desc.format = made.format;
  desc.sampleCount = made.sampleCount;
  desc.sampleQuality = made.sampleQuality;
  std::shared_ptr<RecordedTexture> texture = MakeTexture(desc, initial);
  // Null also stands for initial data of the wrong count, so that case is reported as out of
  // memory too.
  if (texture == nullptr) return kGpuOutOfMemory;
  // Keeps the request as it was passed in, including fields that the device description does not
  // carry.
  texture->made = made;
  textures.push_back(texture);
  out = texture;
  return kGpuOk;
}

std::shared_ptr<DeviceTexture> RecordingDevice::CreateTexture(
    const DeviceTextureDesc& desc, std::span<const DeviceSubresourceData> initial) {
  Note("CreateTexture");
  // Reports failure as null, and unlike CreateTexture2D does not add the result to the textures
  // list.
  return MakeTexture(desc, initial);
}

std::shared_ptr<DeviceView> RecordingDevice::CreateShaderResourceView(DeviceTexture& texture,
                                                                      ShaderViewKind kind) {
  // This overload notes the kind alone: the view is not added to the views list, and failViews
  // does not affect it.
  shaderViews.push_back(kind);
  auto view = std::make_shared<RecordedView>();
  view->resource = &texture;
  return view;
}

std::shared_ptr<DeviceView> RecordingDevice::CreateRenderTargetView(DeviceTexture& texture,
                                                                    uint32_t, uint32_t) {
  auto view = std::make_shared<RecordedView>();
  // The view holds a plain pointer to its texture, so it does not keep the texture alive.
  view->resource = &texture;
  return view;
}

std::shared_ptr<DeviceView> RecordingDevice::CreateUnorderedAccessView(DeviceTexture& texture,
                                                                       uint32_t, uint32_t) {
  auto view = std::make_shared<RecordedView>();
  view->resource = &texture;
  return view;
}

namespace {

// Shared end of the view calls that take a description. The callers note their name first, so a
// view that fails here still shows up among the calls.
int32_t MakeView(RecordingDevice& device, const void* resource, const GpuViewDesc& desc,
                 std::shared_ptr<DeviceView>& out) {
  // A forced failure returns before anything is listed and leaves out unchanged.
  if (device.failViews > 0) {
    --device.failViews;
    return kGpuFail;
  }
  auto view = std::make_shared<RecordedView>();
  view->desc = desc;
  view->resource = resource;
  device.views.push_back(view);
  out = view;
  return kGpuOk;
}

}  // namespace

int32_t RecordingDevice::CreateShaderResourceView(DeviceTexture& texture, const GpuViewDesc& desc,
                                                  std::shared_ptr<DeviceView>& out) {
  Note("CreateShaderResourceView");
  return MakeView(*this, &texture, desc, out);
}
int32_t RecordingDevice::CreateShaderResourceView(GpuBuffer& buffer, const GpuViewDesc& desc,
                                                  std::shared_ptr<DeviceView>& out) {
  Note("CreateShaderResourceView");
  return MakeView(*this, &buffer, desc, out);
}
int32_t RecordingDevice::CreateUnorderedAccessView(DeviceTexture& texture, const GpuViewDesc& desc,
                                                   std::shared_ptr<DeviceView>& out) {
  Note("CreateUnorderedAccessView");
  return MakeView(*this, &texture, desc, out);
}
int32_t RecordingDevice::CreateUnorderedAccessView(GpuBuffer& buffer, const GpuViewDesc& desc,
                                                   std::shared_ptr<DeviceView>& out) {
  Note("CreateUnorderedAccessView");
  return MakeView(*this, &buffer, desc, out);
}
int32_t RecordingDevice::CreateRenderTargetView(DeviceTexture& texture, const GpuViewDesc& desc,
                                                std::shared_ptr<DeviceView>& out) {
  Note("CreateRenderTargetView");
  return MakeView(*this, &texture, desc, out);
}
int32_t RecordingDevice::CreateDepthStencilView(DeviceTexture& texture, const GpuViewDesc& desc,
                                                std::shared_ptr<DeviceView>& out) {
  Note("CreateDepthStencilView");
  return MakeView(*this, &texture, desc, out);
}

namespace {

// Lists the state and returns it by its concrete type. The list and the caller share one object,
// so a description filled in afterwards is seen through both.
std::shared_ptr<RecordedState> NewState(RecordingDevice& device, StateKind kind) {
  auto state = std::make_shared<RecordedState>();
  state->kind = kind;
  device.states.push_back(state);
  return state;
}

}  // namespace

int32_t RecordingDevice::CreateInputLayout(std::span<const GpuInputElement>,
                                           std::span<const uint8_t>,
                                           std::shared_ptr<GpuState>& out) {
  // Neither the elements nor the shader bytes are looked at, so any layout succeeds.
  out = NewState(*this, StateKind::kLayout);
  return kGpuOk;
}
int32_t RecordingDevice::CreateVertexShader(std::span<const uint8_t>,
                                            std::shared_ptr<GpuState>& out) {
  // Vertex, pixel and compute shaders all get the kind kShader and cannot be told apart by it.
  out = NewState(*this, StateKind::kShader);
  return kGpuOk;
}
int32_t RecordingDevice::CreatePixelShader(std::span<const uint8_t>,
                                           std::shared_ptr<GpuState>& out) {
  out = NewState(*this, StateKind::kShader);
  return kGpuOk;
}
int32_t RecordingDevice::CreateComputeShader(std::span<const uint8_t>,
                                             std::shared_ptr<GpuState>& out) {
  out = NewState(*this, StateKind::kShader);
  return kGpuOk;
}

int32_t RecordingDevice::CreateQuery(uint32_t kind, uint32_t options,
                                     std::shared_ptr<GpuQuery>& out) {
  Note("CreateQuery");
  // Counts down like failBuffers; a query that fails is noted but not listed.
  if (failQueries > 0) {
    --failQueries;
    return kGpuFail;
  }
  auto query = std::make_shared<RecordedQuery>();
  query->kind = kind;
  query->options = options;
  queries.push_back(query);
  out = query;
  return kGpuOk;
}

int32_t RecordingDevice::CreateBlendState(const GpuBlendDesc& desc,
                                          std::shared_ptr<GpuState>& out) {
  auto state = NewState(*this, StateKind::kBlend);
  // Copied after NewState has listed the object, so the entry in states carries the description as
  // well.
  state->blend = desc;
  out = state;
  return kGpuOk;
}
int32_t RecordingDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                                 std::shared_ptr<GpuState>& out) {
  auto state = NewState(*this, StateKind::kDepthStencil);
  state->depthStencil = desc;
  out = state;
  return kGpuOk;
}
int32_t RecordingDevice::CreateRasterizerState(const GpuRasterizerDesc& desc,
                                               std::shared_ptr<GpuState>& out) {
  auto state = NewState(*this, StateKind::kRasterizer);
  state->rasterizer = desc;
  out = state;
  return kGpuOk;
}
int32_t RecordingDevice::CreateSamplerState(const GpuSamplerDesc& desc,
                                            std::shared_ptr<GpuState>& out) {
  auto state = NewState(*this, StateKind::kSampler);
  state->sampler = desc;
  out = state;
  return kGpuOk;
}

int32_t RecordingDevice::CheckFormatSupport(uint32_t format, uint32_t requested) {
  ++formatChecks;
  const bool multisamples = multisampleFormats.count(format) != 0;
  // A format supports both multisample bits or neither, depending on whether it is listed.
  const uint32_t supported =
      multisamples ? kGpuSupportMultisampleRenderTarget | kGpuSupportMultisampleResolve : 0;
  // All requested bits must be present: a request that includes any other bit fails even for a
  // listed format, and a request of 0 succeeds for every format.
  return (supported & requested) == requested ? kGpuOk : kGpuFail;
}

uint32_t RecordingDevice::CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount) {
  const auto at = multisampleFormats.find(format);
  // The map holds the highest sample count for each format. With 4 stored, counts up to 4 report
  // one quality level and 8 reports none; a format that is not listed reports none at all.
  return at != multisampleFormats.end() && sampleCount <= at->second ? 1 : 0;
}

int32_t RecordingDevice::GetDeviceRemovedReason() {
  Note("GetDeviceRemovedReason");
  return kGpuOk;
}

int32_t RecordingDevice::Map(GpuBuffer& buffer, uint32_t, uint32_t mapType, uint32_t flags,
                             DeviceMapped& out) {
  Note("Map");
  // Recorded before the check below, so a refused map appears here too.
  maps.push_back({mapType, flags});
  if (mapType == kGpuMapNone) return kGpuFail;
  auto& recorded = static_cast<RecordedBuffer&>(buffer);
  // Points straight at the buffer's bytes, so writes take effect at once and Unmap has nothing to
  // copy back.
  out.data = recorded.bytes.data();
  out.rowPitch = static_cast<uint32_t>(recorded.bytes.size());
  return kGpuOk;
}

void RecordingDevice::Unmap(GpuBuffer&, uint32_t) {
  Note("Unmap");
}

void RecordingDevice::UpdateSubresource(GpuBuffer& buffer, uint32_t, const DeviceBox* box,
                                        const void* data) {
  Note("UpdateSubresource");
  ++updates;
  auto& recorded = static_cast<RecordedBuffer&>(buffer);
  lastUpdateHadBox = box != nullptr;
  // Buffers use just the left and right of a box, as byte offsets. A box from 16 to 48 copies 32
  // bytes from the start of data to offset 16; no box means the whole buffer.
  const uint32_t left = box != nullptr ? box->left : 0;
  const uint32_t right = box != nullptr ? box->right : static_cast<uint32_t>(recorded.bytes.size());
  // Keeps the last box that was given; after an update without one, lastUpdateHadBox tells that
  // this value is older.
  if (box != nullptr) lastBoxValue = *box;
  std::memcpy(recorded.bytes.data() + left, data, right - left);
}

namespace {

bool MapLevel(RecordedTexture& texture, uint32_t subresource, DeviceMapped& mapped) {
  // An index past the last subresource is refused and leaves mapped as it was.
  if (subresource >= texture.SubresourceCount()) return false;
  RecordedTexture::Level& level = texture.At(subresource);
  mapped.data = level.bytes.data();
  mapped.rowPitch = level.rowPitch;
  // The distance between layers: one layer's rows, padding included.
  mapped.depthPitch = level.rowPitch * level.rows;
  return true;
}

DeviceMapMode ModeOf(uint32_t mapType) {
  switch (mapType) {
    case kGpuMapRead:
      return DeviceMapMode::kRead;
    case kGpuMapReadWrite:
      return DeviceMapMode::kReadWrite;
    case kGpuMapWriteDiscard:
      return DeviceMapMode::kWriteDiscard;
    // Every map type not named above counts as a plain write.
    default:
      return DeviceMapMode::kWrite;
  }
}

}  // namespace

int32_t RecordingDevice::Map(DeviceTexture& texture, uint32_t subresource, uint32_t mapType,
                             uint32_t, DeviceMapped& out) {
  Note("MapTexture");
  if (mapType == kGpuMapNone) return kGpuFail;
  // The mode is recorded before the subresource is checked, so here a map that fails on a bad
  // index still leaves an entry. The bool overload checks first and leaves none.
  mapModes.push_back(ModeOf(mapType));
  return MapLevel(static_cast<RecordedTexture&>(texture), subresource, out) ? kGpuOk : kGpuFail;
}

bool RecordingDevice::Map(DeviceTexture& texture, uint32_t subresource, DeviceMapMode mode,
                          DeviceMapped& mapped) {
  Note("MapTexture");
  auto& recorded = static_cast<RecordedTexture&>(texture);
  if (subresource >= recorded.SubresourceCount()) return false;
  mapModes.push_back(mode);
  return MapLevel(recorded, subresource, mapped);
}

void RecordingDevice::Unmap(DeviceTexture&, uint32_t) {
  Note("UnmapTexture");
  ++textureUnmaps;
}

void RecordingDevice::UpdateSubresource(DeviceTexture& texture, uint32_t subresource,
                                        const DeviceBox* box, const void* data, uint32_t rowPitch,
                                        uint32_t depthPitch) {
  Note("UpdateTexture");
  ++textureUpdates;
  auto& recorded = static_cast<RecordedTexture&>(texture);
  RecordedTexture::Level& level = recorded.At(subresource);
  const uint32_t format = recorded.Desc().format;
  // Stands in for a missing box, so the code below has one case to handle.
  const DeviceBox whole{0, 0, 0, level.width, level.height, level.depth};
  const DeviceBox& region = box != nullptr ? *box : whole;
  // A device writes nothing outside the level: a box past it is a fault of
  // the caller the tests must see.
  if (region.right > level.width || region.bottom > level.height || region.back > level.depth)
    std::abort();
  // Block formats store 4 x 4 texels as one unit, while boxes are given in texels. A left edge of
  // 8 therefore becomes block 2 and a top edge of 4 becomes block row 1.
  const bool blocks = IsBlockTextureFormat(format);
  const uint32_t x0 = blocks ? region.left / 4 : region.left;
  const uint32_t y0 = blocks ? region.top / 4 : region.top;
  const uint32_t rowBytes = PackedRowBytes(region.right - region.left, format);
  const uint32_t rows = RowCount(region.bottom - region.top, format);
  const auto* const source = static_cast<const unsigned char*>(data);
  // The target is addressed by its absolute layer, but the source starts at the region's own first
  // layer: with front 2, layer 2 reads from the beginning of data.
  for (uint32_t layer = region.front; layer < region.back; ++layer)
    for (uint32_t row = 0; row < rows; ++row)
      std::memcpy(level.bytes.data() + (size_t{layer} * level.rows + y0 + row) * level.rowPitch +
                      size_t{x0} * TextureFormatUnitSize(format),
                  source + size_t{layer - region.front} * depthPitch + size_t{row} * rowPitch,
                  rowBytes);
}

namespace {

// A device copies only between subresources of one size.
void CopyLevel(RecordedTexture& to, uint32_t destinationSubresource, const RecordedTexture& from,
               uint32_t sourceSubresource) {
  RecordedTexture::Level& target = to.At(destinationSubresource);
  const RecordedTexture::Level& origin = from.At(sourceSubresource);
  if (target.width != origin.width || target.height != origin.height ||
      target.depth != origin.depth)
    std::abort();
  // Goes through a packed copy because the two textures may have different row pitches.
  const std::vector<unsigned char> packed = from.Packed(sourceSubresource);
  // The packed rows were laid out by the source's format and are read here by the target's, so
  // both formats must give equal row sizes and counts.
  const uint32_t rowBytes = PackedRowBytes(target.width, to.Desc().format);
  for (uint32_t row = 0; row < target.rows * target.depth; ++row)
    std::memcpy(target.bytes.data() + size_t{row} * target.rowPitch,
                packed.data() + size_t{row} * rowBytes, rowBytes);
}

}  // namespace

void RecordingDevice::CopyResource(DeviceTexture& destination, DeviceTexture& source) {
  Note("CopyResource");
  ++resourceCopies;
  auto& to = static_cast<RecordedTexture&>(destination);
  const auto& from = static_cast<const RecordedTexture&>(source);
  // A whole copy pairs subresources by index, so both textures need the same number of them; a
  // mismatch stops the test.
  if (to.SubresourceCount() != from.SubresourceCount()) std::abort();
  for (uint32_t index = 0; index < to.SubresourceCount(); ++index)
    CopyLevel(to, index, from, index);
}

void RecordingDevice::CopySubresourceRegion(DeviceTexture& destination,
                                            uint32_t destinationSubresource, DeviceTexture& source,
                                            uint32_t sourceSubresource) {
  Note("CopySubresourceRegion");
  // Each pair holds the destination first, then the source.
  regionCopies.emplace_back(destinationSubresource, sourceSubresource);
  CopyLevel(static_cast<RecordedTexture&>(destination), destinationSubresource,
            static_cast<const RecordedTexture&>(source), sourceSubresource);
}

void RecordingDevice::PSGetShaderResources(uint32_t first, std::span<DeviceView*> out) {
  // Slots past the remembered ones read as null, as does a slot that was bound to null.
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = first + i < pixelViews.size() ? pixelViews[first + i] : nullptr;
}

void RecordingDevice::Begin(GpuQuery& query) {
  Note("Begin");
  ++static_cast<RecordedQuery&>(query).begins;
}

void RecordingDevice::End(GpuQuery& query) {
  Note("End");
  ++static_cast<RecordedQuery&>(query).ends;
}

int32_t RecordingDevice::GetData(GpuQuery& query, void* data, uint32_t size, uint32_t flags) {
  // The name records whether the caller allowed a flush, so tests can count the two kinds of poll
  // separately.
  Note((flags & kGpuGetDataDoNotFlush) != 0 ? "GetDataNoFlush" : "GetData");
  auto& recorded = static_cast<RecordedQuery&>(query);
  // While this is set every query stays unready, and the query's own pendingPolls is not used up.
  if (queriesPending) return kGpuNotReady;
  // A value of 2 makes two polls report not ready; the third delivers the result.
  if (recorded.pendingPolls > 0) {
    --recorded.pendingPolls;
    return kGpuNotReady;
  }
  // Copies no more than the caller's size, so a smaller destination gets just the first bytes of
  // the result.
  std::memcpy(data, &recorded.result, std::min<uint32_t>(size, sizeof recorded.result));
  return kGpuOk;
}

int32_t RecordingDevice::CreateSwapChain(RenderDevice&, void*, const GpuSwapChainDesc& desc,
                                         std::shared_ptr<GpuSwapChain>& out) {
  Note("CreateSwapChain");
  // Cleared first, so after a failure the caller holds null and not an earlier swap chain.
  out.reset();
  if (failSwapChains > 0) {
    --failSwapChains;
    return kGpuFail;
  }
  auto swapChain = std::make_shared<RecordedSwapChain>();
  swapChain->desc = desc;
  DeviceTextureDesc texture;
  texture.width = desc.width;
  texture.height = desc.height;
  texture.format = desc.format;
  texture.sampleCount = desc.sampleCount;
  // The back buffer is made like any other texture, so it adds to textureCreations and created,
  // and it uses up a pending failTextures.
  swapChain->backBuffer = MakeTexture(texture, {});
  swapChains.push_back(swapChain);
  out = swapChain;
  return kGpuOk;
}

// Goes through CreateBuffer, so mesh buffers appear in the same call list and buffer list and obey
// failBuffers.
std::unique_ptr<RecordedMeshBuffer> RecordingDevice::MakeMeshBuffer(std::span<const uint8_t> bytes,
                                                                    bool dynamic, uint32_t bind,
                                                                    const char* name) {
  GpuBufferDesc desc;
  desc.bytes = static_cast<uint32_t>(bytes.size());
  desc.usage = dynamic ? kGpuUsageDynamic : kGpuUsageImmutable;
  desc.bindFlags = bind;
  std::shared_ptr<GpuBuffer> made;
  // An empty span passes null, which skips the copy of initial data. A failure returns before the
  // name is recorded, so names holds entries for buffers that were made.
  if (GpuFailed(CreateBuffer(desc, bytes.empty() ? nullptr : bytes.data(), made))) return nullptr;
  auto buffer = std::make_unique<RecordedMeshBuffer>();
  buffer->buffer = std::static_pointer_cast<RecordedBuffer>(made);
  buffer->dynamic = dynamic;
  names.emplace_back(name);
  return buffer;
}

std::unique_ptr<MeshDeviceBuffer> RecordingDevice::CreateIndexBuffer(
    std::span<const uint16_t> indices, bool dynamic, const char* name) {
  // Views the indices as raw bytes without copying them; 3 indices make 6 bytes.
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(indices.data()),
                                       indices.size_bytes());
  std::unique_ptr<RecordedMeshBuffer> buffer =
      MakeMeshBuffer(bytes, dynamic, kGpuBindIndexBuffer, name);
  // The caller owns the buffer and the list keeps a bare pointer, so an entry may be used only
  // while the caller still holds its buffer.
  if (buffer != nullptr) indexBuffers.push_back(buffer.get());
  return buffer;
}

std::unique_ptr<MeshDeviceBuffer> RecordingDevice::CreateVertexBuffer(
    std::span<const uint8_t> bytes, bool dynamic, const char* name) {
  std::unique_ptr<RecordedMeshBuffer> buffer =
      MakeMeshBuffer(bytes, dynamic, kGpuBindVertexBuffer, name);
  if (buffer != nullptr) vertexBuffers.push_back(buffer.get());
  return buffer;
}

void RecordingDevice::WriteBuffer(MeshDeviceBuffer& buffer, uint32_t offset,
                                  std::span<const uint8_t> bytes) {
  auto& recorded = static_cast<RecordedMeshBuffer&>(buffer);
  std::vector<uint8_t>& target = recorded.Bytes();
  // Grows the store when a write runs past its end: 4 bytes at offset 6 turn an 8 byte buffer into
  // 10 bytes. A write inside it never shrinks it.
  if (target.size() < offset + bytes.size()) target.resize(offset + bytes.size());
  std::memcpy(target.data() + offset, bytes.data(), bytes.size());
  ++recorded.writes;
}

std::span<uint8_t> RecordingDevice::AllocateFrameMemory(uint32_t bytes) {
  // Each request gets its own block, so spans handed out earlier stay where they are. The 16 extra
  // bytes leave room to move the start forward.
  frameMemory.emplace_back(bytes + 16);
  std::vector<uint8_t>& block = frameMemory.back();
  const auto address = reinterpret_cast<uintptr_t>(block.data());
  // Skips to the next multiple of 16: an address ending in 8 skips 8 bytes. The outer remainder
  // turns 16 into 0 for an address that is already aligned.
  const size_t skip = (16 - address % 16) % 16;
  return std::span<uint8_t>(block.data() + skip, bytes);
}

}  // namespace zrn::render_test
