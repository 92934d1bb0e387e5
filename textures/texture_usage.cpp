#include "textures/texture_usage.h"

namespace {

struct SuffixClass {
  std::string_view suffix;
  int32_t usageClass;
};

constexpr SuffixClass kSuffixes[] = {
    {"_co.", 0},    {"_sky.", 1},  {"_dxt5.", 1},  {"_detail.", 2}, {"_cdt.", 2},
    {"_dt.", 2},    {"_mco.", 2},  {"_no.", 3},    {"_non.", 3},    {"_nopx.", 3},
    {"_noex.", 3},  {"_nohq.", 3}, {"_novhq.", 3}, {"_nofhq.", 3},  {"_nof.", 3},
    {"_nofex.", 3}, {"_ns.", 3},   {"_nsex.", 3},  {"_nshq.", 3},   {"_normalmap.", 3},
    {"_mc.", 7},    {"_as.", 8},   {"_sm.", 9},    {"_smdi.", 9},   {"_dtsmdi.", 11},
    {"_mask.", 12},
};

constexpr std::string_view kUrlSchemes[] = {"http:", "https:", "ftp:", "gopher:"};

}  // namespace

std::string_view TextureFileName(std::string_view name) {
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos) return name.substr(slash + 1);
  if (name.size() >= 2 && name[1] == ':') return name.substr(2);
  return name;
}

int32_t TextureTypeFromSuffix(std::string_view fileName, size_t suffixAt) {
  if (suffixAt > fileName.size()) return 0;
  const std::string_view text = fileName.substr(suffixAt);
  if (text.starts_with("_ca.")) {
    return suffixAt >= 3 && fileName.substr(suffixAt - 3, 3) == "_ti" ? 13 : 0;
  }
  if (text.starts_with("_lco.")) {
    // The land tiles' colour maps (s_XXX_YYY) are plain colour maps.
    return suffixAt == 9 && fileName.starts_with("s_") ? 0 : 1;
  }
  for (const SuffixClass& entry : kSuffixes) {
    if (text.starts_with(entry.suffix)) return entry.usageClass;
  }
  return 0;
}

int32_t UsageClassFromFileName(std::string_view name) {
  const std::string_view file = TextureFileName(name);
  const size_t dot = file.rfind('.');
  const std::string_view stem = file.substr(0, dot == std::string_view::npos ? file.size() : dot);
  const size_t underscore = stem.rfind('_');
  if (underscore == std::string_view::npos) return 0;
  return TextureTypeFromSuffix(file, underscore);
}

bool IsUrl(std::string_view name) {
  for (const std::string_view scheme : kUrlSchemes) {
    if (name.starts_with(scheme)) return true;
  }
  return false;
}

// The file name's last extension is ".paa" exactly when the whole name ends
// with it: the four characters hold no folder separator and no other dot,
// and a drive prefix ends before them.
int IsPaaName(std::string_view name) {
  return name.ends_with(".paa") ? 4 : 0;
}
