/*
 * Turns a JSON description of a world into a filled Landscape and a BuiltWorld, and writes these
 * out as a world file and an area flag file. BuildWorld parses the text and hands it to
 * WorldReader, which reads the sections in a fixed order because later ones use the sizes, heights
 * and textures set by earlier ones. JSON objects are read through Fields, and a shared Refusal
 * keeps the first fault, which stops the reading. After that, models can be checked or loaded and
 * the environment computed before WriteWorldFile marks the roadway cells and serializes.
 * DescribedWorldObjects carries what the description said about an object to the serializer, keyed
 * by the object's address.
 */
#include "tools/world_builder/world_description.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/output_stream.h"
#include "core/object_id.h"
#include "core/random/integer_hash.h"
#include "landscape/landscape.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/world_file/world_file.h"
#include "models/binarized/model_file_range.h"
#include "models/lod_shape.h"
#include "objects/object_visual_state.h"

namespace world_builder {

namespace {

using Json = rapidjson::Value;

// The first fault found while reading the description: the key and what.
class Refusal {
 public:
  // An empty key stands for "no fault", so a fault has to be reported with a non-empty key; the
  // top level uses "(top)" for that reason.
  bool Failed() const { return !key_.empty(); }
  // Returns false in both cases, so a reader can write "return refusal.Fail(...)". A later fault
  // does not replace the first one.
  bool Fail(const std::string& key, const std::string& what) {
    if (!Failed()) {
      key_ = key;
      what_ = what;
    }
    return false;
  }
  std::string Text(const std::string& source) const { return source + ": " + key_ + ": " + what_; }

 private:
  std::string key_;
  std::string what_;
};

// Reads the members of one JSON object, each by its key path; members the
// reader did not ask for are refused, so a misspelt key does not pass.
class Fields {
 public:
  // Keeps references to the object and the refusal, so both must outlive this reader. The lookups
  // by name need a JSON object, which callers check before they use them.
  Fields(const Json& object, std::string path, Refusal& refusal)
      : object_(object), path_(std::move(path)), refusal_(refusal) {}

