/*
 * One pointer shared by the whole program, swapped by installing and read without locking.
 */
#include "config/param_binarized_format.h"

namespace {

// Never deleted here, so a format must outlive its installation.
const ParamBinarizedFormat* installedFormat = nullptr;

}  // namespace

const ParamBinarizedFormat* GetParamBinarizedFormat() {
  return installedFormat;
}

const ParamBinarizedFormat* InstallParamBinarizedFormat(const ParamBinarizedFormat* format) {
  const ParamBinarizedFormat* const previous = installedFormat;
  installedFormat = format;
  return previous;
}
