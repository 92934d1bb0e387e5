/*
 * Turns a JSON description into a LODShape: the levels are sorted by resolution, each is collected
 * by a LevelAssembler and emitted with its faces grouped by texture, and then the model-wide steps
 * run over the finished levels. Bad input is reported by throwing a Refusal, which BuildModel
 * catches and returns as error text with a null model. When a skeleton is given, its configuration
 * text is made in memory and parsed back, and the levels are bound to the skeleton found there.
 * BuildModelFile chains reading, building and saving, and writes a model.cfg only when BuildModel
 * hands its text back.
 */
#include "tools/model_builder/model_builder.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "models/resolutions.h"
#include "models/shape.h"
#include "models/source/model_config.h"
#include "models/vertex_table.h"
#include "textures/texture.h"
#include "tools/anim_builder/skeleton_description.h"
#include "tools/model_builder/bone_weights.h"

namespace model_builder {

namespace {

using rapidjson::Value;

// Thrown inside the builder only; BuildModel turns it into the error text.
struct Refusal {
  std::string text;
};

// The first argument is the item's path in the description, so a message reads like
// "levels(0).mass: a number is expected". Being noreturn, it lets callers use a pointer straight
// after a null check that refuses.
[[noreturn]] void Refuse(const std::string& where, const std::string& what) { throw Refusal{where + ": " + what}; }

float Number(const Value& value, const std::string& where) {
  if (!value.IsNumber()) Refuse(where, "a number is expected");
  const double number = value.GetDouble();
  if (!std::isfinite(number)) Refuse(where, "a finite number is expected");
  return static_cast<float>(number);
}

Vector3 ReadVector(const Value& value, const std::string& where) {
  if (!value.IsArray() || value.Size() != 3) Refuse(where, "three numbers are expected");
  return {Number(value[0], where), Number(value[1], where), Number(value[2], where)};
}

// Gives null for an absent key, which is how optional keys are told from present ones. FindMember
// requires an object, so the value must already be known to be one. The pointer leads into the
// parsed document and must not outlive it.
const Value* Member(const Value& object, const char* name) {
  const auto found = object.FindMember(name);
  return found != object.MemberEnd() ? &found->value : nullptr;
}

std::string Text(const Value& value, const std::string& where) {
  if (!value.IsString()) Refuse(where, "a text is expected");
  return value.GetString();
}

// A selection name or a list of them.
std::vector<std::string> Names(const Value* value, const std::string& where) {
  std::vector<std::string> names;
  // An absent key counts as no selections, so callers can pass Member's result on unchecked.
  if (value == nullptr) return names;
  if (value->IsString()) {
    names.push_back(value->GetString());
    return names;
  }
  if (!value->IsArray()) Refuse(where, "a selection name or a list of them is expected");
  for (const Value& name : value->GetArray()) names.push_back(Text(name, where));
  return names;
}

float ReadResolution(const Value& value, const std::string& where) {
  using namespace resolution_codes;
  // A number is taken as it stands; a text must match one of the names below exactly, lower case
  // included.
  if (value.IsNumber()) return Number(value, where);
  static const std::map<std::string, float> kNamed = {
      {"geometry", kGeometry},          {"memory", kMemory},
      {"landcontact", kLandContact},    {"roadway", kRoadway},
      {"paths", kPaths},                {"hitpoints", kHitpoints},
      {"viewgeometry", kViewGeometry},  {"firegeometry", kFireGeometry},
      {"viewcargogeometry", kViewCargoGeometry}, {"viewpilotgeometry", kViewPilotGeometry},
      {"viewgunnergeometry", kViewGunnerGeometry}, {"wreck", kWreck}};
  const auto found = kNamed.find(Text(value, where));
  if (found == kNamed.end()) Refuse(where, "an unknown special level");
  return found->second;
}

// A face waiting in the assembler. Its final index depends on the textures of the level's other
// faces, so it can be emitted only once the whole level is collected.
struct PendingFace {
  std::vector<uint16_t> vertices;
  std::string texture;
  std::vector<std::string> selections;
};

// One bone's weights on a level: every vertex of a selection at one
// weight, or listed vertices each with its own.
struct PendingBoneWeights {
  std::string bone;
  std::string selection;
  float weight = 1.0f;
  std::vector<std::pair<int32_t, float>> vertices;
  // The bone's path in the description, kept because the weights are checked against the level
  // only in AddBoneSelections, when the reading is over.
  std::string where;
};

// Bones a skinned level's vertices may follow, in one section's window.
constexpr int32_t kSkinWindowBones = 64;

// Collects a level's vertices, faces and selections, then emits the faces
// grouped by texture, one section each.
class LevelAssembler {
 public:
  // The range is 0 to 1 on both axes, which covers every texture coordinate the shapes here use.
  // It has to be set up before the first vertex, since each AppendVertex call takes the resulting
  // scale.
  explicit LevelAssembler(Shape& level) : level_(level) {
    level_.EnsureData();
    scale_ = level_.Data()->uv0.InitRange({0.0f, 0.0f}, {1.0f, 1.0f});
  }

  uint16_t Vertex(const Vector3& position, const Vector3& normal, float u, float v, const std::string& where) {
    // Checked before the append, so the highest index handed out is 65534, which fits the 16 bits
    // the faces store.
    if (level_.VertexCount() >= 65535) Refuse(where, "a level holds at most 65,535 vertices");
    return static_cast<uint16_t>(level_.AppendVertex(position, normal, 0, scale_, u, v));
  }