  // At the top level the path is empty and the key is the bare name, such as "landRange"; deeper
  // down it becomes "objects[3].model".
  std::string Key(const char* name) const { return path_.empty() ? name : path_ + "." + name; }
  // The name is marked as asked for even when the member is absent. An optional key must therefore
  // be looked up before NoOthers runs, or its presence would be refused.
  const Json* Find(const char* name) {
    seen_.insert(name);
    const auto member = object_.FindMember(name);
    return member == object_.MemberEnd() ? nullptr : &member->value;
  }
  // An absent optional member returns true and leaves the value untouched, so the caller's initial
  // value is the default. Integer, Text and the named Point follow the same rule.
  bool Number(const char* name, double& value, bool required) {
    const Json* found = Find(name);
    if (found == nullptr) return !required || refusal_.Fail(Key(name), "missing");
    if (!found->IsNumber() || !std::isfinite(found->GetDouble())) return refusal_.Fail(Key(name), "not a finite number");
    value = found->GetDouble();
    return true;
  }
  // Both bounds are allowed values. A number written as 5.0 is refused, since the parser keeps it
  // as a floating-point value.
  bool Integer(const char* name, int64_t& value, int64_t low, int64_t high, bool required) {
    const Json* found = Find(name);
    if (found == nullptr) return !required || refusal_.Fail(Key(name), "missing");
    if (!found->IsInt64() || found->GetInt64() < low || found->GetInt64() > high) {
      return refusal_.Fail(Key(name), "not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    value = found->GetInt64();
    return true;
  }
  bool Text(const char* name, std::string& value, bool required) {
    const Json* found = Find(name);
    if (found == nullptr) return !required || refusal_.Fail(Key(name), "missing");
    if (!found->IsString()) return refusal_.Fail(Key(name), "not a text");
    value.assign(found->GetString(), found->GetStringLength());
    // JSON can carry a 0 byte as an escape inside a string. Names are later passed on with
    // c_str(), which would end at that byte and give a different name from the one checked here.
    if (value.size() > WorldFileLimits::kMaxStringLength || value.find('\0') != std::string::npos) {
      return refusal_.Fail(Key(name), "longer than 1024 bytes or holding a 0 byte");
    }
    return true;
  }
  // An array of two or three numbers: x and z, or x, y and z.
  bool Point(const Json& value, const std::string& key, std::vector<double>& point) {
    // After success the vector holds two or three numbers, so point[0] is x and point.back() is z
    // in both forms. The code below relies on this and looks at the size only where y matters.
    point.clear();
    if (!value.IsArray() || value.Size() < 2 || value.Size() > 3) return refusal_.Fail(key, "not [x, z] or [x, y, z]");
    for (const Json& item : value.GetArray()) {
      if (!item.IsNumber() || !std::isfinite(item.GetDouble())) return refusal_.Fail(key, "not [x, z] or [x, y, z]");
      point.push_back(item.GetDouble());
    }
    return true;
  }
  bool Point(const char* name, std::vector<double>& point, bool required) {
    const Json* found = Find(name);
    if (found == nullptr) return !required || refusal_.Fail(Key(name), "missing");
    return Point(*found, Key(name), point);
  }
  // Refuses the first member not asked for.
  bool NoOthers() {
    for (const auto& member : object_.GetObject()) {
      const std::string name(member.name.GetString(), member.name.GetStringLength());
      // Runs after the lookups, as it compares with the names asked for so far. A key that exists
      // for another kind is refused too, such as "radius" in a "flat" formula.
      if (seen_.count(name) == 0) return refusal_.Fail(Key(name.c_str()), "not a key of this place");
    }
    return true;
  }

 private:
  const Json& object_;
  std::string path_;
  Refusal& refusal_;
  std::set<std::string> seen_;
};

std::string Indexed(const std::string& key, size_t index) { return key + "[" + std::to_string(index) + "]"; }

// A power of two has a single bit set, and subtracting 1 clears it: 64 & 63 is 0, while 96 & 95 is
// 64. Zero and negative values are ruled out first.
bool IsPowerOfTwo(int64_t value) { return value > 0 && (value & (value - 1)) == 0; }

// A height formula over the horizontal plane, in metres.
using HeightTerm = std::function<float(float current, double x, double z)>;

// Eases t from 0 to 1 with no slope at either end: 0 gives 0, 0.5 gives 0.5 and 1 gives 1.
// Blending with it avoids creases where two lattice squares meet.
double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise on a lattice of the scale: corner values from the seed,
// smoothly blended; from -amplitude to amplitude.
double Noise(int32_t seed, double scale, double x, double z) {
  // For x = 250 and a scale of 100, gx is 2.5: the point lies between corners 2 and 3, half way
  // along.
  const double gx = x / scale;
  const double gz = z / scale;
  // Rounding down, not toward zero, keeps the fraction from 0 to 1 for negative coordinates: -0.5
  // gives corner -1 and fraction 0.5.
  const double fx0 = std::floor(gx);
  const double fz0 = std::floor(gz);
  const int32_t x0 = static_cast<int32_t>(fx0);
  const int32_t z0 = static_cast<int32_t>(fz0);
  // A corner's value comes from the seed and the corner's own indices, so neighbouring squares see
  // the same value at a shared corner and join without a step. The scaling turns 0 to 1 into -1 to
  // 1.
  const auto corner = [&](int32_t cx, int32_t cz) { return RandomFromSeed(HashMix3(seed, cx, cz)) * 2.0 - 1.0; };
  const double tx = Smooth(gx - fx0);
  const double tz = Smooth(gz - fz0);
  // Blends along x on the two z sides of the square first, then between those two results along z.
  const double near = corner(x0, z0) + (corner(x0 + 1, z0) - corner(x0, z0)) * tx;
  const double far = corner(x0, z0 + 1) + (corner(x0 + 1, z0 + 1) - corner(x0, z0 + 1)) * tx;
  return near + (far - near) * tz;
}

// The distance of a point from the segment a-b, and where along it (0 to 1)
// the nearest point lies.
std::pair<double, double> SegmentDistance(const std::vector<double>& a, const std::vector<double>& b, double x,
                                          double z) {
  // Projects the point onto the line and clamps the result to the segment. For a = (0, 0), b =
  // (10, 0) and the point (4, 3), t is 0.4 and the distance 3. A y in the points plays no part, as
  // the first and last numbers are used.
  const double dx = b[0] - a[0];
  const double dz = b.back() - a.back();
  const double length2 = dx * dx + dz * dz;
  // When both ends coincide the length is 0; t is then set to 0, which avoids the division and
  // measures the distance from a.
  const double t = length2 > 0 ? std::clamp(((x - a[0]) * dx + (z - a.back()) * dz) / length2, 0.0, 1.0) : 0.0;
  const double px = a[0] + t * dx - x;
  const double pz = a.back() + t * dz - z;
  return {std::sqrt(px * px + pz * pz), t};
}

// Turns one formula object into a function of the height so far. The functions capture their
// numbers by value, so they do not depend on local variables or on the JSON after this returns. On
// false the term may already be set, and the caller drops it.
bool ReadHeightTerm(const Json& value, const std::string& key, Refusal& refusal, HeightTerm& term) {
  if (!value.IsObject()) return refusal.Fail(key, "not an object");
  Fields fields(value, key, refusal);
  std::string kind;
  if (!fields.Text("kind", kind, true)) return false;
  if (kind == "flat") {
    double height = 0;
    if (!fields.Number("height", height, true)) return false;
    term = [height](float current, double, double) { return current + static_cast<float>(height); };
  } else if (kind == "ramp") {
    std::vector<double> from;
    std::vector<double> to;
    double rise = 0;
    if (!fields.Point("from", from, true) || !fields.Point("to", to, true) || !fields.Number("rise", rise, true)) {
      return false;
    }
    // The rise grows evenly from "from" to "to": with a rise of 20, a point half way adds 10.
    // Points before the start add 0 and points past the end add the full rise, so the land stays
    // raised beyond the ramp.
    term = [from, to, rise](float current, double x, double z) {
      return current + static_cast<float>(rise * SegmentDistance(from, to, x, z).second);
    };
  } else if (kind == "island") {
    std::vector<double> center;
    double radius = 0;
    double height = 0;
    double depth = 0;
    if (!fields.Point("center", center, true) || !fields.Number("radius", radius, true) ||
        !fields.Number("height", height, true) || !fields.Number("depth", depth, false)) {
      return false;
    }
    // The radius is a divisor in the formula below, so 0 must not get through.
    if (radius <= 0) return refusal.Fail(fields.Key("radius"), "not above 0");
    // Highest at the centre, falling to the depth below 0 at the radius and
    // staying there: the coast lies under the sea.
    term = [center, radius, height, depth](float current, double x, double z) {
      const double dx = (x - center[0]) / radius;
      const double dz = (z - center.back()) / radius;
      const double d2 = dx * dx + dz * dz;
      // With height 50 and depth 10, the centre gets 50, half the radius 60 * 0.75 - 10 = 35, and
      // the radius and all beyond it -10.
      return current + static_cast<float>((height + depth) * std::max(0.0, 1 - d2) - depth);
    };
  } else if (kind == "ridge") {
    std::vector<double> from;
    std::vector<double> to;
    double width = 0;
    double height = 0;
    if (!fields.Point("from", from, true) || !fields.Point("to", to, true) || !fields.Number("width", width, true) ||
        !fields.Number("height", height, true)) {
      return false;
    }
    if (width <= 0) return refusal.Fail(fields.Key("width"), "not above 0");
    term = [from, to, width, height](float current, double x, double z) {
      // The width is measured from the crest line to the foot on one side, so the ridge is twice
      // as wide in all. With height 40 and width 100, a point 50 m from the line gets 40 * 0.75 =
      // 30.
      const double d = SegmentDistance(from, to, x, z).first / width;
      return current + static_cast<float>(height * std::max(0.0, 1 - d * d));
    };
  } else if (kind == "plateau") {
    std::vector<double> center;
    double radius = 0;
    double height = 0;
    if (!fields.Point("center", center, true) || !fields.Number("radius", radius, true) ||
        !fields.Number("height", height, true)) {
      return false;
    }
    if (radius <= 0) return refusal.Fail(fields.Key("radius"), "not above 0");
    // Level ground at the height within the radius, over what lies below.
    term = [center, radius, height](float current, double x, double z) {
      const double dx = x - center[0];
      const double dz = z - center.back();
      // Unlike the other kinds this one does not add: it lifts lower ground to the height and
      // leaves higher ground alone. Its result depends on which formulas come before it in the
      // list.
      return dx * dx + dz * dz <= radius * radius ? std::max(current, static_cast<float>(height)) : current;
    };
  } else if (kind == "noise") {
    int64_t seed = 0;
    double amplitude = 0;
    double scale = 0;
    // The limits make the later narrowing of the seed to 32 bits lossless.
    if (!fields.Integer("seed", seed, INT32_MIN, INT32_MAX, true) || !fields.Number("amplitude", amplitude, true) ||
        !fields.Number("scale", scale, true)) {
      return false;
    }
    if (scale <= 0) return refusal.Fail(fields.Key("scale"), "not above 0");
    term = [seed, amplitude, scale](float current, double x, double z) {
      return current + static_cast<float>(amplitude * Noise(static_cast<int32_t>(seed), scale, x, z));
    };
  } else {
    return refusal.Fail(fields.Key("kind"), "\"" + kind + "\" is none of flat, ramp, island, ridge, plateau, noise");
  }
  return fields.NoOthers();
}

class WorldReader {
 public:
  WorldReader(Landscape& landscape, Refusal& refusal) : landscape_(landscape), refusal_(refusal) {}

  // The order of the sections matters. Sizes gives the grid that the rest measure against,
  // Textures can pick cells by the heights, and objects and mounts stand on the finished terrain.
  // The object table must exist before Objects describes anything in it. NoOthers comes last, when
  // the sections have asked for their keys.
  bool Read(const Json& root, BuiltWorld& built) {
    if (!root.IsObject()) return refusal_.Fail("(top)", "not an object");
    Fields fields(root, "", refusal_);
    if (!Sizes(fields) || !Heights(fields) || !Textures(fields)) return false;
    built.objects = std::make_unique<DescribedWorldObjects>(landscape_);
    return Objects(fields, built) && Mounts(fields, built) && AreaMap(fields, built) && fields.NoOthers();
  }

 private:
  // Sets the range_ and landGrid_ that the other sections use, after checking them, and gives the
  // Landscape its size.
  bool Sizes(Fields& fields) {
    int64_t land = 0;
    int64_t terrain = 0;
    if (!fields.Integer("landRange", land, 1, WorldFileLimits::kMaxLandRange, true) ||
        !fields.Integer("terrainRange", terrain, 1, WorldFileLimits::kMaxTerrainRange, true) ||
        !fields.Number("landGrid", landGrid_, true)) {
      return false;
    }
    if (!IsPowerOfTwo(land)) return refusal_.Fail("landRange", "not a power of two");
    // Since both ranges are powers of two and the terrain range is not the smaller, a land cell
    // spans a whole number of terrain steps. A land range of 256 with a terrain range of 1024
    // gives 4 steps a cell.
    if (!IsPowerOfTwo(terrain) || terrain < land || terrain > land * WorldFileLimits::kMaxTerrainPerLand) {
      return refusal_.Fail("terrainRange", "not a power of two from 1 to 64 times the land range");
    }
    if (landGrid_ <= 0 || landGrid_ > WorldFileLimits::kMaxLandGrid) {
      return refusal_.Fail("landGrid", "not above 0 and at most 1000 m");
    }
    range_ = static_cast<int>(land);
    const int terrainRange = static_cast<int>(terrain);
    // The Landscape can still turn down sizes that passed the checks above; that is reported under
    // "landRange".
    return landscape_.SetDimensions(range_, range_, terrainRange, terrainRange, static_cast<float>(landGrid_)) ||
           refusal_.Fail("landRange", "refused by the Landscape");
  }

  // The formulas are all read before a height is set, so a faulty one leaves the terrain as it
  // was. Without "heights" the terrain stays as SetDimensions left it.
  bool Heights(Fields& fields) {
    const Json* list = fields.Find("heights");
    if (list == nullptr) return true;
    if (!list->IsArray() || list->Size() > kMaxHeightTerms) {
      return refusal_.Fail("heights", "not an array of at most " + std::to_string(kMaxHeightTerms) + " formulas");
    }
    std::vector<HeightTerm> terms;
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
      HeightTerm term;
      if (!ReadHeightTerm((*list)[i], Indexed("heights", i), refusal_, term)) return false;
      terms.push_back(std::move(term));
    }
    Scenery& scenery = landscape_.GetScenery();
    for (int z = 0; z < scenery._terrainRange; ++z) {
      for (int x = 0; x < scenery._terrainRange; ++x) {
        float height = 0;
        // Formulas work in metres from the grid's origin, so the point's index is multiplied by
        // the terrain spacing.
        const double wx = x * static_cast<double>(scenery._terrainGrid);
        const double wz = z * static_cast<double>(scenery._terrainGrid);
        // Each formula receives the result of the one before it, starting from 0. Flat 10 followed
        // by a plateau of 30 gives 30 within the radius; in the reverse order it gives 40.
        for (const HeightTerm& term : terms) height = term(height, wx, wz);
        // Finite inputs can still add up to a height that is not, so the result is checked before
        // it is stored. The message counts terrain points, not metres.
        if (!std::isfinite(height)) return refusal_.Fail("heights", "not finite at point " + std::to_string(x) + "," + std::to_string(z));
        scenery.SetHeight(x, z, height);
      }
    }
    return true;
  }

  // Fills the texture list before the areas are read, because an area names its texture by its
  // index in that list.
  bool Textures(Fields& fields) {
    Scenery& scenery = landscape_.GetScenery();
    const Json* names = fields.Find("textures");
    if (names == nullptr) return refusal_.Fail("textures", "missing");
    if (!names->IsArray() || names->Empty() || names->Size() > 0x7FFF) {
      return refusal_.Fail("textures", "not an array of 1 to 32767 names");
    }
    scenery._textures.clear();
    for (rapidjson::SizeType i = 0; i < names->Size(); ++i) {
      const Json& name = (*names)[i];
      if (!name.IsString() || name.GetStringLength() > WorldFileLimits::kMaxStringLength) {
        return refusal_.Fail(Indexed("textures", i), "not a name of at most 1024 bytes");
      }
      scenery._textures.push_back({std::string(name.GetString(), name.GetStringLength())});
    }
    const Json* areas = fields.Find("textureAreas");
    if (areas == nullptr) return true;
    if (!areas->IsArray()) return refusal_.Fail("textureAreas", "not an array");
    for (rapidjson::SizeType i = 0; i < areas->Size(); ++i) {
      // Areas are applied as they are read, so where two overlap the later one decides the
      // texture.
      if (!TextureArea((*areas)[i], Indexed("textureAreas", i))) return false;
    }
    return true;
  }

  // A texture for a rectangle of land cells ("cells": [x0, z0, x1, z1],
  // both corners inside), or for every cell whose lowest corner lies below a
  // height ("below").
  bool TextureArea(const Json& value, const std::string& key) {
    if (!value.IsObject()) return refusal_.Fail(key, "not an object");
    Scenery& scenery = landscape_.GetScenery();
    Fields fields(value, key, refusal_);
    int64_t texture = 0;
    if (!fields.Integer("texture", texture, 0, static_cast<int64_t>(scenery._textures.size()) - 1, true)) return false;
    // Without "cells" the area is the whole land grid. When both "cells" and "below" are given, a
    // cell must satisfy both; with neither, every cell takes the texture.
    int cells[4] = {0, 0, range_ - 1, range_ - 1};
    if (const Json* rect = fields.Find("cells")) {
      if (!rect->IsArray() || rect->Size() != 4) return refusal_.Fail(fields.Key("cells"), "not [x0, z0, x1, z1]");
      for (rapidjson::SizeType i = 0; i < 4; ++i) {
        const Json& corner = (*rect)[i];
        if (!corner.IsInt() || corner.GetInt() < 0 || corner.GetInt() >= range_) {
          return refusal_.Fail(fields.Key("cells"), "a corner outside the land grid");
        }
        cells[i] = corner.GetInt();
      }
    }
    double below = 0;
    // The presence of the key chooses the height test, so a "below" of 0 is a real limit and not
    // the same as leaving it out.
    const bool byHeight = fields.Find("below") != nullptr;
    if (byHeight && !fields.Number("below", below, true)) return false;
    if (!fields.NoOthers()) return false;
    const int perCell = scenery._terrainRange / range_;
    // The corners may come in any order: [5, 7, 2, 3] covers x from 2 to 5 and z from 3 to 7, ends
    // included.
    for (int z = std::min(cells[1], cells[3]); z <= std::max(cells[1], cells[3]); ++z) {
      for (int x = std::min(cells[0], cells[2]); x <= std::max(cells[0], cells[2]); ++x) {
        // A cell whose lowest point is exactly at the limit keeps its texture.
        if (byHeight && LowestCorner(x, z, perCell) >= below) continue;
        scenery._texIndex.Set(x, z, static_cast<uint16_t>(texture));
      }
    }
    return true;
  }

  // Finds the lowest terrain height over a land cell, its far edges included; these points are
  // shared with the next cells, which is why the loops run up to perCell itself.
  float LowestCorner(int x, int z, int perCell) const {
    const Scenery& scenery = landscape_.GetScenery();
    const int last = scenery._terrainRange - 1;
    float lowest = scenery.Height(x * perCell, z * perCell);
    for (int dz = 0; dz <= perCell; ++dz) {
      for (int dx = 0; dx <= perCell; ++dx) {
        // The last cells have no terrain point on their far edge. With 1024 points and 4 steps a
        // cell, cell 255 would reach index 1024, so the index is held at 1023.
        lowest = std::min(lowest, scenery.Height(std::min(x * perCell + dx, last), std::min(z * perCell + dz, last)));
      }
    }
    return lowest;
  }

  // A position [x, z] stands on the terrain (plus an offset), [x, y, z] is
  // taken as given.
  Vector3 Placed(const std::vector<double>& point, double offset) const {
    // The offset counts only for a two-number position; with three numbers the given y is used and
    // the offset is ignored.
    const float x = static_cast<float>(point[0]);
    const float z = static_cast<float>(point.back());
    const float y = point.size() == 3 ? static_cast<float>(point[1])
                                      : TerrainHeightUnder(landscape_.GetScenery(), x, z) + static_cast<float>(offset);
    return {x, y, z};
  }

  // The upper edge is outside: with 256 cells of 50 m, 12799 is accepted and 12800 refused. That
  // edge would give cell index 256, one past the last.
  bool InsideGrid(const std::vector<double>& point) const {
    const double size = range_ * landGrid_;
    return point[0] >= 0 && point[0] < size && point.back() >= 0 && point.back() < size;
  }

  // Reads, checks and creates the objects one by one. Earlier objects are already in the Landscape
  // when a later one is refused, so a failed read leaves a partly filled world.
  bool Objects(Fields& fields, BuiltWorld& built) {
    const Json* list = fields.Find("objects");
    if (list == nullptr) return true;
    if (!list->IsArray() || list->Size() > kMaxObjects) {
      return refusal_.Fail("objects", "not an array of at most " + std::to_string(kMaxObjects) + " objects");
    }
    std::set<int64_t> ids;
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
      const std::string key = Indexed("objects", i);
      const Json& value = (*list)[i];
      if (!value.IsObject()) return refusal_.Fail(key, "not an object");
      Fields object(value, key, refusal_);
      WorldObject placed;
      std::vector<double> position;
      double offset = 0;
      double heading = 0;
      // An object without an "id" takes its place in the list. This can clash with an id given
      // earlier: if object 0 has id 1 and object 1 has none, object 1 is refused.
      int64_t id = i;
      int64_t shapeFlags = 0;
      std::string vehicleClass;
      if (!object.Text("model", placed.modelName, true) || !object.Point("position", position, true) ||
          !object.Number("height", offset, false) || !object.Number("heading", heading, false) ||
          !object.Integer("id", id, 0, INT32_MAX, false) ||
          !object.Integer("shapeFlags", shapeFlags, INT32_MIN, INT32_MAX, false) ||
          !object.Text("class", placed.modelClass, false) || !object.Text("vehicleClass", vehicleClass, false)) {
        return false;
      }
      if (placed.modelName.empty()) return refusal_.Fail(object.Key("model"), "empty");
      if (!InsideGrid(position)) return refusal_.Fail(object.Key("position"), "outside the land grid");
      if (!ids.insert(id).second) return refusal_.Fail(object.Key("id"), "used by an earlier object");
      placed.fileId = static_cast<int32_t>(id);
      placed.shapeFlags = static_cast<int32_t>(shapeFlags);
      // A heading turns clockwise seen from above: 90 degrees faces +x.
      placed.transform.SetRotationY(static_cast<float>(-heading * std::numbers::pi / 180.0));
      placed.transform.position = Placed(position, offset);
      // The position was checked to lie inside the grid, so it is not negative and the cast rounds
      // down: 425 m on a 50 m grid is cell 8.
      const int cellX = static_cast<int>(position[0] / landGrid_);
      const int cellZ = static_cast<int>(position.back() / landGrid_);
      // Looked up here so that NoOthers knows the key, but read later, because a road piece needs
      // the created object's id and transform.
      const Json* road = object.Find("road");
      if (!object.NoOthers()) return false;
      if (!vehicleClass.empty()) {
        // The writer places the objects whose model's class it finds.
        const RString expected = MakeLandClassName(placed.modelName.c_str());
        // The class is not a free choice: it must equal the name derived from the model. A
        // mismatch is refused here with the expected name in the message.
        if (vehicleClass != expected.CStr()) {
          return refusal_.Fail(object.Key("vehicleClass"),
                               std::string("not the model's class \"") + expected.CStr() + "\"");
        }
        built.vehicleClasses.AddClass(vehicleClass.c_str());
      }
      // Built in bulk: nothing reads the cells' bounds before the file is
      // written.
      const Ref<Object> created = landscape_.ObjectCreate(placed.fileId, placed.modelName.c_str(), placed.shapeFlags,
                                                          placed.transform, cellX, cellZ, true);
      if (created == nullptr) return refusal_.Fail(object.Key("model"), "no object of the model");
      if (road != nullptr && !Road(*road, object.Key("road"), *created, placed.modelName, cellX, cellZ)) {
        return false;
      }
      // Must follow the creation, as the notes are filed under the address of the created object.
      built.objects->Describe(*created, placed.modelClass, road != nullptr);
      // The key is kept beside the name so that MissingModels can point to the place in the
      // description, such as "objects[3].model".
      built.models.emplace_back(key + ".model", placed.modelName);
    }
    return true;
  }


