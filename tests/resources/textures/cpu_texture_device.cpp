/*
 * Stands in for a graphics device by keeping texture levels as byte arrays and moving data between
 * them row by row. Creation, updates and copies write into a level's bytes, while a map hands out
 * a pointer straight to them. Stored rows may be wider than their texels, so each transfer steps
 * by the pitch of its own side and copies just the packed row bytes. The calls also leave counts
 * and lists behind for tests to read.
 */
#include "tests/resources/textures/cpu_texture_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "resources/images/texture_formats.h"
#include "resources/textures/texture_rows.h"

namespace zrn::texture_test {

CpuDeviceTexture::CpuDeviceTexture(const DeviceTextureDesc& desc, uint32_t pitchPadding)
    : desc_(desc) {
  const uint32_t depth = desc.kind == DeviceTextureKind::k3D ? desc.depth : 1;
  // Zero mip levels asks for the full chain. The stored description gets the real count, which the
  // loops below rely on.
  if (desc_.mipLevels == 0) desc_.mipLevels = TextureMipCount(desc.width, desc.height, depth);
  // Subresources run through the mips of one slice before the next slice: with 3 mips, mip 2 of
  // slice 1 is index 1 * 3 + 2 = 5.
  for (uint32_t slice = 0; slice < desc_.arraySize; ++slice) {
    for (uint32_t mip = 0; mip < desc_.mipLevels; ++mip) {
      Level level;
      // Sizes halve rounding down and stop at 1: an 8 by 2 texture goes 8x2, 4x1, 2x1, 1x1.
      level.width = std::max(1u, desc.width >> mip);
      level.height = std::max(1u, desc.height >> mip);
      level.depth = std::max(1u, depth >> mip);
      level.rowPitch = PackedRowBytes(level.width, desc.format) + pitchPadding;
      level.rows = RowCount(level.height, desc.format);
      // Bytes not yet written, padding included, read as 0xCD, so they can be told from written
      // zeros.
      level.bytes.assign(size_t{level.rowPitch} * level.rows * level.depth, 0xCD);
      levels_.push_back(std::move(level));
    }
  }
}

std::vector<unsigned char> CpuDeviceTexture::Packed(uint32_t subresource) const {
  const Level& level = At(subresource);
  const uint32_t rowBytes = PackedRowBytes(level.width, desc_.format);
  std::vector<unsigned char> packed(size_t{rowBytes} * level.rows * level.depth);
  // Depth layers follow each other without a gap, so one row counter runs through them all.
  for (uint32_t row = 0; row < level.rows * level.depth; ++row)
    std::memcpy(packed.data() + size_t{row} * rowBytes,
                level.bytes.data() + size_t{row} * level.rowPitch, rowBytes);
  return packed;
}

std::shared_ptr<DeviceTexture> CpuTextureDevice::CreateTexture(
    const DeviceTextureDesc& desc, std::span<const DeviceSubresourceData> initial) {
  // Counted and recorded before any refusal, so failed attempts show up too. The description is
  // kept as asked, with a mip count of 0 left as 0.
  ++creationCalls;
  created.push_back(desc);
  // With 2 set here, two calls return null and the third goes on to create.
  if (refuseCreations > 0) {
    --refuseCreations;
    return nullptr;
  }
  auto texture = std::make_shared<CpuDeviceTexture>(desc, pitchPadding);
  if (!initial.empty()) {
    // Initial data has to cover each subresource of the texture; a different count fails the
    // creation.
    if (initial.size() != texture->SubresourceCount()) return nullptr;
    for (uint32_t index = 0; index < texture->SubresourceCount(); ++index) {
      CpuDeviceTexture::Level& level = texture->At(index);
      const uint32_t rowBytes = PackedRowBytes(level.width, desc.format);
      const auto* const source = static_cast<const unsigned char*>(initial[index].data);
      // The source is walked with the caller's row and slice pitches, the level with its own.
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

std::shared_ptr<DeviceView> CpuTextureDevice::CreateShaderResourceView(DeviceTexture&,
                                                                       ShaderViewKind kind) {
  shaderViews.push_back(kind);
  return std::make_shared<DeviceView>();
}

bool CpuTextureDevice::Map(DeviceTexture& texture, uint32_t subresource, DeviceMapMode mode,
                           DeviceMapped& mapped) {
  auto& cpu = static_cast<CpuDeviceTexture&>(texture);
  // A bad index fails before the mode is recorded, so mapModes lists just the maps that succeeded.
  if (subresource >= cpu.SubresourceCount()) return false;
  mapModes.push_back(mode);
  CpuDeviceTexture::Level& level = cpu.At(subresource);
  mapped.data = level.bytes.data();
  mapped.rowPitch = level.rowPitch;
  // The distance between depth layers, padding included: 4 rows at a pitch of 20 bytes give 80.
  mapped.depthPitch = level.rowPitch * level.rows;
  return true;
}

void CpuTextureDevice::UpdateSubresource(DeviceTexture& texture, uint32_t subresource,
                                         const DeviceBox* box, const void* data, uint32_t rowPitch,
                                         uint32_t depthPitch) {
  ++updates;
  auto& cpu = static_cast<CpuDeviceTexture&>(texture);
  CpuDeviceTexture::Level& level = cpu.At(subresource);
  const uint32_t format = cpu.Desc().format;
  const DeviceBox whole{0, 0, 0, level.width, level.height, level.depth};
  // Without a box the whole level is written. Box edges are in texels, also for block formats, and
  // right, bottom and back are exclusive.
  const DeviceBox& region = box != nullptr ? *box : whole;
  // A device writes nothing outside the level: a box past it is a fault of
  // the caller the tests must see.
  if (region.right > level.width || region.bottom > level.height || region.back > level.depth)
    std::abort();
  // Block formats store 4 by 4 texel blocks, so a box starting at left 8, top 4 begins at block
  // column 2, block row 1.
  const bool blocks = IsBlockTextureFormat(format);
  const uint32_t x0 = blocks ? region.left / 4 : region.left;
  const uint32_t y0 = blocks ? region.top / 4 : region.top;
  const uint32_t rowBytes = PackedRowBytes(region.right - region.left, format);
  const uint32_t rows = RowCount(region.bottom - region.top, format);
  const auto* const source = static_cast<const unsigned char*>(data);
  // The caller's data begins at the box's corner, not the level's: with front at 2, layer 2 reads
  // source layer 0.
  for (uint32_t layer = region.front; layer < region.back; ++layer)
    for (uint32_t row = 0; row < rows; ++row)
      std::memcpy(level.bytes.data() + (size_t{layer} * level.rows + y0 + row) * level.rowPitch +
                      size_t{x0} * TextureFormatUnitSize(format),
                  source + size_t{layer - region.front} * depthPitch + size_t{row} * rowPitch,
                  rowBytes);
}

void CpuTextureDevice::CopyResource(DeviceTexture& destination, DeviceTexture& source) {
  ++resourceCopies;
  auto& to = static_cast<CpuDeviceTexture&>(destination);
  auto& from = static_cast<CpuDeviceTexture&>(source);
  if (to.SubresourceCount() != from.SubresourceCount()) std::abort();
  for (uint32_t index = 0; index < to.SubresourceCount(); ++index)
    CopySubresourceRegion(to, index, from, index);
  // Each region copy above added an entry to regionCopies. Dropping them again lets a whole copy
  // show in resourceCopies alone.
  regionCopies.resize(regionCopies.size() - to.SubresourceCount());
}

void CpuTextureDevice::CopySubresourceRegion(DeviceTexture& destination,
                                             uint32_t destinationSubresource, DeviceTexture& source,
                                             uint32_t sourceSubresource) {
  regionCopies.emplace_back(destinationSubresource, sourceSubresource);
  auto& to = static_cast<CpuDeviceTexture&>(destination);
  auto& from = static_cast<CpuDeviceTexture&>(source);
  CpuDeviceTexture::Level& target = to.At(destinationSubresource);
  const CpuDeviceTexture::Level& origin = from.At(sourceSubresource);
  // Regions here are whole levels, so both sides must have the same size; a mismatch aborts the
  // test run.
  if (target.width != origin.width || target.height != origin.height ||
      target.depth != origin.depth)
    std::abort();
  // Going through packed rows lets the two textures have different pitches.
  const std::vector<unsigned char> packed = from.Packed(sourceSubresource);
  const uint32_t rowBytes = PackedRowBytes(target.width, to.Desc().format);
  for (uint32_t row = 0; row < target.rows * target.depth; ++row)
    std::memcpy(target.bytes.data() + size_t{row} * target.rowPitch,
                packed.data() + size_t{row} * rowBytes, rowBytes);
}

}  // namespace zrn::texture_test