  Vector3 Position(uint16_t vertex) const { return level_.Data()->positions[vertex]; }

  // Only queues the face; Finish emits it. The indices are checked against the vertices appended
  // so far, so a face must come after its vertices: with four vertices in the level, index 4 is
  // refused.
  void Face(std::vector<uint16_t> vertices, const std::string& texture, std::vector<std::string> selections,
            const std::string& where) {
    if (vertices.size() < 3 || vertices.size() > 4) Refuse(where, "a face has three or four vertices");
    for (const uint16_t vertex : vertices) {
      if (vertex >= level_.VertexCount()) Refuse(where, "a face names a vertex the level lacks");
    }
    faces_.push_back({std::move(vertices), texture, std::move(selections)});
  }

  // A quad of its own four vertices facing along its normal.
  void Quad(const Vector3 (&corners)[4], const std::string& texture, const std::vector<std::string>& selections,
            const std::string& where) {
    // The order of the first three corners sets the side the quad faces: (0,0,0), (0,1,0), (1,1,0)
    // gives the edges (0,1,0) and (1,1,0), whose cross product is (0,0,-1). The fourth corner does
    // not enter the normal.
    const Vector3 normal = (corners[1] - corners[0]).Cross(corners[2] - corners[0]).Normalized();
    // The corners take (0,0), (1,0), (1,1) and (0,1) in turn, so the texture covers the quad
    // exactly once.
    static constexpr float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static constexpr float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::vector<uint16_t> vertices;
    for (int i = 0; i < 4; ++i) vertices.push_back(Vertex(corners[i], normal, kU[i], kV[i], where));
    Face(vertices, texture, selections, where);
  }

  void Box(const Vector3& minimum, const Vector3& maximum, const std::string& texture,
           const std::vector<std::string>& selections, const std::string& where) {
    // A box without thickness is refused as well, since sides with an edge of length 0 would have
    // no normal. With the two swapped on one axis the sides would face inwards.
    if (!(minimum.x < maximum.x && minimum.y < maximum.y && minimum.z < maximum.z)) {
      Refuse(where, "a box's minimum lies below its maximum on every axis");
    }
    // Bits 0, 1 and 2 of the corner's number choose the maximum on x, y and z. Corner 5, binary
    // 101, lies at maximum x, minimum y and maximum z.
    const auto corner = [&](int i) {
      return Vector3{(i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                     (i & 4) ? maximum.z : minimum.z};
    };
    // Each row lists a side's corners in the order that makes Quad's normal point outwards. The
    // row 0, 2, 3, 1 goes up y and then along x at minimum z, which gives -z. Reversing a row
    // would turn that side inwards.
    static constexpr int kSides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& side : kSides) {
      const Vector3 corners[4] = {corner(side[0]), corner(side[1]), corner(side[2]), corner(side[3])};
      Quad(corners, texture, selections, where);
    }
  }

  // An upright prism of n sides around the centre of its base.
  void Prism(const Vector3& base, float radius, float height, int sides, const std::string& texture,
             const std::vector<std::string>& selections, const std::string& where) {
    if (sides < 3 || sides > 64 || !(radius > 0.0f) || !(height > 0.0f)) {
      Refuse(where, "a prism has 3 to 64 sides, a radius and a height above 0");
    }
    // The ring of base points serves the sides and both caps. A prism of 6 sides takes 6 quads of
    // four vertices and two caps of 7, so 38 vertices, and 6 + 12 = 18 faces.
    std::vector<Vector3> ring;
    for (int i = 0; i < sides; ++i) {
      // The angle runs from +x towards +z: four sides put the points at +x, +z, -x and -z of the
      // centre. The windings below rely on this direction.
      const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
      ring.push_back(base + Vector3{radius * std::cos(angle), 0.0f, radius * std::sin(angle)});
    }
    const Vector3 up{0.0f, height, 0.0f};
    for (int i = 0; i < sides; ++i) {
      const Vector3& a = ring[static_cast<size_t>(i)];
      // The remainder joins the last point to the first and so closes the ring.
      const Vector3& b = ring[static_cast<size_t>((i + 1) % sides)];
      // Going up before going round makes the normal point away from the axis: for a at +x and b
      // at +z it lies halfway between +x and +z.
      const Vector3 corners[4] = {a, a + up, b + up, b};
      Quad(corners, texture, selections, where);
    }
    // The caps need vertices of their own, because those of the sides carry sideways normals. Each
    // cap is a fan of triangles around a centre vertex, and all its vertices share one texture
    // coordinate, so it shows a single point of the texture.
    for (const bool top : {false, true}) {
      const Vector3 normal{0.0f, top ? 1.0f : -1.0f, 0.0f};
      const Vector3 lift = top ? up : Vector3();
      const uint16_t center = Vertex(base + lift, normal, 0.5f, 0.5f, where);
      std::vector<uint16_t> around;
      for (const Vector3& point : ring) around.push_back(Vertex(point + lift, normal, 0.5f, 0.5f, where));
      for (int i = 0; i < sides; ++i) {
        const uint16_t a = around[static_cast<size_t>(i)];
        const uint16_t b = around[static_cast<size_t>((i + 1) % sides)];
        // Seen from one place the two fans run in opposite directions, so that the bottom's
        // triangles face down and the top's face up, in agreement with their vertex normals.
        Face(top ? std::vector<uint16_t>{center, b, a} : std::vector<uint16_t>{center, a, b}, texture, selections,
             where);
      }
    }
  }

