/*
 * Reads territory files, XML lists of circular zones, and picks zones from them. LoadTerritoryFile
 * checks the path, reads the whole file under a size cap and passes the text to ReadTerritories,
 * which parses it within depth and size limits and lets each territory load its own zones. A file
 * that fails on the way gives no result at all, while a single bad zone is merely left out. Caps
 * on territories and zones bound what one file can create.
 */
#include "ai/territory.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "ai/agent/ai_random.h"
#include "banks/outside_xml.h"
#include "core/diagnostics.h"
#include "core/name_hash_crc.h"
#include "src/system/file_access.h"

namespace territory {

// A territory file nests three levels; anything far deeper is not one.
constexpr uint32_t kMaxXmlDepth = 64;

// A number as the C library reads it: leading blanks, then the longest
// number; none when no digit is there.
std::optional<double> ParseDouble(const char* text) {
  if (text == nullptr) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text) return std::nullopt;
  return value;
}

// Reads the leading whole number, so "12.7" gives 12. Values beyond 32 bits are clamped rather
// than wrapped: "3000000000" becomes 2147483647.
std::optional<int32_t> ParseInt(const char* text) {
  if (text == nullptr) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text) return std::nullopt;
  constexpr long long kLowest = std::numeric_limits<int32_t>::min();
  constexpr long long kHighest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value < kLowest ? kLowest : value > kHighest ? kHighest : value);
}

// A missing attribute or one without a number leaves the value as it was, so the caller's default
// stands. ReadInt does the same.
void ReadFloat(const TiXmlElement& element, const char* name, float& value) {
  if (const std::optional<double> read = ParseDouble(element.Attribute(name)))
    value = static_cast<float>(*read);
}

void ReadInt(const TiXmlElement& element, const char* name, int32_t& value) {
  if (const std::optional<int32_t> read = ParseInt(element.Attribute(name))) value = *read;
}

// A zone element, or none when its place or size is not a finite number
// (doubles beyond the float range included).
Ref<Territory::Zone> ReadZone(const TiXmlElement& element) {
  Ref<Territory::Zone> zone(new Territory::Zone);
  if (const char* name = element.Attribute("name"))
    zone->kindId = static_cast<int32_t>(CalcNameHash(name));
  ReadFloat(element, "x", zone->centre.x);
  ReadFloat(element, "z", zone->centre.z);
  ReadFloat(element, "r", zone->radius);
  // The check is needed although parsing succeeded: strtod also accepts "inf" and "nan", and a
  // large double can overflow when narrowed to float.
  if (!std::isfinite(zone->centre.x) || !std::isfinite(zone->centre.z) ||
      !std::isfinite(zone->radius))
    return {};
  ReadInt(element, "smin", zone->smin);
  ReadInt(element, "smax", zone->smax);
  ReadInt(element, "dmin", zone->dmin);
  ReadInt(element, "dmax", zone->dmax);
  return zone;
}

// The path inside the data: leading separators name the data root; a drive
// or a ".." component would leave it.
std::optional<std::string> DataPath(std::string_view path) {
  while (!path.empty() && (path.front() == '\\' || path.front() == '/')) path.remove_prefix(1);
  if (path.empty() || path.find(':') != std::string_view::npos) return std::nullopt;
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find_first_of("\\/", begin);
    if (end == std::string_view::npos) end = path.size();
    // Whole components are compared, so "a..b" passes while "a\..\b" is refused. Both kinds of
    // slash separate components, as either could otherwise hide a "..".
    if (path.substr(begin, end - begin) == "..") return std::nullopt;
    begin = end + 1;
  }
  return std::string(path);
}

// The file's bytes; none when it cannot be opened or read whole, or is
// longer than the cap.
std::optional<std::string> ReadFileText(const std::string& path) {
  zrn::FileOpener* const files = zrn::GetFileSystem();
  if (files == nullptr) return std::nullopt;
  zrn::VFile* const file = files->OpenFile(path.c_str(), zrn::kFileOpenRead);
  if (file == nullptr) return std::nullopt;
  std::optional<std::string> text;
  const uint32_t size = file->GetSize();
  // Checked before the buffer is made, so an oversized file costs no memory.
  if (size <= kMaxTerritoryFileBytes) {
    std::string bytes(size, '\0');
    // A short read leaves the text empty, so the parser never sees a file padded with zero bytes.
    if (file->ReadAt(bytes.data(), 0, size) == size) text = std::move(bytes);
  }
  file->Close();
  return text;
}

}  // namespace territory

