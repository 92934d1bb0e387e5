#pragma once
// Output matrices laid onto a speaker layout: the gains of four corner
// speakers and a centre written to the channels a layout has, a matrix that
// spreads a sound evenly over the layout, and the plain 2D matrix.
//
// Entries a layout has no channel for are left as they are, and nothing is
// written past the matrix's destination channels.

#include <cstdint>

namespace Sound {

// Destination channel d and source channel s at d * sources + s.
struct MatrixView {
  float* values;
  int32_t sources;
  int32_t destinations;

  void Set(int32_t destination, int32_t source, float value) const {
    if (destination < destinations && source < sources)
      values[destination * sources + source] = value;
  }
};

// Front left, front right, back left, back right and centre.
struct CornerGains {
  float frontLeft = 0.0f;
  float frontRight = 0.0f;
  float backLeft = 0.0f;
  float backRight = 0.0f;
  float center = 0.0f;
};

// One source channel. An unknown kind writes "Unknown speakers
// configuration" to the report log and nothing into the matrix.
void LayoutMatrixMono(const CornerGains& gains, uint32_t kind, const MatrixView& matrix);
// Two source channels, left and right.
void LayoutMatrixStereo(const CornerGains& gains, uint32_t kind, const MatrixView& matrix);
// Every corner at x and the centre at 0.4 x over zeros, for one source
// channel or two.
void SpreadMatrix(float x, uint32_t kind, const MatrixView& matrix);
// The 2D matrix: a mono source half on the front pair (and 0.4 on the back
// pair past five channels), a stereo one straight to the front pair (and
// 0.8 to the back pair past five); other source counts set nothing.
void DefaultMatrix(const MatrixView& matrix);

}  // namespace Sound