  // A road piece: its connection points, filed in the cell of the object.
  bool Road(const Json& value, const std::string& key, const Object& object, const std::string& modelName,
            int cellX, int cellZ) {
    if (!value.IsArray() || value.Size() < 2 || value.Size() > RoadPart::kMaxEnds) {
      return refusal_.Fail(key, "not an array of 2 to 4 connection points");
    }
    RoadPart part;
    // The value is an array, so this reader serves only for its Point check and its refusal; the
    // lookups by name would not work on it.
    Fields points(value, key, refusal_);
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
      std::vector<double> point;
      if (!points.Point(value[i], Indexed(key, i), point)) return false;
      // A point [x, z] lies on the terrain itself; the object's own "height" offset is not applied
      // to it.
      part.points.push_back(Placed(point, 0));
    }
    // Begin, end, then the two sides of a junction.
    for (size_t i = 0; i < part.points.size(); ++i) part.pointBytes.push_back(static_cast<uint8_t>(i));
    part.objectId = object.GetObjectIdValue();
    part.modelName = modelName;
    part.transform = object.GetVisualState().Transform();
    // The road net is made when the first road piece needs it and then shared by the later ones.
    if (landscape_._roadNet == nullptr) landscape_._roadNet = std::make_unique<RoadNet>(range_);
    landscape_._roadNet->Add(cellX, cellZ, std::move(part));
    return true;
  }

