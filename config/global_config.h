#pragma once
// The two program-wide configuration files: the merged configuration of all
// addons, and the description of the current mission. Both exist, empty, from
// the first use until exit; their loaders clear and refill them.

class ParamFile;

ParamFile& GlobalConfig();
ParamFile& MissionConfig();