  // The same vertex may be added repeatedly, as neighbouring faces of one selection do; Finish
  // removes the repeats. The first vertex creates the selection, so a name without vertices never
  // gets an entry.
  void PointSelection(const std::string& name, uint16_t vertex) { pointSelections_[name].push_back(vertex); }

  // Emits the faces, the selections (with their faces' new indices), the
  // bones' weighted selections and the sections.
  void Finish(const std::vector<PendingBoneWeights>& boneWeights) {
    // Textures in the order of their first use, which becomes the order of the sections. Faces
    // textured A, B, A make a section A of two faces and a section B of one.
    std::vector<std::string> textures;
    for (const PendingFace& face : faces_) {
      if (std::find(textures.begin(), textures.end(), face.texture) == textures.end()) textures.push_back(face.texture);
    }
    FaceData& store = level_.polygons.EnsureFaces();
    std::map<std::string, std::vector<int16_t>> selectionFaces;
    // Counts the faces as they are emitted, not as they were queued: of faces textured A, B, A the
    // third gets index 1 and the second index 2. The selections have to store these new indices.
    int16_t index = 0;
    for (const std::string& texture : textures) {
      PolyProperties properties;
      // Faces without a texture, such as the proxies' triangles, still get a section, only with no
      // texture set.
      if (!texture.empty()) {
        properties.texture = LoadTexture(texture.c_str());
        bool listed = false;
        // The names are distinct by now, so this catches different names for which LoadTexture
        // gives the same object; the level lists it once.
        for (const Ref<Texture>& known : level_.textures) listed = listed || known == properties.texture;
        if (!listed) level_.textures.Add(properties.texture);
      }
      for (const PendingFace& face : faces_) {
        if (face.texture != texture) continue;
        store.AddFace(face.vertices.data(), static_cast<int16_t>(face.vertices.size()));
        for (const std::string& selection : face.selections) {
          selectionFaces[selection].push_back(index);
          // A face has at least three vertices, so each name in selectionFaces also gets an entry
          // in pointSelections_, and the loop over that map below misses no selection.
          for (const uint16_t vertex : face.vertices) PointSelection(selection, vertex);
        }
        ++index;
      }
      level_.polygons.CloseSection(properties, true);
    }
    for (auto& [name, vertices] : pointSelections_) {
      // std::unique drops only neighbouring repeats, so the sort has to come first.
      std::sort(vertices.begin(), vertices.end());
      vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
      std::vector<WeightedIndex> points;
      // Plain selections hold their vertices at the full byte weight, the value BoneWeights gives
      // for 1.0.
      for (const uint16_t vertex : vertices) points.push_back({static_cast<int16_t>(vertex), 255});
      // A selection made of points alone has no faces; the lookup then creates an empty list and
      // the count is 0.
      const std::vector<int16_t>& faces = selectionFaces[name];
      level_.AddNamedSel(NamedSelection(name.c_str(), points.data(), static_cast<int32_t>(points.size()),
                                        faces.data(), static_cast<int32_t>(faces.size())));
    }
    // Must follow the loop above. It reads the vertex lists, and a repeat left in one would be
    // refused as weighted twice; and its selections have to come after the named ones, or the
    // positions SelectionIndex counts would no longer match the level's.
    AddBoneSelections(boneWeights);
    level_.ComputeSelectionSections();
    level_.RecalculateBounds();
    level_.UpdateHints();
    level_.ComputeFaceArea();
  }

  // Each bone's weights become a point selection of the bone's name.
  void AddBoneSelections(const std::vector<PendingBoneWeights>& boneWeights) {
    BoneWeights weights;
    std::string error;
    for (const PendingBoneWeights& pending : boneWeights) {
      // A selection of the bone's own name at full weight already is the
      // bone's selection (an animated part named as its bone).
      if (pending.selection == pending.bone && pending.vertices.empty() && pending.weight >= 1.0f) continue;
      // Without this the level would get two selections of one name, the plain one and the
      // weighted one.
      if (pointSelections_.count(pending.bone) != 0) {
        Refuse(pending.where, "a bone's weights need a selection name of their own");
      }
      // A copy, as the input is const. ReadBoneWeights fills either the list or the selection's
      // name, so only one of the two supplies vertices.
      std::vector<std::pair<int32_t, float>> vertices = pending.vertices;
      if (!pending.selection.empty()) {
        const auto found = pointSelections_.find(pending.selection);
        if (found == pointSelections_.end()) Refuse(pending.where, "the level has no selection " + pending.selection);
        for (const uint16_t vertex : found->second) vertices.emplace_back(vertex, pending.weight);
      }
      for (const auto& [vertex, weight] : vertices) {
        // Listed vertices come from the description as plain integers, negative ones included.
        // They can be checked only here, when the shapes, points and proxies have added their
        // vertices too.
        if (vertex < 0 || vertex >= level_.VertexCount()) Refuse(pending.where, "a weight names a vertex the level lacks");
        // The one BoneWeights counts across all bones, so a fifth bone on a vertex is refused
        // under the path of that fifth bone.
        if (!weights.Add(pending.bone, vertex, weight, error)) Refuse(pending.where, error);
      }
    }
    for (const auto& [bone, points] : weights.Selections()) {
      level_.AddNamedSel(
          NamedSelection(bone.c_str(), points.data(), static_cast<int32_t>(points.size()), nullptr, 0));
    }
  }