  // Mount tops are only collected here. ComputeWorldEnvironment adds them to the landscape's
  // locations later.
  bool Mounts(Fields& fields, BuiltWorld& built) {
    const Json* list = fields.Find("mounts");
    if (list == nullptr) return true;
    if (!list->IsArray()) return refusal_.Fail("mounts", "not an array");
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
      std::vector<double> point;
      if (!fields.Point((*list)[i], Indexed("mounts", i), point)) return false;
      if (!InsideGrid(point)) return refusal_.Fail(Indexed("mounts", i), "outside the land grid");
      built.mounts.push_back(Placed(point, 0));
    }
    return true;
  }

  // The economy's area flags by rectangles of land cells: "bits" a cell
  // (a width whose cells fill each row's words), "areas" of "cells" and
  // "flags", later areas over earlier ones; written as "file".
  bool AreaMap(Fields& fields, BuiltWorld& built) {
    const Json* found = fields.Find("areaMap");
    if (found == nullptr) return true;
    if (!found->IsObject()) return refusal_.Fail("areaMap", "not an object");
    Fields map(*found, "areaMap", refusal_);
    DescribedAreaMap described;
    int64_t bits = 0;
    if (!map.Text("file", described.file, true) ||
        !map.Integer("bits", bits, 1, WRLoot_AreaFlagMap::kMaxBits, true)) {
      return false;
    }
    // The name is later joined to an output folder, so separators, a drive colon and the two dot
    // names are refused; the file then lands directly in that folder.
    if (described.file.empty() || described.file.find_first_of("/\\:") != std::string::npos ||
        described.file == "." || described.file == "..") {
      return refusal_.Fail(map.Key("file"), "not a plain file name");
    }
    // A word holds kMaxBits / bits cells, rounded down, and a row must fill its words exactly.
    // With 32-bit words and 256 cells a row, 4 bits give 8 cells a word with none left over; 3
    // bits give 10 and leave 6, so they are refused.
    if (range_ % (WRLoot_AreaFlagMap::kMaxBits / bits) != 0) {
      return refusal_.Fail(map.Key("bits"), "leaves cells of a row outside its words");
    }
    described.map = WRLoot_AreaFlagMap(range_, range_);
    described.map.SetBits(static_cast<int32_t>(bits));
    const double size = range_ * landGrid_;
    described.map.SetWorldSize(static_cast<float>(size), static_cast<float>(size));
    const Json* areas = map.Find("areas");
    if (areas == nullptr || !areas->IsArray()) return refusal_.Fail(map.Key("areas"), "not an array");
    // The largest value that fits a cell: 4 bits allow flags from 0 to 15.
    const int64_t highest = bits == WRLoot_AreaFlagMap::kMaxBits ? int64_t{0xFFFFFFFF} : (int64_t{1} << bits) - 1;
    for (rapidjson::SizeType i = 0; i < areas->Size(); ++i) {
      const std::string key = Indexed("areaMap.areas", i);
      if (!(*areas)[i].IsObject()) return refusal_.Fail(key, "not an object");
      Fields area((*areas)[i], key, refusal_);
      int64_t flags = 0;
      if (!area.Integer("flags", flags, 0, highest, true)) return false;
      const Json* rect = area.Find("cells");
      if (rect == nullptr) return refusal_.Fail(area.Key("cells"), "missing");
      int cells[4] = {};
      if (!rect->IsArray() || rect->Size() != 4) return refusal_.Fail(area.Key("cells"), "not [x0, z0, x1, z1]");
      for (rapidjson::SizeType c = 0; c < 4; ++c) {
        const Json& corner = (*rect)[c];
        if (!corner.IsInt() || corner.GetInt() < 0 || corner.GetInt() >= range_) {
          return refusal_.Fail(area.Key("cells"), "a corner outside the land grid");
        }
        cells[c] = corner.GetInt();
      }
      if (!area.NoOthers()) return false;
      for (int z = std::min(cells[1], cells[3]); z <= std::max(cells[1], cells[3]); ++z) {
        for (int x = std::min(cells[0], cells[2]); x <= std::max(cells[0], cells[2]); ++x) {
          // The flags replace those of an earlier area; they are not combined with them.
          described.map.SetCell(x, z, static_cast<uint32_t>(flags));
        }
      }
    }
    if (!map.NoOthers()) return false;
    // Stored only when the whole section has passed, so a refused area map leaves built.areaMap
    // unchanged.
    built.areaMap = std::move(described);
    return true;
  }

