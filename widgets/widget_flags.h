#pragma once
// The bits of a widget's flag word and the alignment values scripts pass.
// The alignment and aspect fields are small numbers stored inside the word;
// bits 20 to 28 are reused by the widget types under several names.

#include <cstdint>

namespace zrn {

enum WidgetFlags : uint32_t {
  VISIBLE = 0x1,
  CLIPCHILDREN = 0x2,
  HEXACTPOS = 0x4,
  VEXACTPOS = 0x8,
  EXACTPOS = 0xC,
  HEXACTSIZE = 0x10,
  VEXACTSIZE = 0x20,
  EXACTSIZE = 0x30,
  KEEPSAFEZONE = 0x4000,
  IGNOREPOINTER = 0x8000,
  INHERITALPHA = 0x10000,
  DISABLED = 0x20000,
  NOFOCUS = 0x40000,
  DRAGGABLE = 0x80000,
  BLEND = 0x100000,
  CENTER = 0x100000,
  RENDER_ALWAYS = 0x100000,
  ADDITIVE = 0x200000,
  VCENTER = 0x200000,
  NOCLEAR = 0x200000,
  SOURCEALPHA = 0x400000,
  RALIGN = 0x400000,
  NOWRAP = 0x800000,
  NOFILTER = 0x1000000,
  STRETCH = 0x2000000,
  FLIPU = 0x4000000,
  FLIPV = 0x8000000,
  CUSTOMUV = 0x10000000,
  TRANSFORMED = 0x20000000,
  RTTEXTURE_OWNED = 0x40000000,
};

// Not bits of the flag word: the values the script alignment setters take.
enum WidgetAlign : int32_t {
  ALIGN_CENTER = 0,
  ALIGN_LEFT = 1,
  ALIGN_RIGHT = 2,
  ALIGN_TOP = 3,
  ALIGN_BOTTOM = 4,
};

constexpr uint32_t kHAlignShift = 6;
constexpr uint32_t kHAlignMask = 0x1C0;
constexpr uint32_t kVAlignShift = 9;
constexpr uint32_t kVAlignMask = 0xE00;
constexpr uint32_t kAspectShift = 12;
constexpr uint32_t kAspectMask = 0x3000;

}  // namespace zrn
