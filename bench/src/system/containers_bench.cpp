// The container text reader on a generated 1 MB text beside TinyXML parsing
// the same content written as XML; and a Float read by index through a
// three-deep chain of property sets beside std::map<int, float> lookups of
// the same indices.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "src/system/containers/container_text.h"
#include "src/system/containers/property_set.h"

namespace {

// Generates its inputs once from fixed seeds and then times two pairs of readers on them. Texts
// writes the same Widget objects in both formats in one loop; the container reader creates a
// PropertySet for each object through a callback, using the class that WidgetClass describes,
// while TinyXML builds its own tree. Chain links three property sets and a flat map holding the
// same 64 values, and both lookup benchmarks walk one shared list of indices. The inputs live in
// function-local statics, which are built on first use and only read afterwards.
class WidgetClass {
 public:
  WidgetClass() : reflected_("Widget") {
    const PropertyKindRow rows[] = {{zrn::kPropertyInt, "Count"},   {zrn::kPropertyFloat, "Weight"},
                                    {zrn::kPropertyVector3, "Offset"}, {zrn::kPropertyString, "Label"},
                                    {zrn::kPropertyBool, "Visible"},
                                    {zrn::kPropertyArray + zrn::kPropertyInt, "Items"}};
    // The last row adds the array code to the element code, which makes Items an array of ints.
    for (const PropertyKindRow& row : rows)
      reflected_.AddVariable(zrn::BaseVariableDef(row.code, row.name, 3, "", "", nullptr, nullptr,
                                                  nullptr, 0));
  }
  const zrn::ReflectedClass* Class() const { return &reflected_; }

 private:
  struct PropertyKindRow {
    int32_t code;
    const char* name;
  };
  zrn::ReflectedClass reflected_;
};

const WidgetClass& Widgets() {
  // The property sets point at this class description, so it is kept for the whole run.
  static const WidgetClass widgets;
  return widgets;
}

// The same objects as container text and as XML, about 1 MB each.
struct Texts {
  Texts() {
    // The fixed seed gives the same numbers, and so the same texts, on every run.
    std::mt19937 random(5);
    // Only the container text is measured against the limit of 1048576 bytes, and it passes it by
    // less than one object. The XML gets the same objects but comes out larger, since its closing
    // tags repeat the names.
    for (int n = 0; text.size() < (1u << 20); ++n) {
      const std::string count = std::to_string(random() % 1000);
      const std::string weight = std::to_string(random() % 100) + ".25";
      const std::string label = "label number " + std::to_string(n);
      text += "Widget w" + std::to_string(n) + " {\n  Count " + count + "\n  Weight " + weight +
              "\n  Offset 1.5 -2 0.125\n  Label \"" + label + "\"\n  Visible 1\n  Items { 1 2 3 4 }\n}\n";
      xml += "<Widget name=\"w" + std::to_string(n) + "\">\n  <Count>" + count + "</Count>\n  <Weight>" +
             weight + "</Weight>\n  <Offset>1.5 -2 0.125</Offset>\n  <Label>" + label +
             "</Label>\n  <Visible>1</Visible>\n  <Items><i>1</i><i>2</i><i>3</i><i>4</i></Items>\n"
             "</Widget>\n";
    }
    // An XML document has a single root element, so the widgets are wrapped in one; it is what
    // RootElement returns in the parse benchmark.
    xml = "<Widgets>\n" + xml + "</Widgets>\n";
  }
  std::string text;
  std::string xml;
};

const Texts& TheTexts() {
  static const Texts texts;
  return texts;
}

void ContainerTextRead(benchmark::State& state) {
  const std::string& text = TheTexts().text;
  int64_t objects = 0;
  for (auto _ : state) {
    // A new adapter for each pass, so no state is carried from one parse to the next. The callback
    // gives every object the Widget class whatever type is asked for, and turns a null name into
    // an empty one.
    zrn::ContainerSerializeInputAdapter loader(
        [&](uint32_t, const char* name, const char*, const zrn::ResourceName&) -> zrn::BaseContainer* {
          ++objects;
          return new zrn::PropertySet(Widgets().Class(), name != nullptr ? name : "");
        });
    benchmark::DoNotOptimize(zrn::BaseContainer::ParseText(loader, std::string_view(text)));
  }
  // Each reader counts the bytes of its own format. As the XML is longer for the same objects, the
  // time per pass compares equal content, while the byte rate does not.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  benchmark::DoNotOptimize(objects);
}
BENCHMARK(ContainerTextRead)->Unit(benchmark::kMillisecond);

void TinyXmlParse(benchmark::State& state) {
  const std::string& xml = TheTexts().xml;
  for (auto _ : state) {
    // Declared inside the loop, so freeing the parsed tree is part of the measured time.
    TiXmlDocument document;
    document.Parse(xml.c_str());
    benchmark::DoNotOptimize(document.RootElement());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(xml.size()));
}
BENCHMARK(TinyXmlParse)->Unit(benchmark::kMillisecond);

// 64 Floats, a third of them set on each set of the chain.
struct Chain {
  Chain() : reflected("Chain") {
    for (int i = 0; i < 64; ++i)
      reflected.AddVariable(zrn::BaseVariableDef(zrn::kPropertyFloat, "f" + std::to_string(i), 3,
                                                 "", "", nullptr, nullptr, nullptr, 0));
    grandparent = new zrn::PropertySet(&reflected);
    parent = new zrn::PropertySet(&reflected);
    child = new zrn::PropertySet(&reflected);
    parent->SetAncestor(grandparent);
    child->SetAncestor(parent);
    // The index modulo 3 picks the set: 3 goes to the child, 4 to the parent and 5 to the
    // grandparent. Reads through the child thus find their value zero, one or two steps up the
    // chain, in nearly equal shares.
    zrn::PropertySet* const sets[] = {child, parent, grandparent};
    for (int i = 0; i < 64; ++i) {
      *sets[i % 3]->GetFloatRef(i) = static_cast<float>(i);
      map.emplace(i, static_cast<float>(i));
    }
    std::mt19937 random(9);
    // Drawn beforehand, so the loops time lookups and not the generator, and both benchmarks see
    // the same order.
    for (int i = 0; i < 4096; ++i) indices.push_back(static_cast<int32_t>(random() % 64));
  }
  ~Chain() {
    // The sets are released in the destructor body, while the class description they were built on
    // still exists; members are destroyed only after it.
    child->Release();
    parent->Release();
    grandparent->Release();
  }
  zrn::ReflectedClass reflected;
  zrn::PropertySet* grandparent;
  zrn::PropertySet* parent;
  zrn::PropertySet* child;
  std::map<int, float> map;
  std::vector<int32_t> indices;
};

const Chain& TheChain() {
  static const Chain chain;
  return chain;
}

void PropertySetChainGetFloat(benchmark::State& state) {
  const Chain& chain = TheChain();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const int32_t index : chain.indices) sum += chain.child->GetFloat(index);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(chain.indices.size()));
}
BENCHMARK(PropertySetChainGetFloat);

void StdMapFind(benchmark::State& state) {
  const Chain& chain = TheChain();
  for (auto _ : state) {
    float sum = 0.0f;
    // The result of find is used without a check because the map holds 0 to 63 and each index is a
    // remainder of 64.
    for (const int32_t index : chain.indices) sum += chain.map.find(index)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(chain.indices.size()));
}
BENCHMARK(StdMapFind);

}  // namespace