  Landscape& landscape_;
  Refusal& refusal_;
  // Land cells along one side of the square world; 0 until Sizes has run.
  int range_ = 0;
  // Side of a land cell in metres; 0 until Sizes has run.
  double landGrid_ = 0;
};

}  // namespace

// Returns false with a message in error when the text is not JSON or a value is refused. The
// landscape and built may then be partly filled and should not be used as a finished world.
bool BuildWorld(const std::string& json, const std::string& source, Landscape& landscape, BuiltWorld& built,
                std::string& error) {
  rapidjson::Document document;
  document.Parse<rapidjson::kParseCommentsFlag>(json.c_str(), json.size());
  if (document.HasParseError()) {
    error = source + ": not JSON at byte " + std::to_string(document.GetErrorOffset()) + ": " +
            rapidjson::GetParseError_En(document.GetParseError());
    return false;
  }
  Refusal refusal;
  if (!WorldReader(landscape, refusal).Read(document, built)) {
    error = refusal.Text(source);
    return false;
  }
  return true;
}

namespace {

constexpr uint16_t kRoadwayCellFlag = 0x4000;

// The file of a model of the bank with the prefix in the folder of its
// built models ("structures\tree.p3d" is <folder>/tree.p3d); none for a
// model of another bank or a name without a file.
std::optional<std::filesystem::path> ModelFile(const std::string& model, const std::string& prefix,
                                               const std::string& folder) {
  const size_t slash = model.find('\\');
  // The whole part before the first backslash must equal the prefix, with the same letter case.
  // With the prefix "structures", "structures2\tree.p3d" has no file here.
  if (slash == std::string::npos || model.compare(0, slash, prefix) != 0) return std::nullopt;
  std::string file = model.substr(slash + 1);
  if (file.empty()) return std::nullopt;
  // Further backslashes are folders below the built models: "structures\trees\oak.p3d" becomes
  // <folder>/trees/oak.p3d.
  std::replace(file.begin(), file.end(), '\\', '/');
  return std::filesystem::path(folder) / file;
}

// Loads the model into a temporary shape just to see whether it has a roadway level. A file that
// cannot be opened or loaded counts as having none.
bool ModelFileHasRoadway(const std::filesystem::path& path, const std::string& model) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Declared before the file pointer and outlives it, since locals are destroyed in reverse order.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Ref<QFBankPointer> file = new MemoryFilePointer(bytes.data(), bytes.size(), RString(model.c_str()));
  QIStreamDataSource stream;
  OpenRange(stream, *file);
  const Ref<LODShape> shape = new LODShape();
  shape->name = RString(model.c_str());
  return shape->LoadBin(stream, *file) && shape->roadwayLevel >= 0;
}

}  // namespace