  // The place in the name-sorted map, which is the order Finish adds these selections in: among
  // "door", "proxy:crew.01" and "wheel" the proxy's is 1. Bones' weighted selections are not in
  // the map and give -1. Ask only when no more names will be added, as a new one can shift the
  // others.
  int32_t SelectionIndex(const std::string& name) const {
    int32_t i = 0;
    for (const auto& entry : pointSelections_) {
      if (entry.first == name) return i;
      ++i;
    }
    return -1;
  }

 private:
  Shape& level_;
  UVPair scale_;
  std::vector<PendingFace> faces_;
  // Sorted by name, so the selections' order is the names'.
  std::map<std::string, std::vector<uint16_t>> pointSelections_;
};

// A proxy held back until Finish is done, because a selection name added later could still shift
// the index of the proxy's own.
struct PendingProxy {
  std::string name;
  int32_t id;
  Matrix4 transform;
  std::string selection;
};

// Reads two forms: "arm": {"selection": "sleeve", "weight": 0.5} gives the sleeve's vertices one
// weight, 1 if none is named, and "arm": [[0, 1.0], [3, 0.25]] gives vertices 0 and 3 their own.
// The range of the weights and the vertices' existence are left to AddBoneSelections.
std::vector<PendingBoneWeights> ReadBoneWeights(const Value* weights,
                                                const skeleton_description::BoneSet* skeleton,
                                                const std::string& where) {
  std::vector<PendingBoneWeights> read;
  // Tested before the skeleton, so that a level without weights needs none.
  if (weights == nullptr) return read;
  if (skeleton == nullptr) Refuse(where, "weights need the model's skeleton");
  if (!weights->IsObject()) Refuse(where, "an object of bones is expected");
  for (const auto& entry : weights->GetObject()) {
    PendingBoneWeights pending;
    pending.bone = entry.name.GetString();
    pending.where = where + "." + pending.bone;
    // Refuses a misspelt bone here, where it would otherwise end as a selection that belongs to no
    // bone.
    if (skeleton->FindBone(pending.bone) < 0) Refuse(pending.where, "the skeleton has no such bone");
    const Value& value = entry.value;
    if (value.IsObject()) {
      const Value* selection = Member(value, "selection");
      if (selection == nullptr) Refuse(pending.where, "a selection is expected");
      pending.selection = Text(*selection, pending.where + ".selection");
      if (const Value* weight = Member(value, "weight")) pending.weight = Number(*weight, pending.where + ".weight");
    } else if (value.IsArray()) {
      for (const Value& pair : value.GetArray()) {
        if (!pair.IsArray() || pair.Size() != 2 || !pair[0].IsInt()) {
          Refuse(pending.where, "pairs of a vertex and a weight are expected");
        }
        pending.vertices.emplace_back(pair[0].GetInt(), Number(pair[1], pending.where));
      }
    } else {
      Refuse(pending.where, "a selection or a list of vertex weights is expected");
    }
    read.push_back(std::move(pending));
  }
  return read;
}

// The level's keyframes: each phase's time and where its named points are
// then (every other vertex stays where the level has it). A level with
// phases is marked as keyframe-animated, as the model reader expects.
void ReadPhases(const Value& phases, Shape& level, const std::string& where) {
  if (!phases.IsArray()) Refuse(where, "a list of phases is expected");
  const VertexTableData* const data = level.Data();
  for (const Value& phase : phases.GetArray()) {
    const Value* const time = Member(phase, "time");
    const Value* const points = Member(phase, "points");
    if (!phase.IsObject() || time == nullptr || points == nullptr || !points->IsObject()) {
      Refuse(where, "a phase has a time and an object of named points");
    }
    AnimationPhase made;
    made.time = Number(*time, where + ".time");
    // A phase holds a position for every vertex, so it starts as a copy of the level's, in the
    // same order. That is why a vertex index can be used on it directly below.
    for (int32_t i = 0; i < level.VertexCount(); ++i) made.points.Add(data->positions[i]);
    for (const auto& point : points->GetObject()) {
      const std::string at = where + ".points." + point.name.GetString();
      if (level.FindNamedSel(point.name.GetString()) < 0) Refuse(at, "the level has no such point");
      const int32_t vertex = level.PointIndex(point.name.GetString());
      if (vertex < 0) Refuse(at, "the point's selection has no vertex");
      // Moves the one vertex PointIndex gives, even when the selection holds several.
      made.points[vertex] = ReadVector(point.value, at);
    }
    level.AddPhase(made);
  }
  level.SetProperty("keyframe", "1");
}

// The order is fixed: listed vertices come before the faces that index them, all geometry before
// Finish, which creates the named selections, and only then the sections, phases and proxies that
// look those up. The level joins the model last, so a refusal on the way adds no half-made level.
void ReadLevel(const Value& description, LODShape& model, const skeleton_description::BoneSet* skeleton,
               const std::string& where) {
  if (!description.IsObject()) Refuse(where, "a level is an object");
  const Value* resolution = Member(description, "resolution");
  if (resolution == nullptr) Refuse(where, "a level names its resolution");
  const float r = ReadResolution(*resolution, where + ".resolution");
  Ref<Shape> level = new Shape();
  LevelAssembler assembler(*level);
  const std::string defaultTexture =
      Member(description, "texture") != nullptr ? Text(*Member(description, "texture"), where + ".texture") : "";
  // An item's own texture wins over the level's; with neither the name is empty and the faces go
  // into the untextured section.
  const auto textureOf = [&](const Value& item, const std::string& at) {
    const Value* texture = Member(item, "texture");
    return texture != nullptr ? Text(*texture, at + ".texture") : defaultTexture;
  };

  // Read ahead of every other shape, so these vertices take the indices from 0 in list order and
  // the faces of the description can count on them. Their normals point straight up.
  if (const Value* vertices = Member(description, "vertices")) {
    if (!vertices->IsArray()) Refuse(where + ".vertices", "a list is expected");
    for (const Value& vertex : vertices->GetArray()) {
      assembler.Vertex(ReadVector(vertex, where + ".vertices"), {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f, where);
    }
  }
  if (const Value* faces = Member(description, "faces")) {
    if (!faces->IsArray()) Refuse(where + ".faces", "a list is expected");
    for (const Value& face : faces->GetArray()) {
      // A face is a bare list such as [0, 1, 2] or an object with "vertices". An object without
      // that key stands for itself here and is refused by the next check, not being a list.
      const Value& indices = face.IsObject() && Member(face, "vertices") ? *Member(face, "vertices") : face;
      if (!indices.IsArray()) Refuse(where + ".faces", "a face lists its vertices");
      std::vector<uint16_t> list;
      for (const Value& index : indices.GetArray()) {
        // The size is checked before narrowing to 16 bits, where 65536 would become 0 and name
        // another vertex.
        if (!index.IsUint() || index.GetUint() > 65535) Refuse(where + ".faces", "a vertex index is expected");
        list.push_back(static_cast<uint16_t>(index.GetUint()));
      }
      const std::vector<std::string> selections =
          face.IsObject() ? Names(Member(face, "selection"), where + ".faces") : std::vector<std::string>();
      assembler.Face(list, face.IsObject() ? textureOf(face, where + ".faces") : defaultTexture, selections,
                     where + ".faces");
    }
  }
  if (const Value* boxes = Member(description, "boxes")) {
    for (const Value& box : boxes->GetArray()) {
      const std::string at = where + ".boxes";
      if (!Member(box, "min") || !Member(box, "max")) Refuse(at, "a box has min and max");
      assembler.Box(ReadVector(*Member(box, "min"), at), ReadVector(*Member(box, "max"), at), textureOf(box, at),
                    Names(Member(box, "selection"), at), at);
    }
  }
  if (const Value* prisms = Member(description, "prisms")) {
    for (const Value& prism : prisms->GetArray()) {
      const std::string at = where + ".prisms";
      if (!Member(prism, "base") || !Member(prism, "radius") || !Member(prism, "height") || !Member(prism, "sides")) {
        Refuse(at, "a prism has base, radius, height and sides");
      }
      assembler.Prism(ReadVector(*Member(prism, "base"), at), Number(*Member(prism, "radius"), at),
                      Number(*Member(prism, "height"), at), static_cast<int>(Number(*Member(prism, "sides"), at)),
                      textureOf(prism, at), Names(Member(prism, "selection"), at), at);
    }
  }
  if (const Value* quads = Member(description, "quads")) {
    for (const Value& quad : quads->GetArray()) {
      const std::string at = where + ".quads";
      const Value* corners = Member(quad, "corners");
      if (corners == nullptr || !corners->IsArray() || corners->Size() != 4) Refuse(at, "a quad has four corners");
      const Vector3 points[4] = {ReadVector((*corners)[0], at), ReadVector((*corners)[1], at),
                                 ReadVector((*corners)[2], at), ReadVector((*corners)[3], at)};
      assembler.Quad(points, textureOf(quad, at), Names(Member(quad, "selection"), at), at);
    }
  }
  if (const Value* points = Member(description, "points")) {
    if (!points->IsObject()) Refuse(where + ".points", "an object of named points is expected");
    for (const auto& point : points->GetObject()) {
      const std::string at = where + ".points." + point.name.GetString();
      const Value& value = point.value;
      // [1, 2, 3] starts with a number and is one point. A list of three points, [[1, 2, 3], [4,
      // 5, 6], [7, 8, 9]], has the same size but starts with a list, so the size alone would not
      // tell them apart.
      const bool one = value.IsArray() && value.Size() == 3 && value[0].IsNumber();
      const auto add = [&](const Value& position) {
        assembler.PointSelection(point.name.GetString(),
                                 assembler.Vertex(ReadVector(position, at), {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f, at));
      };
      if (one) {
        add(value);
      } else if (value.IsArray()) {
        // All positions go into the one selection of the point's name. An empty list creates no
        // selection.
        for (const Value& position : value.GetArray()) add(position);
      } else {
        Refuse(at, "a point or a list of points is expected");
      }
    }
  }
  std::vector<PendingProxy> proxies;
  if (const Value* list = Member(description, "proxies")) {
    for (const Value& proxy : list->GetArray()) {
      const std::string at = where + ".proxies";
      if (!Member(proxy, "name") || !Member(proxy, "position")) Refuse(at, "a proxy has a name and a position");
      const std::string name = Text(*Member(proxy, "name"), at);
      const int32_t id = Member(proxy, "id") != nullptr ? static_cast<int32_t>(Number(*Member(proxy, "id"), at)) : 1;
      if (id < 0 || id > 9999) Refuse(at, "a proxy's id lies in 0 to 9999");
      const Vector3 position = ReadVector(*Member(proxy, "position"), at);
      const Vector3 direction =
          Member(proxy, "direction") ? ReadVector(*Member(proxy, "direction"), at) : Vector3{0.0f, 0.0f, 1.0f};
      const Vector3 up = Member(proxy, "up") ? ReadVector(*Member(proxy, "up"), at) : Vector3{0.0f, 1.0f, 0.0f};
      char suffix[16];
      // Pads to two digits: 1 gives ".01" and 120 gives ".120". The longest, ".9999", fits the
      // buffer because the id was checked above.
      std::snprintf(suffix, sizeof suffix, ".%02d", id);
      const std::string selection = "proxy:" + name + suffix;
      std::vector<std::string> selections = Names(Member(proxy, "selection"), at);
      // The triangle belongs to the proxy's own selection, such as "proxy:crew.01", besides those
      // the description names. PendingProxy keeps this name to find the index later.
      selections.push_back(selection);
      // The proxy is its triangle: direction p1 - p0, up p2 - p0.
      const Vector3 normal = direction.Cross(up).Normalized();
      const uint16_t p0 = assembler.Vertex(position, normal, 0.0f, 0.0f, at);
      const uint16_t p1 = assembler.Vertex(position + direction, normal, 0.0f, 0.0f, at);
      const uint16_t p2 = assembler.Vertex(position + up, normal, 0.0f, 0.0f, at);
      assembler.Face({p0, p1, p2}, "", selections, at);
      Matrix4 transform;
      transform.orientation.SetDirectionAndUp(direction, up);
      transform.position = position;
      proxies.push_back({name, id, transform, selection});
    }
  }
  // The geometry is final from here on: a face or point handed to the assembler after Finish would
  // reach neither the sections nor the level's selections.
  assembler.Finish(ReadBoneWeights(Member(description, "weights"), skeleton, where + ".weights"));
  // The selections drawing changes section by section (a face, a wound),
  // as a model's configuration lists them in "sections".
  for (const std::string& name : Names(Member(description, "sections"), where + ".sections")) {
    // Asks the level and not the assembler, so a bone's weighted selection can be listed here as
    // well.
    const int32_t index = level->FindNamedSel(name.c_str());
    if (index < 0) Refuse(where + ".sections", "the level has no selection " + name);
    level->namedSelections[index].SetNeedsSections(true);
  }
  // Each phase copies the position of every vertex, so the phases are read when no vertex is left
  // to add.
  if (const Value* phases = Member(description, "phases"))
    ReadPhases(*phases, *level, where + ".phases");
  // Follows Finish, which has put the bones' weighted selections on the level. A model without a
  // skeleton skips it.
  if (model.skeletonSource) level->BindSkin(*model.skeletonSource, false, kSkinWindowBones, &model, r, nullptr);
  // Finish has done this once already, but since then selections have been marked as needing
  // sections and a skin may have been bound.
  level->ComputeSelectionSections();
  for (const PendingProxy& pending : proxies) {
    Ref<ProxyObject> proxy = new ProxyObject();
    proxy->name = RString(pending.name.c_str());
    proxy->transform = pending.transform;
    proxy->invTransform.SetInvertScaled(pending.transform);
    proxy->id = pending.id;
    proxy->selection = assembler.SelectionIndex(pending.selection);
    level->proxies.Add(proxy);
  }
  if (const Value* properties = Member(description, "properties")) {
    if (!properties->IsObject()) Refuse(where + ".properties", "an object of texts is expected");
    for (const auto& property : properties->GetObject()) {
      level->SetProperty(property.name.GetString(), Text(property.value, where + ".properties").c_str());
    }
  }
  if (const Value* mass = Member(description, "mass")) {
    const float total = Number(*mass, where + ".mass");
    if (!(total > 0.0f) || level->VertexCount() == 0) Refuse(where + ".mass", "a mass above 0 on a level with vertices");
    // The model holds a single list of point masses, so when several levels give a mass, the last
    // one in resolution order stays.
    model.pointMasses.Clear();
    for (int32_t i = 0; i < level->VertexCount(); ++i) {
      // An even share for each vertex: 100 on a level of 8 vertices gives 12.5 each. The vertices
      // of points and proxies count too.
      model.pointMasses.Add(total / static_cast<float>(level->VertexCount()));
    }
  }
  if (model.AddLevel(level.Get(), r) < 0) Refuse(where, "a model holds at most 32 levels");
}

// A configuration word of the description: letters, digits and
// underscores, so that it cannot break out of the text it goes into.
std::string ConfigWord(const std::string& text, const std::string& where) {
  if (text.empty()) Refuse(where, "a name is expected");
  for (const char c : text) {
    // The cast is needed because isalnum is undefined for negative values other than EOF, and a
    // plain char outside ASCII may be negative.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') Refuse(where, "letters, digits and _ are expected");
  }
  return text;
}

// The "Animations" class of the model's configuration from the
// description's "animations": per animation class its keys, each a text
// (of configuration words) or a number.
std::string AnimationsText(const Value* animations) {
  // With no text the model's class is written without an Animations class.
  if (animations == nullptr) return "";
  if (!animations->IsObject()) Refuse("animations", "an object of animation classes is expected");
  std::string text = "    class Animations\n    {\n";
  // "Wheel": {"source": "speed", "maxValue": 1} becomes a class Wheel holding source = "speed";
  // and maxValue = 1; in the description's order.
  for (const auto& entry : animations->GetObject()) {
    const std::string where = std::string("animations.") + entry.name.GetString();
    if (!entry.value.IsObject()) Refuse(where, "an object of keys is expected");
    text += "      class " + ConfigWord(entry.name.GetString(), where) + "\n      {\n";
    for (const auto& key : entry.value.GetObject()) {
      const std::string at = where + "." + key.name.GetString();
      text += "        " + ConfigWord(key.name.GetString(), at) + " = ";
      if (key.value.IsString()) {
        text += "\"" + ConfigWord(key.value.GetString(), at) + "\";\n";
      } else if (key.value.IsNumber()) {
        char number[32];
        // Nine significant digits are enough for a float to survive the way through text and back.
        std::snprintf(number, sizeof number, "%.9g", key.value.GetDouble());
        text += std::string(number) + ";\n";
      } else {
        Refuse(at, "a text or a number is expected");
      }
    }
    text += "      };\n";
  }
  return text + "    };\n";
}

// The model's configuration as the file beside it (or, for a model named
// without a folder, as its own configuration file), for the configuration
// reader of the models.
class GeneratedConfig final : public ModelConfigFiles {
 public:
  GeneratedConfig(std::string modelPath, std::string text) : text_(std::move(text)) {
    // Model names separate folders with a backslash. data\car\car.p3d gives data\car\model.cfg as
    // the shared file and data\car\car.cfg as its own; plain car gives model.cfg and car.cfg.
    const size_t slash = modelPath.rfind('\\');
    const size_t dot = modelPath.rfind('.');
    shared_ = (slash == std::string::npos ? std::string() : modelPath.substr(0, slash + 1)) + "model.cfg";
    // A dot counts as the extension's only behind the last backslash, so a\b.c\car becomes
    // a\b.c\car.cfg and is not cut at the folder's dot.
    own_ = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? modelPath.substr(0, dot)
                                                                                      : modelPath) +
           ".cfg";
  }
  void Parse(ParamFile& into, const std::string& path, GameVarSpace*) const override {
    // For other paths the target stays as it was, as if there were no such file. The comparison is
    // exact, so the reader must ask for the path in the same spelling and case.
    if (path != shared_ && path != own_) return;
    auto memory = std::make_unique<QIStrStream>(text_.data(), static_cast<int32_t>(text_.size()));
    QIPreprocessedStream in(std::move(memory));
    into.ParseStream(in);
  }

 private:
  std::string shared_;
  std::string own_;
  const std::string text_;
};

// The skeleton of the model's configuration, as a model read from its
// source finds it.
Ref<SkeletonSource> ConfiguredSkeleton(const char* name, const std::string& text) {
  const GeneratedConfig files(name, text);
  const ModelConfig config(name, nullptr, files);
  // Without a class for this model the entry is empty, which leads to the same refusal as a class
  // that lacks skeletonName.
  const ParamEntryPtr skeletonName =
      config.GetModelClass() ? config.GetModelClass()->FindEntry("skeletonName") : ParamEntryPtr();
  if (!skeletonName) Refuse("skeleton", "the model's configuration names no skeleton");
  Ref<SkeletonSource> source =
      GetSkeletonSourceBank().New(config.GetSkeletonsClass().GetPointer(), skeletonName->GetValueString().CStr());
  if (!source || source->BoneCount() == 0) Refuse("skeleton", "the skeleton has no bones");
  return source;
}

}  // namespace

// Gives the model, or null with the error set. The text in modelConfig is filled only for a model
// with a skeleton and no animations, the one case that needs a configuration file beside it;
// otherwise it stays empty.
Ref<LODShape> BuildModel(const std::string& json, const char* name, std::string& error, const std::string& folder,
                         std::string* modelConfig) {
  // Cleared before anything can fail, so a string used for an earlier build does not keep its old
  // text.
  if (modelConfig != nullptr) modelConfig->clear();
  rapidjson::Document document;
  document.Parse(json.c_str(), json.size());
  if (document.HasParseError()) {
    error = std::string("offset ") + std::to_string(document.GetErrorOffset()) + ": " +
            rapidjson::GetParseError_En(document.GetParseError());
    return nullptr;
  }
  try {
    if (!document.IsObject()) Refuse("description", "an object is expected");
    const Value* levels = Member(document, "levels");
    if (levels == nullptr || !levels->IsArray() || levels->Empty()) Refuse("levels", "a list of levels is expected");
    // The levels go in by resolution, graphical ones first.
    std::vector<std::pair<float, const Value*>> sorted;
    for (rapidjson::SizeType i = 0; i < levels->Size(); ++i) {
      const Value& level = (*levels)[i];
      // Square brackets hold the index in the description, while ReadLevel is given round ones
      // with the position after sorting. With resolutions 4 and 1, levels[0] is the same level as
      // levels(1).
      const std::string where = "levels[" + std::to_string(i) + "]";
      if (!level.IsObject() || Member(level, "resolution") == nullptr) Refuse(where, "a level names its resolution");
      sorted.emplace_back(ReadResolution(*Member(level, "resolution"), where), &level);
    }
    // Stable, so levels of equal resolution keep the description's order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Ref<LODShape> model = new LODShape();
    model->name = RString(name);
    skeleton_description::BoneSet skeleton;
    std::string configText;
    const Value* skeletonPath = Member(document, "skeleton");
    if (skeletonPath != nullptr) {
      std::string skeletonError;
      // The skeleton's path is taken relative to the folder, which BuildModelFromFile sets to the
      // description's own. An empty folder leaves the path as written.
      const std::string path = (folder.empty() ? std::string() : folder + "/") + Text(*skeletonPath, "skeleton");
      if (!skeleton_description::ReadSkeletonFile(path, skeleton, skeletonError)) Refuse("skeleton", skeletonError);
      configText = ModelConfigText(skeleton, ModelClassName(name), AnimationsText(Member(document, "animations")));
      // Set before any level is read, because ReadLevel binds the skin only if the model already
      // has its skeleton.
      model->skeletonSource = ConfiguredSkeleton(name, configText);
      model->animationType = 2;
    } else if (Member(document, "animations") != nullptr) {
      Refuse("animations", "animations need the model's skeleton");
    }
    for (size_t i = 0; i < sorted.size(); ++i) {
      // The null pointer tells ReadLevel that no skeleton was read; the address of the empty set
      // would not, and weights would then fail on their bones' names with a misleading message.
      ReadLevel(*sorted[i].second, *model, skeletonPath != nullptr ? &skeleton : nullptr,
                "levels(" + std::to_string(i) + ")");
    }
    model->FindSpecialLevels();
    // As a model read from its source: a geometry property "autocenter" of
    // 0 keeps the modelled origin instead of centring the model on its box.
    if (const RString centre = model->GeometryProperty("autocenter");
        !centre.IsEmpty() && std::atoi(centre.CStr()) == 0) {
      // atoi gives 0 for a text that is no number as well, so such a value also turns centring
      // off. An absent or empty property leaves the default.
      model->autoCenter = false;
    }
    model->CalculateMinMax(true);
    // As a model read from its source: the components made (stacked ones
    // lowered into what they stand in) before the file is written, so a
    // read of the file finds them in place.
    model->BuildGeometryComponents();
    // Measured anew, since making the components can have moved some of them.
    model->CalculateMinMax(true);
    // Skipped when no level gave a mass. It follows the steps that may still move the geometry the
    // point masses sit on.
    if (!model->pointMasses.Empty()) model->CalculateMass();
    if (Member(document, "animations") != nullptr) {
      // Read as a model read from its source reads them, so that the file
      // stores the holder with every level bound; the model then needs no
      // configuration beside it.
      const GeneratedConfig files(name, configText);
      const ModelConfig config(name, nullptr, files);
      const ParamEntryPtr animations =
          config.GetModelClass() ? config.GetModelClass()->FindEntry("Animations") : ParamEntryPtr();
      if (!animations || !animations->IsClass()) Refuse("animations", "the animations do not read");
      model->AddRefSkeleton();
      model->CreateAnimations(*animations);
      model->RemoveUnusedAnimations();
    } else if (modelConfig != nullptr) {
      *modelConfig = configText;
    }
    return model;
  } catch (const Refusal& refusal) {
    // Only a Refusal becomes error text; other exceptions pass on to the caller. The unfinished
    // model is let go with its Ref.
    error = refusal.text;
    return nullptr;
  }
}

bool SaveModel(LODShape& model, const char* path, int32_t version, std::string& error) {
  QOFStream out(path);
  if (!model.SaveBin(out, version)) {
    error = "the model cannot be written in version " + std::to_string(version);
    return false;
  }
  // Closed before the failure test, so that an error while the last data is written out is seen
  // too.
  out.Close();
  if (out.IsFail()) {
    error = std::string("cannot write ") + path;
    return false;
  }
  return true;
}

Ref<LODShape> BuildModelFromFile(const char* descriptionPath, const char* name, std::string& error,
                                 std::string* modelConfig) {
  // Binary keeps the file's bytes as they are, so the offset in a parse error counts from the
  // start of the file.
  std::ifstream in(descriptionPath, std::ios::binary);
  if (!in) {
    error = std::string("cannot read ") + descriptionPath;
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string path = descriptionPath;
  // Paths of files are split at the forward slash, unlike model names. For desc/car.json the
  // folder is desc; a bare file name has none.
  const size_t slash = path.rfind('/');
  Ref<LODShape> model =
      BuildModel(text.str(), name, error, slash == std::string::npos ? std::string() : path.substr(0, slash), modelConfig);
  // Puts the file in front of the item's path, as in "car.json: levels(0).mass: a number is
  // expected".
  if (!model) error = std::string(descriptionPath) + ": " + error;
  return model;
}

// Stops at the first step that fails. The model is written before its configuration, so when the
// latter cannot be written the model file is already there.
bool BuildModelFile(const char* descriptionPath, const char* name, const char* outputPath, int32_t version,
                    std::string& error) {
  std::string modelConfig;
  const Ref<LODShape> model = BuildModelFromFile(descriptionPath, name, error, &modelConfig);
  if (!model || !SaveModel(*model, outputPath, version, error)) return false;
  // Empty for a model without a skeleton and for one with animations, which are stored in the
  // model file itself.
  if (modelConfig.empty()) return true;
  // A skinned model's skeleton is named by the configuration beside it.
  const std::string output = outputPath;
  const size_t slash = output.rfind('/');
  // The output out/car.p3d gives out/model.cfg; without a folder the file goes to the current
  // directory.
  const std::string configPath = (slash == std::string::npos ? std::string() : output.substr(0, slash + 1)) + "model.cfg";
  // Truncation replaces a model.cfg already in that folder, so afterwards it holds this model's
  // classes alone.
  std::ofstream config(configPath, std::ios::binary | std::ios::trunc);
  config << modelConfig;
  // Closing writes out what is still buffered, so the test below covers the whole file.
  config.close();
  if (!config) {
    error = "cannot write " + configPath;
    return false;
  }
  return true;
}

}  // namespace model_builder
