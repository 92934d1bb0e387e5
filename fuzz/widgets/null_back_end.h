#pragma once
// The fuzz targets' widget render back end: the toolkit's null one, which
// takes every draw and draws nothing, so that the fuzzed widgets' drawing
// paths run to the vertices they write.

#include "widgets/widget_render_interface.h"

namespace widgets_fuzz {

using NullBackEnd = zrn::NullWidgetBackEnd;

}  // namespace widgets_fuzz