// Gives one message per placed object, so a missing model used by ten objects is listed ten times,
// each with its own key. Names of another bank count as missing too.
std::vector<std::string> MissingModels(const BuiltWorld& built, const std::string& prefix,
                                       const std::string& folder) {
  std::vector<std::string> missing;
  for (const auto& [key, model] : built.models) {
    const std::optional<std::filesystem::path> file = ModelFile(model, prefix, folder);
    if (!file || !std::filesystem::is_regular_file(*file)) {
      missing.push_back(key + ": model " + model + " is not among the models of \"" + prefix + "\" in " + folder);
    }
  }
  return missing;
}

RoadwayModelTest ModelFolderRoadways(const std::string& prefix, const std::string& folder) {
  // Held by a shared pointer so that copies of the returned function use the same answers. A model
  // without a roadway is remembered as well, so its file is not read again.
  auto known = std::make_shared<std::map<std::string, bool>>();
  return [prefix, folder, known](const std::string& model) {
    const auto found = known->find(model);
    if (found != known->end()) return found->second;
    const std::optional<std::filesystem::path> file = ModelFile(model, prefix, folder);
    const bool roadway = file && ModelFileHasRoadway(*file, model);
    known->emplace(model, roadway);
    return roadway;
  };
}

// Fills in the shapes of placed objects that have a name but no levels yet. Models without a
// readable file are passed over without a message; MissingModels is the one that reports them.
void LoadObjectModels(Landscape& landscape, const std::string& prefix, const std::string& folder) {
  std::set<LODShape*> loaded;
  Scenery& scenery = landscape.GetScenery();
  for (int z = 0; z < scenery._landRange; ++z) {
    for (int x = 0; x < scenery._landRange; ++x) {
      const ObjectListRef list = landscape.UseObjects(x, z, 0);
      if (list.IsNull()) continue;
      for (const Ref<Object>& object : list->Objects()) {
        LODShape* const shape = object->GetShape();
        // The set is tried last, so it takes in just the shapes that need loading. Objects that
        // share a shape cause one attempt, even if that attempt fails.
        if (shape == nullptr || shape->levelCount > 0 || shape->name.IsEmpty() || !loaded.insert(shape).second) continue;
        const std::string model = shape->name.CStr();
        const std::optional<std::filesystem::path> path = ModelFile(model, prefix, folder);
        if (!path) continue;
        std::ifstream in(*path, std::ios::binary);
        if (!in) continue;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Ref<QFBankPointer> file = new MemoryFilePointer(bytes.data(), bytes.size(), RString(model.c_str()));
        QIStreamDataSource stream;
        OpenRange(stream, *file);
        shape->LoadBin(stream, *file);
      }
    }
  }
}

