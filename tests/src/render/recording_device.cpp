#include "tests/src/render/recording_device.h"

#include <algorithm>
#include <cstring>

namespace zrn::render_test {

void RecordingDevice::Note(const char* call) {
  const std::lock_guard<std::recursive_mutex> lock(lock_);
  calls.emplace_back(call);
}

size_t RecordingDevice::CallCount(const std::string& name) const {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
}

int32_t RecordingDevice::CreateBuffer(const GpuBufferDesc& desc, const void* initial,
                                      std::shared_ptr<GpuBuffer>& out) {
  Note("CreateBuffer");
  if (failBuffers > 0) {
    --failBuffers;
    return kGpuOutOfMemory;
  }
  auto buffer = std::make_shared<RecordedBuffer>();
  buffer->desc = desc;
  buffer->bytes.assign(desc.bytes, 0);
  if (initial != nullptr) {
    std::memcpy(buffer->bytes.data(), initial, desc.bytes);
    buffer->madeWithData = true;
  }
  buffers.push_back(buffer);
  out = buffer;
  return kGpuOk;
}

int32_t RecordingDevice::CreateTexture2D(const GpuTexture2DDesc& desc,
                                         std::span<const DeviceSubresourceData>,
                                         std::shared_ptr<DeviceTexture>& out) {
  Note("CreateTexture2D");
  if (failTextures > 0) {
    --failTextures;
    return kGpuOutOfMemory;
  }
  auto texture = std::make_shared<RecordedTexture>();
  texture->made = desc;
  texture->desc.width = desc.width;
  texture->desc.height = desc.height;
  texture->desc.arraySize = desc.arraySize;
  texture->desc.mipLevels = desc.mipLevels == 0 ? 1 : desc.mipLevels;
  texture->desc.format = desc.format;
  texture->desc.sampleCount = desc.sampleCount;
  texture->desc.sampleQuality = desc.sampleQuality;
  textures.push_back(texture);
  out = texture;
  return kGpuOk;
}

namespace {

int32_t MakeView(RecordingDevice& device, const void* resource, const GpuViewDesc& desc,
                 std::shared_ptr<DeviceView>& out) {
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
  out = NewState(*this, StateKind::kLayout);
  return kGpuOk;
}
int32_t RecordingDevice::CreateVertexShader(std::span<const uint8_t>,
                                            std::shared_ptr<GpuState>& out) {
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
  const uint32_t supported =
      multisamples ? kGpuSupportMultisampleRenderTarget | kGpuSupportMultisampleResolve : 0;
  return (supported & requested) == requested ? kGpuOk : kGpuFail;
}

uint32_t RecordingDevice::CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount) {
  const auto at = multisampleFormats.find(format);
  return at != multisampleFormats.end() && sampleCount <= at->second ? 1 : 0;
}

int32_t RecordingDevice::GetDeviceRemovedReason() {
  Note("GetDeviceRemovedReason");
  return kGpuOk;
}

int32_t RecordingDevice::Map(GpuBuffer& buffer, uint32_t, uint32_t mapType, uint32_t flags,
                             DeviceMapped& out) {
  Note("Map");
  maps.push_back({mapType, flags});
  if (mapType == kGpuMapNone) return kGpuFail;
  auto& recorded = static_cast<RecordedBuffer&>(buffer);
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
  const uint32_t left = box != nullptr ? box->left : 0;
  const uint32_t right = box != nullptr ? box->right : static_cast<uint32_t>(recorded.bytes.size());
  if (box != nullptr) lastBoxValue = *box;
  std::memcpy(recorded.bytes.data() + left, data, right - left);
}

int32_t RecordingDevice::Map(DeviceTexture&, uint32_t, uint32_t, uint32_t, DeviceMapped&) {
  Note("MapTexture");
  return kGpuFail;
}
void RecordingDevice::Unmap(DeviceTexture&, uint32_t) {
  Note("UnmapTexture");
}
void RecordingDevice::UpdateSubresource(DeviceTexture&, uint32_t, const DeviceBox*, const void*,
                                        uint32_t, uint32_t) {
  Note("UpdateTexture");
}

void RecordingDevice::PSGetShaderResources(uint32_t, std::span<DeviceView*> out) {
  std::fill(out.begin(), out.end(), nullptr);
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
  Note((flags & kGpuGetDataDoNotFlush) != 0 ? "GetDataNoFlush" : "GetData");
  auto& recorded = static_cast<RecordedQuery&>(query);
  if (queriesPending) return kGpuNotReady;
  if (recorded.pendingPolls > 0) {
    --recorded.pendingPolls;
    return kGpuNotReady;
  }
  std::memcpy(data, &recorded.result, std::min<uint32_t>(size, sizeof recorded.result));
  return kGpuOk;
}

int32_t RecordingDevice::CreateSwapChain(RenderDevice&, void*, const GpuSwapChainDesc&,
                                         std::shared_ptr<GpuSwapChain>& out) {
  out.reset();
  return kGpuFail;
}

}  // namespace zrn::render_test
