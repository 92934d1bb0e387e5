/*
 * Fills a caller's gain matrix for a speaker layout. The mono and stereo writers choose
 * destination rows by layout kind and send each value through MatrixView::Set, which drops writes
 * past either count. SpreadMatrix clears the matrix and feeds equal corner gains to one of those
 * writers, while DefaultMatrix goes by the channel counts alone. Apart from SpreadMatrix nothing
 * here clears first, so entries that aren't written keep their earlier values.
 */
#include "sound/panning/layout_matrix.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "sound/panning/speaker_layout.h"

namespace Sound {

namespace {

void ReportUnknownLayout() {
  LstF("Unknown speakers configuration");
}

}  // namespace

void LayoutMatrixMono(const CornerGains& g, uint32_t kind, const MatrixView& m) {
  switch (kind) {
    case kSpeakersMono:
      m.Set(0, 0, 1.0f);
      return;
    case kSpeakersStereo:
    case kSpeakersWide:
    case kSpeakers2Point1:
    case kSpeakersSurround:
      // Two outputs carry the halved sum of each side: front 1.0 and back 0.5 on the left give
      // 0.75.
      m.Set(0, 0, (g.frontLeft + g.backLeft) / 2);
      m.Set(1, 0, (g.frontRight + g.backRight) / 2);
      return;
    case kSpeakersQuad:
      m.Set(0, 0, g.frontLeft);
      m.Set(1, 0, g.frontRight);
      m.Set(2, 0, g.backLeft);
      m.Set(3, 0, g.backRight);
      return;
    case kSpeakers4Point1:
      m.Set(0, 0, g.frontLeft);
      m.Set(1, 0, g.frontRight);
      m.Set(3, 0, g.backLeft);
      m.Set(4, 0, g.backRight);
      return;
    case kSpeakers5Point1:
    case kSpeakers6Point1:
    case kSpeakers7Point1:
      m.Set(0, 0, g.frontLeft);
      m.Set(1, 0, g.frontRight);
      // Channel 3, the low-frequency one, is left unwritten.
      m.Set(2, 0, g.center);
      m.Set(4, 0, g.backLeft);
      m.Set(5, 0, g.backRight);
      if (kind != kSpeakers7Point1) return;
      m.Set(6, 0, 0.2f * g.backLeft);
      m.Set(7, 0, 0.2f * g.backRight);
      return;
    default:
      ReportUnknownLayout();
  }
}

void LayoutMatrixStereo(const CornerGains& g, uint32_t kind, const MatrixView& m) {
  switch (kind) {
    case kSpeakersMono:
      return;
    case kSpeakersStereo:
    case kSpeakersWide:
    case kSpeakers2Point1:
    case kSpeakersSurround:
      m.Set(0, 0, (g.frontLeft + g.backLeft) / 2);
      m.Set(1, 1, (g.frontRight + g.backRight) / 2);
      return;
    case kSpeakersQuad:
      m.Set(0, 0, g.frontLeft);
      m.Set(1, 1, g.frontRight);
      m.Set(2, 0, g.backLeft);
      m.Set(3, 1, g.backRight);
      return;
    case kSpeakers4Point1:
      m.Set(0, 0, g.frontLeft);
      m.Set(1, 1, g.frontRight);
      m.Set(3, 0, g.backLeft);
      m.Set(4, 1, g.backRight);
      return;
    case kSpeakers5Point1:
    case kSpeakers6Point1:
    case kSpeakers7Point1:
      m.Set(0, 0, g.frontLeft);
      m.Set(1, 1, g.frontRight);
      // The centre is shared between both sources: a gain of 0.4 becomes 0.2 from each.
      m.Set(2, 0, g.center / 2);
      m.Set(2, 1, g.center / 2);
      m.Set(4, 0, g.backLeft);
      m.Set(5, 1, g.backRight);
      if (kind != kSpeakers7Point1) return;
      m.Set(6, 0, 0.25f * g.backLeft);
      m.Set(7, 1, 0.25f * g.backRight);
      return;
    default:
      ReportUnknownLayout();
  }
}

void SpreadMatrix(float x, uint32_t kind, const MatrixView& m) {
  // A negative product would put the end before the start, so it counts as zero entries.
  std::fill(m.values, m.values + std::max(m.sources * m.destinations, 0), 0.0f);
  const CornerGains even{x, x, x, x, 0.4f * x};
  if (m.sources == 1) {
    LayoutMatrixMono(even, kind, m);
  } else {
    LayoutMatrixStereo(even, kind, m);
  }
}

void DefaultMatrix(const MatrixView& m) {
  // Channels 4 and 5 both exist only from six destinations on.
  const bool back = m.destinations > 5;
  if (m.sources == 1) {
    m.Set(0, 0, 0.5f);
    m.Set(1, 0, 0.5f);
    if (back) m.Set(4, 0, 0.4f), m.Set(5, 0, 0.4f);
  } else if (m.sources == 2) {
    m.Set(0, 0, 1.0f);
    m.Set(1, 1, 1.0f);
    if (back) m.Set(4, 0, 0.8f), m.Set(5, 1, 0.8f);
  }
}

}  // namespace Sound
