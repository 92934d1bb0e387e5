/*
 * Checks the map objects of a landscape, the flat records that stand for trees, houses, roads and
 * the like. Single records first go through a binary stream and back, with bad and cut input among
 * them. Placed objects are then turned into records by their kind and by the map type named in
 * their model. Last, worlds are filled with objects and the lists built for their cells are
 * examined, also after a trip through a world file. Thresholds are set and objects placed before
 * the lists are built, because building works from what the cells hold at that moment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "landscape/landscape.h"
#include "landscape/map_object.h"
#include "landscape/static_object_factory.h"
#include "landscape/world_file/landscape_world_objects.h"
#include "landscape/world_file/world_file.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/model_builder/model_builder.h"

namespace map_objects_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Copies the bytes written so far, with the stream's position as their count. The copy lets a test
// cut or join records without touching the stream.
std::vector<char> Bytes(const QOStrStream& out) { return std::vector<char>(out.GetData(), out.GetData() + out.Tell()); }

// Reads records until the given byte count is used up or a record fails, and hands over whatever
// was read whole. The label "w" and the cell 1,2 serve only to be recognised in the logged message
// about a bad type.
std::vector<std::unique_ptr<MapObject>> ReadAll(const std::vector<char>& bytes) {
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeBinStream stream(in);
  std::vector<std::unique_ptr<MapObject>> objects;
  ReadMapObjectRecords(stream, static_cast<int64_t>(bytes.size()), "w", 1, 2, objects);
  return objects;
}

class MapObjectRecords : public vorn::test::LandscapeFixture {};

TEST_F(MapObjectRecords, EachTypeHasItsClassesPayload) {
  // Bytes after the type and the id, by type.
  const int payload[kMapTypeCount] = {8,  8,  8, 36, 36, 0,  4,  0,  36, 36, 8,  8, 8, 8, 8,  8, 8, 8,
                                      36, 36, 36, 36, 8, 8, 32, 20, 8, 8, 36, 36, 8, 32, 32, 20, 16, 25};
  // The loop runs over the whole type range, so a new type needs its payload size in the table
  // above; an entry left out would count as 0.
  for (int32_t type = 0; type < kMapTypeCount; ++type) {
    std::unique_ptr<MapObject> object = NewMapObject(type);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Type(), type);
    // An object made from its type alone belongs to no placed object yet, which the id -1 stands
    // for.
    EXPECT_EQ(object->FileId(), -1);
    QOStrStream out;
    SerializeBinStream stream(out);
    object->Serialize(stream);
    // The 8 bytes are the type and the file id, four each. A record of type 4 is thus 8 + 36 = 44
    // bytes, and one of type 5 is the bare 8.
    EXPECT_EQ(static_cast<int>(out.Tell()), 8 + payload[type]) << MapTypeName(type);
    // Read back whole, and nothing more.
    const std::vector<std::unique_ptr<MapObject>> read = ReadAll(Bytes(out));
    // The byte count given to the reader is exactly one record, so a class that read fewer bytes
    // than it wrote would leave a rest to be taken for a second record.
    ASSERT_EQ(read.size(), 1u) << type;
    EXPECT_EQ(read[0]->Type(), type);
  }
  RecordingFrameFunctions recorder;
  // The types run from 0 to 35, so 36 and -1 are the nearest values outside on either side. Each
  // gives null and one error message, hence two equal texts.
  EXPECT_EQ(NewMapObject(36), nullptr);
  EXPECT_EQ(NewMapObject(-1), nullptr);
  EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>(2, "Unknown map type loaded"));
}

// Reading scales a colour down until its brightest channel is at most 0x80 and makes it opaque.
// 0x00FF0080 has 0xFF as its brightest, so red goes to 0x80 and blue from 0x80 to 0x40. 0x12404080
// already peaks at 0x80 and changes only in its alpha.
TEST_F(MapObjectRecords, ColoursReadBackNoBrighterThanHalf) {
  struct Case {
    uint32_t stored, read;
  };
  const Case cases[] = {{0x000000FFu, 0xFF000080u}, {0x00FF0080u, 0xFF800040u}, {0x12404080u, 0xFF404080u},
                        {0x00000000u, 0xFF000000u}, {0x00FF8000u, 0xFF804000u}};
  for (const Case& c : cases) {
    MapObjectWithRectColored written(4, 17);
    // The colour is put in unscaled, so the limit has to be met somewhere between writing and
    // reading back.
    written.color = c.stored;
    // One corner coordinate is set as well, to show that the colour limit leaves the rest of the
    // record alone; 5.5 has an exact float form and can be compared with ==.
    written.corners[2][1] = 5.5f;
    QOStrStream out;
    SerializeBinStream stream(out);
    written.Serialize(stream);
    const std::vector<std::unique_ptr<MapObject>> read = ReadAll(Bytes(out));
    ASSERT_EQ(read.size(), 1u);
    // The cast to a reference throws when the record came back as another class, which fails the
    // test at once.
    const auto& rect = dynamic_cast<const MapObjectWithRectColored&>(*read[0]);
    EXPECT_EQ(rect.color, c.read) << std::hex << c.stored;
    EXPECT_EQ(rect.FileId(), 17);
    EXPECT_EQ(rect.corners[2][1], 5.5f);
  }
}

// The bytes are a tree of 16 (type, id, x, z), a lone bad type of 4 and the same tree again. The
// slices below are cut at these offsets.
TEST_F(MapObjectRecords, ABadTypeOrACutRecordEndsTheCell) {
  QOStrStream out;
  SerializeBinStream stream(out);
  MapObjectWithPos tree(0, 3, 10, 20);
  tree.Serialize(stream);
  // Only the type is written. Records carry no length, so behind an unknown type the reader cannot
  // tell where the next one starts, and the good tree after it is given up too.
  int32_t bad = 36;
  stream.Transfer(bad);
  tree.Serialize(stream);
  std::vector<char> bytes = Bytes(out);
  {
    RecordingFrameFunctions recorder;
    const std::vector<std::unique_ptr<MapObject>> read = ReadAll(bytes);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(dynamic_cast<const MapObjectWithPos&>(*read[0]).z, 20.0f);
    // The message names the label, the cell and the type found, which is all there is to trace a
    // damaged file by.
    EXPECT_EQ(recorder.Texts(Slot::LstF), std::vector<std::string>{"w: Bad type reached: 1,2: 36"});
  }
  // The bad type first: nothing.
  const std::vector<char> badFirst(bytes.begin() + 16, bytes.end());
  // Starting at byte 16, the reader meets the bad type before any tree, so the whole tree behind
  // it does not count.
  EXPECT_TRUE(ReadAll(badFirst).empty());
  // A record cut short is dropped, the whole one before it kept.
  const std::vector<char> cut(bytes.begin(), bytes.begin() + 16 + 6);
  std::vector<char> twoCut(bytes.begin(), bytes.begin() + 16);
  // Twelve bytes of the second tree hold its type, id and x but not its z. Half a record must not
  // show up as an object with an unset coordinate.
  twoCut.insert(twoCut.end(), bytes.begin(), bytes.begin() + 12);
  EXPECT_EQ(ReadAll(twoCut).size(), 1u);
  // Here the 6 bytes left after the tree are the bad type and the first two bytes of the next
  // record.
  EXPECT_EQ(ReadAll(cut).size(), 1u);
}

// A one-metre model of the map type.
Ref<LODShape> MapModel(const char* map) {
  // The visible level and the geometry level get the same box, while the map type is a property of
  // the geometry level alone.
  const std::string box = R"({"min":[-0.5,0,-0.5],"max":[0.5,1,0.5]})";
  const std::string json = R"({"levels":[{"resolution":1,"boxes":[)" + box +
                           R"(]},{"resolution":"geometry","boxes":[{"min":[-0.5,0,-0.5],"max":[0.5,1,0.5],"selection":"component01"}],"properties":{"map":")" +
                           map + R"("},"mass":10}]})";
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(json, (std::string("map\\") + map + ".p3d").c_str(), error);
  // EXPECT is used because ASSERT needs a function that returns void. A failed build is reported
  // with the builder's own text and the null goes on to the caller.
  EXPECT_NE(model, nullptr) << error;
  return model;
}

// A model of the map type, 4 m by 6 m around its origin, with memory points
// ("name":[x,y,z],...; placed around the origin, which the model builder
// would otherwise move to their centre), or none when points is empty.
Ref<LODShape> MapModelWithPoints(const char* map, const std::string& points) {
  // The text begins with a comma because it is appended to the list of levels. With no points the
  // level is left out altogether rather than left empty, which is the case the road test needs for
  // its fallback.
  const std::string memory = points.empty() ? "" : R"(,{"resolution":"memory","points":{)" + points + "}}";
  const std::string json =
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-2,-0.5,-3],"max":[2,0.5,3]}]},{"resolution":"geometry","boxes":[{"min":[-2,-0.5,-3],"max":[2,0.5,3],"selection":"component01"}],"properties":{"map":")" +
      std::string(map) + R"("},"mass":10})" + memory + "]}";
  std::string error;
  // The length of the point text is part of the name, so the two railway models below differ in
  // name. Two texts of equal length for the same map type would get the same one.
  Ref<LODShape> model =
      model_builder::BuildModel(json, (std::string("mapp\\") + map + std::to_string(points.size()) + ".p3d").c_str(), error);
  EXPECT_NE(model, nullptr) << error;
  return model;
}

class MapObjectOfTest : public vorn::test::LandscapeFixture {
 protected:
  // An object of the kind at (10, 0, 20), not turned.
  std::unique_ptr<MapObject> Of(const char* map, ObjectKind kind, const std::string& points = "") {
    Ref<LODShape> model = MapModelWithPoints(map, points);
    // The 7 is the file id that the finished record must carry.
    Ref<Object> object = CreateStaticObjectFromClass(model.Get(), 7, 0);
    // Kind and transform are set before the conversion, since both the class of the record and its
    // coordinates follow from them.
    object->SetKind(kind);
    Matrix4 transform;
    transform.SetIdentity();
    transform.position = Vector3(10, 0, 20);
    object->SetTransform(transform);
    // Object and model are released when this returns, so the record has to hold its own
    // coordinates and refer to neither.
    return MapObjectOf(*object);
  }
  // Lives as long as the fixture, so messages logged while a record is made are caught without
  // each test setting up its own.
  RecordingFrameFunctions recorder_;
};

TEST_F(MapObjectOfTest, PlainObjectsAndDecalsTakeTheClassOfTheirMapType) {
  struct Case {
    const char* map;
    ObjectKind kind;
    int32_t type;  // -1: none
  };
  // An empty or unknown map name counts as type 22, the same as "HIDE". Road, forest, track and
  // rock names give nothing for a single object, and neither does a kind other than primary or
  // decal, whatever its map type.
  const Case cases[] = {
      {"HIDE", ObjectKind::Primary, 22},      {"", ObjectKind::Primary, 22},       {"nonsense", ObjectKind::Decal, 22},
      {"TREE", ObjectKind::Primary, 0},       {"FOREST BORDER", ObjectKind::Primary, 5},
      {"ROAD", ObjectKind::Primary, -1},      {"FOREST", ObjectKind::Primary, -1}, {"TRACK", ObjectKind::Decal, -1},
      {"MAIN ROAD", ObjectKind::Primary, -1}, {"ROCKS", ObjectKind::Primary, -1},  {"HOUSE", ObjectKind::Vehicle, -1},
      {"TREE", ObjectKind::Temporary, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.map) + " kind " + std::to_string(static_cast<int>(c.kind)));
    // The recorder is shared by all rows, so the messages of the row before must go first.
    recorder_.Clear();
    const std::unique_ptr<MapObject> made = Of(c.map, c.kind);
    if (c.type < 0) {
      EXPECT_EQ(made, nullptr);
      // The refusal is reported only when the map type is what caused it. A vehicle with the type
      // "HOUSE" is turned down for its kind, and silently.
      const bool byTypeOnly = c.kind == ObjectKind::Primary || c.kind == ObjectKind::Decal;
      EXPECT_EQ(recorder_.Texts(Slot::ErrF), byTypeOnly ? std::vector<std::string>{"Unknown map type"}
                                                         : std::vector<std::string>{});
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Type(), c.type);
    EXPECT_EQ(made->FileId(), 7);
    // Type 5 has no payload at all, so it has no position to compare.
    if (c.type != 5) {
      EXPECT_EQ(made->Centre(Vector3()), Vector3(10, 0, 20));
    }
  }
}

// The models are 4 m by 6 m and stand at (10, 20), so their own coordinates only need that offset
// added. Heights are dropped: the points have y = 0 although the box runs from -0.5 to 0.5.
TEST_F(MapObjectOfTest, RectanglesLinesAndRailWaysComeFromTheModel) {
  const std::unique_ptr<MapObject> house = Of("HOUSE", ObjectKind::Primary);
  ASSERT_NE(house, nullptr);
  // The box corners (min x, min z), (max x, min z), (min x, max z), (max x, max z).
  EXPECT_EQ(house->Point(0), Vector3(8, 0, 17));
  EXPECT_EQ(house->Point(1), Vector3(12, 0, 17));
  EXPECT_EQ(house->Point(2), Vector3(8, 0, 23));
  EXPECT_EQ(house->Point(3), Vector3(12, 0, 23));
  EXPECT_EQ(house->Centre(Vector3()), Vector3(10, 0, 20));

  // Memory points give the ends of the line: map1 (1, 2) lands at (11, 22) and map2 (-1, -2) at
  // (9, 18), with the centre halfway between.
  const std::unique_ptr<MapObject> line = Of("POWER LINES", ObjectKind::Primary, R"("map1":[1,0,2],"map2":[-1,0,-2])");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Point(0), Vector3(11, 0, 22));
  EXPECT_EQ(line->Point(1), Vector3(9, 0, 18));
  // A line has two points; asked for a third, it answers with the first again.
  EXPECT_EQ(line->Point(2), Vector3(11, 0, 22));
  EXPECT_EQ(line->Centre(Vector3()), Vector3(10, 0, 20));

  // The point "pad" mirrors map3, so that the points reach from -2.5 to 2.5 along z and their
  // centre stays at the origin. Without it the builder would shift them all.
  const std::unique_ptr<MapObject> rail =
      Of("RAILWAY", ObjectKind::Primary, R"("map1":[1,0,2],"map2":[-1,0,-2],"map3":[0,0,2.5],"pad":[0,0,-2.5])");
  ASSERT_NE(rail, nullptr);
  // The flag says whether a third point is present. Point(3) lies beyond it and is the zero
  // vector.
  EXPECT_TRUE(rail->Flag());
  EXPECT_EQ(rail->Point(2), Vector3(10, 0, 22.5f));
  EXPECT_EQ(rail->Point(3), Vector3());
  // A third point at the model's origin is no third point.
  const std::unique_ptr<MapObject> straight =
      Of("RAILWAY", ObjectKind::Primary, R"("map1":[1,0,2],"map2":[-1,0,-2],"map3":[0,0,0])");
  ASSERT_NE(straight, nullptr);
  EXPECT_FALSE(straight->Flag());
  // The record keeps its three points through the stream.
  QOStrStream out;
  SerializeBinStream stream(out);
  rail->Serialize(stream);
  const std::vector<std::unique_ptr<MapObject>> read = ReadAll(Bytes(out));
  ASSERT_EQ(read.size(), 1u);
  // The flag has to survive along with the points, or a reader could not tell a bent track from a
  // straight one.
  EXPECT_TRUE(read[0]->Flag());
  EXPECT_EQ(read[0]->Point(1), Vector3(9, 0, 18));

  const std::unique_ptr<MapObject> triangle = Of("FOREST TRIANGLE", ObjectKind::Primary);
  ASSERT_NE(triangle, nullptr);
  EXPECT_FLOAT_EQ(triangle->Angle(), 0.0f);
}

// For the road kind the map type picks only among four types, and any name without one of its own,
// even "HOUSE", becomes the plain road 24. The same names refused or treated differently for
// primary objects are thus accepted here.
TEST_F(MapObjectOfTest, RoadsArePointsWhenHiddenElseRectanglesOfTheirKind) {
  struct Case {
    const char* map;
    int32_t type;
  };
  const Case cases[] = {{"HIDE", 22}, {"TRACK", 31}, {"MAIN ROAD", 32}, {"ROAD", 24}, {"HOUSE", 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    const std::unique_ptr<MapObject> made = Of(c.map, ObjectKind::Road, R"("LB":[-1,0,-2],"PB":[1,0,-2],"LE":[-1,0,2],"PE":[1,0,2])");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Type(), c.type);
    if (c.type == 22) {
      EXPECT_EQ(made->Centre(Vector3()), Vector3(10, 0, 20));
      continue;
    }
    // The corners come in the order LB, PB, LE, PE: LB (-1, -2) gives (9, 18), PB (1, -2) gives
    // (11, 18) and PE (1, 2) gives (11, 22).
    EXPECT_EQ(made->Point(0), Vector3(9, 0, 18));
    EXPECT_EQ(made->Point(1), Vector3(11, 0, 18));
    EXPECT_EQ(made->Point(3), Vector3(11, 0, 22));
  }
  // Without a memory level: the top of the geometry's box.
  const std::unique_ptr<MapObject> boxed = Of("ROAD", ObjectKind::Road);
  ASSERT_NE(boxed, nullptr);
  // The corners now span the full box, 8 to 12 by 17 to 23, instead of the narrower memory points.
  EXPECT_EQ(boxed->Point(0), Vector3(8, 0, 17));
  EXPECT_EQ(boxed->Point(3), Vector3(12, 0, 23));
}

// Builds worlds of 8 by 8 cells of 50 m, so cell (2, 2) covers 100 to 150 on both axes. Most
// positions in the tests below are chosen from that cell.
class MapObjectsTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    // The map names are in mixed case on purpose: "tree" has to give the same type 0 as "TREE"
    // does above.
    tree_ = MapModel("tree");
    bush_ = MapModel("BUSH");
    rock_ = MapModel("rock");
    house_ = MapModel("house");
  }
  // The thresholds are counts per whole cell, and 0 switches grouping off for trees or rocks.
  Landscape& World(int treesPerCell, int rocksPerCell) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(8, 8, 8, 8, 50));
    landscape._minTreesInForestSquare = treesPerCell;
    landscape._minRocksInRockSquare = rocksPerCell;
    return landscape;
  }
  // A primary static object at (x, z) filed in cell (cx, cz).
  Ref<Object> Place(Landscape& landscape, LODShape& model, float x, float z, int cx, int cz) {
    // Ids count from 1 in the order of placing, and the tests rely on it: the first twelve trees
    // placed have the ids 1 to 12.
    const int32_t fileId = ++fileIds_;
    Ref<Object> object = CreateStaticObjectFromClass(&model, fileId, landscape.MakeStaticObjectId(fileId, cx, cz));
    object->SetKind(ObjectKind::Primary);
    Matrix4 transform;
    transform.SetIdentity();
    transform.position = Vector3(x, 0, z);
    object->SetTransform(transform);
    // The cell is the caller's choice and is not checked against the position, which lets a test
    // file a tree in the wrong cell.
    landscape.AddObjectToCell(*object, cx, cz, false);
    return object;
  }
  Ref<Object> Place(Landscape& landscape, LODShape& model, float x, float z) {
    // The division is cut towards zero, so 330 falls in cell 6. That is right only for coordinates
    // that are not negative.
    return Place(landscape, model, x, z, static_cast<int>(x / 50), static_cast<int>(z / 50));
  }
  // The pointers own nothing and the reference to the list ends here, so they are good only while
  // the landscape keeps the list. A cell without a list gives the same empty result as one with an
  // empty list.
  static std::vector<const MapObject*> Cell(Landscape& landscape, int x, int z) {
    std::vector<const MapObject*> objects;
    const MapObjectListRef list = landscape.GetMapObjects(x, z);
    if (list.IsNull()) return objects;
    for (const std::unique_ptr<MapObject>& object : list->Objects()) objects.push_back(object.get());
    return objects;
  }
  static std::vector<int32_t> FileIds(const std::vector<const MapObject*>& objects) {
    std::vector<int32_t> ids;
    for (const MapObject* object : objects) ids.push_back(object->FileId());
    return ids;
  }

  Ref<LODShape> tree_, bush_, rock_, house_;

 private:
  int32_t fileIds_ = 0;
};

TEST_F(MapObjectsTest, WithoutThresholdsEveryTreeBushAndRockIsItsOwn) {
  Landscape& landscape = World(0, 0);
  // The trees take the ids 1 to 5, then bush, rock and house take 6 to 8, and the list keeps this
  // order.
  for (int i = 0; i < 5; ++i) Place(landscape, *tree_, 101 + i, 101);
  Place(landscape, *bush_, 120, 120);
  Place(landscape, *rock_, 130, 130);
  Place(landscape, *house_, 140, 140);
  landscape.BuildMapObjectsFromObjects();
  const std::vector<const MapObject*> objects = Cell(landscape, 2, 2);
  EXPECT_EQ(FileIds(objects), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(objects[5]->Type(), 2);
  EXPECT_EQ(objects[6]->Type(), 11);
  EXPECT_EQ(objects[7]->Type(), 4);
  EXPECT_EQ(dynamic_cast<const MapObjectWithPos&>(*objects[6]).x, 130.0f);
  EXPECT_TRUE(Cell(landscape, 3, 3).empty());
}

// Each cell is split into 2 by 2 sub-squares of 25 m, and trees are counted at the corners of
// these. A threshold of 8 per cell leaves 8 / 4 = 2 per corner, and a corner must be above that,
// not equal to it.
TEST_F(MapObjectsTest, EightTreesPerCellAreTwoPerCornerOfFourSubSquares) {
  Landscape& landscape = World(8, 0);
  // Three trees at the cell's corner (100, 100): above 2 there only.
  for (int i = 0; i < 3; ++i) Place(landscape, *tree_, 101 + i, 101);
  landscape.BuildMapObjectsFromObjects();
  const std::vector<const MapObject*> objects = Cell(landscape, 2, 2);
  // The three trees do not appear as objects of their own beside the square.
  ASSERT_EQ(objects.size(), 1u);
  const auto& square = dynamic_cast<const MapObjectForest&>(*objects[0]);
  EXPECT_EQ(square.Type(), 25);
  // A square stands for many trees, so it has no file id.
  EXPECT_EQ(square.FileId(), -1);
  EXPECT_EQ(square.indexZ, 0);
  EXPECT_EQ(square.indexX, 0);
  EXPECT_EQ(square.perSideX, 2);
  EXPECT_EQ(square.perSideZ, 2);
  // A density is the count over the threshold, here 3 / 2 = 1.5. The order is (x, z), (x, z + 1),
  // (x + 1, z), (x + 1, z + 1).
  EXPECT_FLOAT_EQ(square.densities[0], 1.5f);
  EXPECT_EQ(square.densities[1], 0.0f);
  // The corner is shared with the three cells around it; the cell to the
  // west sees it as its sub-square (1, 0)'s corner (x + 1, z), the third.
  const std::vector<const MapObject*> west = Cell(landscape, 1, 2);
  ASSERT_EQ(west.size(), 1u);
  EXPECT_EQ(dynamic_cast<const MapObjectForest&>(*west[0]).indexX, 1);
  EXPECT_FLOAT_EQ(dynamic_cast<const MapObjectForest&>(*west[0]).densities[2], 1.5f);
  // North of it, corner (x, z + 1), the second.
  const std::vector<const MapObject*> north = Cell(landscape, 2, 1);
  ASSERT_EQ(north.size(), 1u);
  EXPECT_EQ(dynamic_cast<const MapObjectForest&>(*north[0]).indexZ, 1);
  EXPECT_FLOAT_EQ(dynamic_cast<const MapObjectForest&>(*north[0]).densities[1], 1.5f);
}

TEST_F(MapObjectsTest, TreesInsideTheForestAreSwallowedAndThoseOutsideKept) {
  Landscape& landscape = World(8, 0);
  // Three trees at each corner of sub-square (0, 0) of cell (2, 2).
  for (const float cx : {100.5f, 124.5f}) {
    for (const float cz : {100.5f, 124.5f}) {
      // The steps of 0.1 m keep the trees apart but leave all three nearest to the same corner:
      // 124.7 still belongs to 125.
      for (int i = 0; i < 3; ++i) Place(landscape, *tree_, cx + 0.1f * static_cast<float>(i), cz);
    }
  }
  // The bush stands in the middle of a sub-square with all four corners dense. Its creation id is
  // the number that a record of its own would carry as file id.
  const int32_t inside = Place(landscape, *bush_, 112, 112)->CreationId();
  // In sub-square (1, 1) only its corner (1, 1) is above: near it a tree
  // is in the forest, near the far corner it is not.
  const int32_t nearCorner = Place(landscape, *bush_, 127.5f, 127.5f)->CreationId();
  const int32_t farCorner = Place(landscape, *bush_, 145, 145)->CreationId();
  // A house is never part of a forest. It is there to show that only vegetation is taken out of
  // the list.
  const Ref<Object> house = Place(landscape, *house_, 146, 101);
  landscape.BuildMapObjectsFromObjects();
  const std::vector<int32_t> ids = FileIds(Cell(landscape, 2, 2));
  auto has = [&](int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  EXPECT_FALSE(has(inside));
  EXPECT_FALSE(has(nearCorner));
  EXPECT_TRUE(has(farCorner));
  EXPECT_TRUE(has(house->CreationId()));
  // The trees that made the forest dense must be gone as well, or they would be drawn twice.
  for (int32_t id = 1; id <= 12; ++id) EXPECT_FALSE(has(id)) << id;
}

TEST_F(MapObjectsTest, ATreeOutsideItsCellsSubGridIsReported) {
  Landscape& landscape = World(8, 0);
  // The position is 1 m west of the cell it is filed in. That is 1 / 25 = 0.04 of a sub-square
  // before the edge, so index -1 with 0.96 of the way across, the two numbers in the message.
  Place(landscape, *tree_, 99, 110, 2, 2);
  RecordingFrameFunctions recorder;
  landscape.BuildMapObjectsFromObjects();
  EXPECT_EQ(recorder.Texts(Slot::LstF),
            std::vector<std::string>{"Tree at 99.000, 110.000 out of grid (x-axis) - 0.960 rounded to -1"});
  // The tree is left out entirely; it neither counts towards a square nor stays as an object.
  EXPECT_TRUE(Cell(landscape, 2, 2).empty());
}

TEST_F(MapObjectsTest, RocksGroupIntoTheirOwnSquares) {
  Landscape& landscape = World(0, 4);
  // Four rocks per cell: more than one at a corner makes a square.
  for (int i = 0; i < 2; ++i) Place(landscape, *rock_, 126 + i, 126);
  Place(landscape, *tree_, 140, 140);
  landscape.BuildMapObjectsFromObjects();
  const std::vector<const MapObject*> objects = Cell(landscape, 2, 2);
  int squares = 0;
  for (const MapObject* object : objects) squares += object->Type() == 33;
  // The two rocks are nearest to (125, 125), the middle of the cell, and that corner belongs to
  // all four of its sub-squares.
  EXPECT_EQ(squares, 4);
  // With the tree threshold at 0 the tree remains itself, and it comes before the squares in the
  // list.
  EXPECT_EQ(objects.front()->Type(), 0);
}

}  // namespace map_objects_test

namespace map_objects_test {

// Writes one landscape, reads the bytes into a second and asks that one for its lists, which it
// fetches from the stream only when a cell is queried.
TEST_F(MapObjectsTest, AWrittenWorldGivesItsMapObjectsBackOnDemandThroughTheCache) {
  Landscape& landscape = World(0, 0);
  landscape.GetScenery()._textures = {{"grass.paa"}};
  Place(landscape, *tree_, 101, 101);
  Place(landscape, *house_, 140, 140);
  Place(landscape, *rock_, 330, 20);
  landscape.BuildMapObjectsFromObjects();
  LandscapeWorldObjects objects(landscape);
  QOStrStream out;
  SerializeBinStream writing(out);
  WorldFileSerializer writer(landscape, "map.wrp");
  // The writer is given a plain pointer, so the source has to be set before Serialize and stay
  // alive until it is done.
  writer.SetObjectSource(&objects);
  writer.Serialize(writing);
  ASSERT_EQ(writing.GetError(), LSOK);

  const std::vector<char> bytes = Bytes(out);
  Landscape& read = NewLandscape();
  ASSERT_TRUE(read.ReadWorldFile(std::make_unique<QIStrStream>(bytes.data(), static_cast<int32_t>(bytes.size())),
                                 nullptr));
  {
    // The references live in a scope of their own. After it the cache holds the only use left, and
    // the list can be unloaded below.
    const MapObjectListRef first = read.GetMapObjects(2, 2);
    ASSERT_FALSE(first.IsNull());
    EXPECT_TRUE(first.Locked());
    ASSERT_EQ(first->Objects().size(), 2u);
    EXPECT_EQ(first->Objects()[0]->FileId(), 1);
    EXPECT_EQ(dynamic_cast<const MapObjectWithPos&>(*first->Objects()[0]).x, 101.0f);
    EXPECT_EQ(first->Objects()[1]->Type(), 4);
    // The cache's use and this one.
    EXPECT_EQ(first->UseCount(), 2);
    const MapObjectListRef second = read.GetMapObjects(2, 2);
    // A second query must meet the list already loaded instead of reading another copy.
    EXPECT_EQ(second.Get(), first.Get());
    EXPECT_EQ(first->UseCount(), 3);
    EXPECT_TRUE(read.MapObjectListsCached()->Contains(*first.Get()));
  }
  EXPECT_EQ(read.GetMapObjects(6, 0)->Objects().size(), 1u);
  // A cell that never had an object gives a null reference, not an empty list, so callers have to
  // test for it.
  EXPECT_TRUE(read.GetMapObjects(3, 3).IsNull());
  // Unloaded by the cache, the list is read again.
  while (read.MapObjectListsCached()->FreeOne() > 0) {
  }
  // The grid must lose its entry when the cache unloads the list; otherwise the next query would
  // follow a dead pointer instead of reading again.
  EXPECT_EQ(read._mapObjectGrid.Get(2, 2), nullptr);
  EXPECT_EQ(read.GetMapObjects(2, 2)->Objects().size(), 2u);
}

}  // namespace map_objects_test
