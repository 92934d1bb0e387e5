/*
 * Hands out two function-local ParamFile objects, each built on first use.
 */
#include "config/global_config.h"

#include "config/param_file.h"

ParamFile& GlobalConfig() {
  static ParamFile file;
  return file;
}

ParamFile& MissionConfig() {
  static ParamFile file;
  return file;
}
