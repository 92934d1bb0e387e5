/*
 * Draws the stages of a tile's generation through a debug visualizer. Each stage method first asks
 * Begin, which lets it through only when the visualizer's mode equals its step and then clears the
 * previous picture. The heightfield stages collect triangles in batches, drawn when full or, for
 * the compact one, when the id changes, with a last draw for the remainder; the other stages draw
 * directly. Colours are derived from area or region ids, so equal ids look alike across a picture.
 */
#include "navmesh/generation/navmesh_generation_debug_draw.h"

#include <Recast.h>

#include <array>
#include <cstdarg>

#include "navmesh/generation/navmesh_jump_links.h"
#include "navmesh/generation/navmesh_tile_generator.h"

namespace zrn {

namespace {

constexpr size_t kInputBatchTriangles = 9000;
// 18,000 vertices: 500 boxes of 12 triangles.
constexpr size_t kSolidBatchVertices = 18000;
// Room for 4,500 cell squares of two triangles, six vertices each.
constexpr size_t kCompactBatchVertices = 27000;
// Must equal what AppendDebugBox appends, 12 triangles of three points, since the solid batch
// checks its room with it.
constexpr size_t kBoxVertices = 36;
constexpr uint32_t kWalkableAreaId = 63;

uint32_t IdBit(uint32_t id, int bit) { return (id >> bit) & 1u; }

// The 12 triangles of a box, as three points each.
void AppendDebugBox(std::vector<Vector3>& out, const Vector3& low, const Vector3& high) {
  const std::array<Vector3, 8> p = {Vector3(low.x, low.y, low.z),    Vector3(high.x, low.y, low.z),
                                    Vector3(high.x, low.y, high.z),  Vector3(low.x, low.y, high.z),
                                    Vector3(low.x, high.y, low.z),   Vector3(high.x, high.y, low.z),
                                    Vector3(high.x, high.y, high.z), Vector3(low.x, high.y, high.z)};
  // Corner k + 4 lies straight above corner k. The rows are the bottom, the top and the four
  // sides, each going round its quad, so splitting it along the diagonal from first to third
  // corner covers it without overlap.
  static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                       {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
  for (const auto& face : kFaces) {
    out.insert(out.end(), {p[face[0]], p[face[1]], p[face[2]], p[face[0]], p[face[2]], p[face[3]]});
  }
}

// The batch comes back empty even when it held too little to draw, so callers can go on appending
// to it at once.
void DrawDebugBatch(PGDebugVisualizer& visualizer, std::vector<Vector3>& batch, const DebugColour& colour) {
  if (batch.size() >= 3) {
    visualizer.DrawTriangles(batch.data(), static_cast<uint32_t>(batch.size() / 3), colour.r, colour.g, colour.b,
                             colour.a);
  }
  batch.clear();
}

}  // namespace

// Spreads the low six bits over the channels: bits 1 and 3 to red, 2 and 4 to green, 0 and 5 to
// blue, each channel running from 63 to 252. Id 10 sets bits 1 and 3 and gives 252, 63, 63. Higher
// bits are ignored, so id 64 looks like id 0.
DebugColour DebugColourOfId(uint32_t id) {
  DebugColour colour;
  colour.r = static_cast<float>(63 + 63 * IdBit(id, 1) + 126 * IdBit(id, 3)) / 255.0f;
  colour.g = static_cast<float>(63 + 63 * IdBit(id, 2) + 126 * IdBit(id, 4)) / 255.0f;
  colour.b = static_cast<float>(63 * (1 + IdBit(id, 0) + 2 * IdBit(id, 5))) / 255.0f;
  return colour;
}

DebugColour DebugColourOfArea(uint32_t area) {
  if (area == 0) return DebugColour{0.0f, 0.0f, 0.0f, 0.5f};
  // Without this case id 63, with all six bits set, would come out nearly white.
  if (area == kWalkableAreaId) return DebugColour{0.0f, 0.8f, 1.0f, 0.5f};
  return DebugColourOfId(area);
}

void OffmeshVisualizer::DrawBox(const Vector3& minimum, const Vector3& maximum, float r, float g, float b) {
  if (visualizer_ == nullptr) return;
  std::vector<Vector3> box;
  AppendDebugBox(box, minimum, maximum);
  visualizer_->DrawTriangles(box.data(), 12, r, g, b, 0.5f);
}

void OffmeshVisualizer::DrawLines(const Vector3* points, uint32_t count, float r, float g, float b) {
  if (visualizer_ != nullptr) visualizer_->DrawLines(points, count, r, g, b, 0.5f);
}

void OffmeshVisualizer::Print(const char* format, ...) {
  // Returning before va_start means no path leaves the argument list open.
  if (visualizer_ == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  visualizer_->PrintV(format, arguments);
  va_end(arguments);
}

// True also tells the caller that visualizer_ is not null, so the stage methods use it unchecked
// afterwards. A step that does not match leaves the current picture untouched.
bool NavMeshGenerationDebugDraw::Begin(const NavMeshBuildConfig& config, int32_t step) {
  if (visualizer_ == nullptr || static_cast<int32_t>(visualizer_->Mode()) != step) return false;
  visualizer_->Clear();
  // Only x and z bounds are passed on, as y is the height axis.
  visualizer_->BeginTile(config.bmin[0], config.bmin[2], config.bmax[0], config.bmax[2]);
  return true;
}

void NavMeshGenerationDebugDraw::InputGeometry(const NavMeshBuildConfig& config,
                                               const std::vector<NavMeshGeometryBucket>& areas) {
  if (!Begin(config, generation_step::kInputGeometry)) return;
  for (const NavMeshGeometryBucket& bucket : areas) {
    const DebugColour colour = DebugColourOfArea(NavMeshCategoryAreaId(bucket.category));
    const size_t triangles = bucket.vertices.size() / 3;
    // A bucket of 20,000 triangles goes out as 9,000, 9,000 and 2,000.
    for (size_t first = 0; first < triangles; first += kInputBatchTriangles) {
      const size_t count = std::min(kInputBatchTriangles, triangles - first);
      visualizer_->DrawTriangles(bucket.vertices.data() + 3 * first, static_cast<uint32_t>(count), colour.r, colour.g,
                                 colour.b, colour.a);
    }
  }
}

void NavMeshGenerationDebugDraw::Heightfield(const NavMeshBuildConfig& config, const rcHeightfield& solid,
                                             int32_t step) {
  if (!Begin(config, step)) return;
  // One batch per area id, because spans of different areas alternate within a column and a single
  // batch would have to be drawn at each change.
  std::vector<std::vector<Vector3>> batches(kNavMeshAreaIds);
  for (int z = 0; z < solid.height; ++z) {
    for (int x = 0; x < solid.width; ++x) {
      for (const rcSpan* span = solid.spans[x + z * solid.width]; span != nullptr; span = span->next) {
        // The remainder keeps the index inside the batches whatever the span carries.
        const uint32_t area = span->area % kNavMeshAreaIds;
        std::vector<Vector3>& batch = batches[area];
        // Tested before appending, so a batch never exceeds its limit: the 501st box of an area
        // first sends off the 500 before it.
        if (batch.size() + kBoxVertices > kSolidBatchVertices) DrawDebugBatch(*visualizer_, batch, DebugColourOfId(area));
        // Span limits count steps of ch above bmin, while x and z count cells of cs; the box spans
        // one whole cell.
        const Vector3 low(solid.bmin[0] + static_cast<float>(x) * solid.cs,
                          solid.bmin[1] + static_cast<float>(span->smin) * solid.ch,
                          solid.bmin[2] + static_cast<float>(z) * solid.cs);
        const Vector3 high(low.x + solid.cs, solid.bmin[1] + static_cast<float>(span->smax) * solid.ch,
                           low.z + solid.cs);
        AppendDebugBox(batch, low, high);
      }
    }
  }
  for (uint32_t area = 0; area < batches.size(); ++area) {
    DrawDebugBatch(*visualizer_, batches[area], DebugColourOfId(area));
  }
}

void NavMeshGenerationDebugDraw::CompactHeightfield(const NavMeshBuildConfig& config,
                                                    const rcCompactHeightfield& compact, int32_t step) {
  if (!Begin(config, step)) return;
  // Any other step passed in is coloured by area id.
  const bool byRegion = step == generation_step::kCompactByRegion;
  std::vector<Vector3> batch;
  uint32_t batchId = 0;
  for (int z = 0; z < compact.height; ++z) {
    for (int x = 0; x < compact.width; ++x) {
      const rcCompactCell& cell = compact.cells[x + z * compact.width];
      for (unsigned i = cell.index, end = cell.index + cell.count; i < end; ++i) {
        const uint32_t id = byRegion ? compact.spans[i].reg : compact.areas[i];
        // A single batch serves all ids, so a change of id must send off what was gathered in the
        // old colour before the new square is added.
        if ((id != batchId && !batch.empty()) || batch.size() + 6 > kCompactBatchVertices) {
          DrawDebugBatch(*visualizer_, batch, DebugColourOfId(batchId));
        }
        // Set only after the draw above, which still needs the id of the squares already gathered.
        batchId = id;
        const float y = compact.bmin[1] + static_cast<float>(compact.spans[i].y) * compact.ch;
        const float x0 = compact.bmin[0] + static_cast<float>(x) * compact.cs;
        const float z0 = compact.bmin[2] + static_cast<float>(z) * compact.cs;
        const Vector3 a(x0, y, z0), b(x0, y, z0 + compact.cs), c(x0 + compact.cs, y, z0 + compact.cs),
            d(x0 + compact.cs, y, z0);
        batch.insert(batch.end(), {a, b, c, a, c, d});
      }
    }
  }
  // Sends off the last id's squares; with no spans at all the batch is empty and nothing is drawn.
  DrawDebugBatch(*visualizer_, batch, DebugColourOfId(batchId));
}

void NavMeshGenerationDebugDraw::OffMeshConnections(const NavMeshBuildConfig& config,
                                                    const std::vector<JumpLink>& links,
                                                    const std::vector<float>& ladderEnds) {
  const bool shown = Begin(config, generation_step::kOffMeshConnections);
  OffmeshVisualizer drawer(shown ? visualizer_ : nullptr);
  if (!shown) return;
  const float half = config.cs * 0.5f;
  for (const JumpLink& link : links) {
    const Vector3 start(link.start[0], link.start[1], link.start[2]);
    const Vector3 end(link.end[0], link.end[1], link.end[2]);
    const Vector3 line[2] = {start, end};
    drawer.DrawLines(line, 2, 1.0f, 1.0f, 0.0f);
    // The box marks the link's start: one cell wide, centred on the point in x and z, and rising
    // one ch from it.
    drawer.DrawBox(start - Vector3(half, 0, half), start + Vector3(half, config.ch, half), 0.0f, 1.0f, 0.0f);
  }
  // Six floats make a ladder, two end points of three. The bound skips an incomplete tail: 13
  // floats give two ladders, which agrees with the count printed below.
  for (size_t k = 0; k + 5 < ladderEnds.size(); k += 6) {
    const Vector3 line[2] = {Vector3(ladderEnds[k], ladderEnds[k + 1], ladderEnds[k + 2]),
                             Vector3(ladderEnds[k + 3], ladderEnds[k + 4], ladderEnds[k + 5])};
    drawer.DrawLines(line, 2, 0.0f, 0.5f, 1.0f);
  }
  drawer.Print("%zu jump links, %zu ladders", links.size(), ladderEnds.size() / 6);
}

void NavMeshGenerationDebugDraw::Contours(const NavMeshBuildConfig& config, const rcContourSet& contours,
                                          int32_t step) {
  if (!Begin(config, step)) return;
  const bool raw = step == generation_step::kContoursRaw;
  std::vector<Vector3> lines;
  for (int c = 0; c < contours.nconts; ++c) {
    const rcContour& contour = contours.conts[c];
    // Both arrays store four ints per vertex, the first three being the cell coordinates used
    // below.
    const int* const verts = raw ? contour.rverts : contour.verts;
    const int count = raw ? contour.nrverts : contour.nverts;
    if (count < 2) continue;
    // Every second contour a cell higher, so shared edges show twice.
    const float lift = contours.ch * static_cast<float>(1 + (c % 2));
    const auto point = [&](int v) {
      return Vector3(contours.bmin[0] + static_cast<float>(verts[4 * v]) * contours.cs,
                     contours.bmin[1] + static_cast<float>(verts[4 * v + 1]) * contours.ch + lift,
                     contours.bmin[2] + static_cast<float>(verts[4 * v + 2]) * contours.cs);
    };
    lines.clear();
    for (int v = 0; v < count; ++v) {
      lines.push_back(point(v));
      // The remainder joins the last vertex to the first, closing the outline. Each edge adds its
      // own two points, so four vertices give eight.
      lines.push_back(point((v + 1) % count));
    }
    const DebugColour colour = DebugColourOfId(contour.reg);
    visualizer_->DrawLines(lines.data(), static_cast<uint32_t>(lines.size()), colour.r, colour.g, colour.b, colour.a);
  }
}

void NavMeshGenerationDebugDraw::Polygons(const NavMeshBuildConfig& config, const rcPolyMesh& mesh, int32_t step) {
  if (!Begin(config, step)) return;
  std::vector<Vector3> outline;
  for (int p = 0; p < mesh.npolys; ++p) {
    // A polygon takes 2 * nvp entries, of which only the first nvp are vertex indices; the others
    // hold edge neighbours.
    const unsigned short* const poly = &mesh.polys[p * 2 * mesh.nvp];
    outline.clear();
    // Polygons with fewer than nvp corners are padded with RC_MESH_NULL_IDX, which must end the
    // loop before it is used as an index.
    for (int j = 0; j < mesh.nvp && poly[j] != RC_MESH_NULL_IDX; ++j) {
      const unsigned short* const v = &mesh.verts[poly[j] * 3];
      // Vertices are in cell units from bmin; the + 1 on the height puts the outline one ch above
      // the mesh.
      outline.emplace_back(mesh.bmin[0] + static_cast<float>(v[0]) * mesh.cs,
                           mesh.bmin[1] + static_cast<float>(v[1] + 1) * mesh.ch,
                           mesh.bmin[2] + static_cast<float>(v[2]) * mesh.cs);
    }
    if (outline.size() < 3) continue;
    const DebugColour colour = DebugColourOfArea(mesh.areas[p]);
    visualizer_->DrawPolygon(outline.data(), static_cast<uint32_t>(outline.size()), colour.r, colour.g, colour.b,
                             colour.a);
  }
}

}  // namespace zrn
