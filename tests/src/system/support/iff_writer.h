#pragma once
// The IFF writer of the archive tools, under the name the tests use.

#include "tools/pack_writer/iff_writer.h"

namespace zrn::test {

using IffWriter = zrn::tools::IffWriter;

}  // namespace zrn::test
