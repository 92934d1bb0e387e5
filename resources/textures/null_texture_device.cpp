/*
 * Answers each texture request with null and notes the lack of a device once per object.
 */
#include "resources/textures/null_texture_device.h"

#include "resources/resource_manager.h"
#include "resources/textures/zrn_texture.h"
#include "src/system/engine_log.h"
#include "src/system/log_print.h"

namespace zrn {

void NullTextureDevice::NoteOnce() {
  // exchange reads and sets the flag in one step, so threads arriving together log one line.
  if (!noted_.exchange(true)) EngineLog(kLogInformation, kResourceLogChannel, "%s", kNoDeviceLine);
}

std::shared_ptr<DeviceTexture> NullTextureDevice::CreateTexture(
    const DeviceTextureDesc&, std::span<const DeviceSubresourceData>) {
  NoteOnce();
  return nullptr;
}

void NullTextureDevice::QueueRelease(std::unique_ptr<Texture> texture) {
  // Destroyed before the call returns; nothing is queued.
  texture.reset();
}

}  // namespace zrn