void Territory::LoadZones(const TiXmlElement& element) {
  for (const TiXmlElement* child = element.FirstChildElement("zone");
       child != nullptr && zones.size() < kMaxZonesPerTerritory;
       child = child->NextSiblingElement("zone")) {
    // Only accepted zones count towards the cap; rejected ones use up no place.
    if (Ref<Zone> zone = territory::ReadZone(*child)) zones.push_back(std::move(zone));
  }
  territory::ReadInt(element, "color", color);
}

// Draws evenly among the zones of the kind other than the current one, so a change of zone is a
// real change. With three such zones, one of them current, the count is 2 and the draw picks the
// first or second of the rest. If the current zone is the only one of its kind it is returned
// again; with none of the kind the result is null. A null current excludes nothing.
Ref<Territory::Zone> Territory::PickZone(int32_t kind, const Ref<Zone>& current) const {
  size_t others = 0;
  for (const Ref<Zone>& zone : zones) {
    if (zone->kindId == kind && zone.Get() != current.Get()) ++others;
  }
  if (others == 0) {
    if (current != nullptr && current->kindId == kind) return current;
    return {};
  }
  const size_t pick = zrn::AIRandomIndex(others);
  size_t seen = 0;
  for (const Ref<Zone>& zone : zones) {
    // Has to skip exactly what the count above skipped, or the drawn index would point at the
    // wrong zone.
    if (zone->kindId != kind || zone.Get() == current.Get()) continue;
    if (seen++ == pick) return zone;
  }
  return {};
}

std::string TerritoryEntryName(std::string_view path) {
  const size_t separator = path.rfind('\\');
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  const size_t dot = name.rfind('.');
  // A dot in first place is part of the name, so ".xml" stays whole, while "env\wolf.xml" gives
  // "wolf" and "a.b.xml" gives "a.b".
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

std::optional<std::vector<Ref<Territory>>> ReadTerritories(std::string_view text,
                                                           std::string_view fileName) {
  TiXmlDocument document;
  const outside_xml::Limits limits{territory::kMaxXmlDepth, kMaxTerritoryFileBytes};
  if (const std::optional<outside_xml::Fault> fault = outside_xml::Parse(document, text, limits)) {
    LstF("Territory file %s refused", outside_xml::Describe(fileName, *fault).c_str());
    return std::nullopt;
  }
  const TiXmlElement* const root = document.FirstChildElement();
  // No root element is a failure, but a root without any "territory" child yields an empty list,
  // which callers must tell apart from none. The root's own name is not checked.
  if (root == nullptr) return std::nullopt;
  std::vector<Ref<Territory>> territories;
  for (const TiXmlElement* element = root->FirstChildElement("territory");
       element != nullptr && territories.size() < kMaxTerritoriesPerFile;
       element = element->NextSiblingElement("territory")) {
    Ref<Territory> territory(new Territory);
    territory->LoadZones(*element);
    territories.push_back(std::move(territory));
  }
  return territories;
}

std::optional<TerritoryFile> LoadTerritoryFile(std::string_view path) {
  const std::optional<std::string> dataPath = territory::DataPath(path);
  if (!dataPath) {
    LstF("Territory file %.*s refused: territory files are read inside the data only",
         static_cast<int>(path.size()), path.data());
    return std::nullopt;
  }
  const std::optional<std::string> text = territory::ReadFileText(*dataPath);
  if (!text) return std::nullopt;
  std::optional<std::vector<Ref<Territory>>> territories = ReadTerritories(*text, path);
  if (!territories) return std::nullopt;
  TerritoryFile file;
  file.name = TerritoryEntryName(path);
  // The id comes from the bare name, without folder or extension, so files of the same name in
  // different folders share it.
  file.id = CalcNameHash(file.name.c_str());
  file.territories = std::move(*territories);
  return file;
}