// The mounts are added between the two steps so that they are already among the locations when the
// isolation is computed.
void ComputeWorldEnvironment(Landscape& landscape, const BuiltWorld& built) {
  landscape.ComputeEnvironment();
  for (const Vector3& top : built.mounts) landscape._locations.push_back(MountLocation(top));
  landscape.ComputeLocationIsolation();
  landscape.BuildMapObjectsFromObjects();
}

// Marks the land cells that hold an object whose model has a roadway. It only sets the flag and
// does not clear one from an earlier run.
void MarkRoadwayCells(Landscape& landscape, const RoadwayModelTest& unloadedModels) {
  Scenery& scenery = landscape.GetScenery();
  for (int z = 0; z < scenery._landRange; ++z) {
    for (int x = 0; x < scenery._landRange; ++x) {
      const ObjectListRef list = landscape.UseObjects(x, z, 0);
      if (list.IsNull()) continue;
      const bool roadway = std::any_of(list->Objects().begin(), list->Objects().end(), [&](const Ref<Object>& object) {
        const LODShape* const shape = object != nullptr ? object->GetShape() : nullptr;
        if (shape == nullptr) return false;
        if (shape->roadwayLevel >= 0) return true;
        // Asked for a shape that shows no roadway level, as one not loaded does. The test may be
        // an empty function, in which case the shape alone decides.
        return unloadedModels && !shape->name.IsEmpty() && unloadedModels(shape->name.CStr());
      });
      if (roadway) {
        // The other flags of the cell are kept: 0x0003 becomes 0x4003.
        scenery._cellFlags.Set(x, z, static_cast<uint16_t>(scenery._cellFlags.Get(x, z) | kRoadwayCellFlag));
      }
    }
  }
}

