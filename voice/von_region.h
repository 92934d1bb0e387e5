#pragma once
// Parts of a sample region, for the recorder and the replayer, which work
// through a region frame by frame.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "voice/codecs/sample_region.h"

// The part of `region` from sample `offset` on.
inline VoNSampleRegion VoNRegionFrom(const VoNSampleRegion& region, uint32_t offset, int32_t bitsPerSample) {
  const size_t sampleBytes = static_cast<size_t>(VoNSampleBytes(bitsPerSample));
  VoNSampleRegion rest;
  if (offset < region.first.samples) {
    rest.first = {region.first.data + offset * sampleBytes, region.first.samples - offset};
    rest.second = region.second;
    return rest;
  }
  const uint32_t intoSecond = std::min(offset - region.first.samples, region.second.samples);
  rest.first = {region.second.data + intoSecond * sampleBytes, region.second.samples - intoSecond};
  return rest;
}