bool WriteWorldFile(Landscape& landscape, const BuiltWorld& built, const std::string& path, std::string& error) {
  // Must come before the serializer runs, so that the flags are set when the cells are written.
  MarkRoadwayCells(landscape, built.roadwayModels);
  QOFStream out(path.c_str());
  SerializeBinStream stream(out);
  WorldFileSerializer serializer(landscape, path);
  // The serializer is handed pointers into built, which stays alive for the whole call.
  serializer.SetObjectSource(built.objects.get());
  serializer.SetTypedPlacementClasses(&built.vehicleClasses);
  serializer.Serialize(stream);
  // Closed before the check, so that a failure while the last data goes out is also seen.
  out.Close();
  if (stream.GetError() != LSOK || out.IsFail()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// A world without an area map is a success and writes no file.
bool WriteAreaMapFile(const BuiltWorld& built, const std::string& folder, std::string& error) {
  if (!built.areaMap) return true;
  const WRLoot_AreaFlagMap& map = built.areaMap->map;
  // The file starts with five words: bits a cell, width, height and the two world sizes cut to
  // whole metres. The map's own words follow.
  std::vector<int32_t> words = {map.Bits(), map.Width(), map.Height(), static_cast<int32_t>(map.WorldSizeX()),
                                static_cast<int32_t>(map.WorldSizeZ())};
  words.insert(words.end(), map.Words().begin(), map.Words().end());
  std::string bytes;
  for (const int32_t word : words) {
    const auto value = static_cast<uint32_t>(word);
    // Writes the lowest byte first whatever the machine's own byte order: 256 becomes the bytes 0,
    // 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  const std::string path = (std::filesystem::path(folder) / built.areaMap->file).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing pushes out what is still buffered, so the test after it covers the whole write.
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// The address is the key, so an entry holds only while that object lives. Describing the same
// object again replaces its entry.
void DescribedWorldObjects::Describe(const Object& object, std::string simulationClass, bool road) {
  described_[&object] = {std::move(simulationClass), road};
}

// The class the base finds for the object wins; the described one fills in when that is empty.
// With neither, the result is an empty string.
std::string DescribedWorldObjects::SimulationClassOf(const Object& object) const {
  std::string own = LandscapeWorldObjects::SimulationClassOf(object);
  if (!own.empty()) return own;
  const auto found = described_.find(&object);
  return found != described_.end() ? found->second.simulationClass : std::string();
}

// Either source is enough: the base's own test, or a "road" given for the object in the
// description.
bool DescribedWorldObjects::IsRoadClass(const Object& object) const {
  if (LandscapeWorldObjects::IsRoadClass(object)) return true;
  const auto found = described_.find(&object);
  return found != described_.end() && found->second.road;
}

}  // namespace world_builder
