/*
 * Stands in for the device: setters store what they are given in public fields, getters answer
 * from those fields or with fixed handles, and tests read the fields directly. Only the render
 * states are keyed by context; the other calls ignore the context they get. DrawQuad, Draw and
 * DrawStrip end in Note, which copies the state bound at that moment into passDraws, so textures,
 * shaders, constants and targets must be set before the draw. Shaders handed out point back at the
 * release counter here, so they have to be released before the renderer goes away.
 */
#pragma once
// A renderer for material tests: render states and samplers kept per
// context with every write counted, textures without device objects,
// shaders that count their releases, and the frame copies and draws noted;
// each screen-pass draw is kept with what it read, wrote and drew with.

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "materials/material_renderer.h"
#include "resources/textures/null_texture_device.h"

namespace zrn::test {

// A shader that is nothing but its request key and a reference count. The count starts at 1 for
// whoever asked for it, and the object must come from new because the last release deletes it.
class CountedShader final : public RendererShader {
 public:
  CountedShader(std::string key, int* releases) : key(std::move(key)), releases_(releases) {}
  void AddRef() override { ++count_; }
  void Release() override {
    // Counts calls, not destructions: a shader with one extra reference adds 2 by the time it is
    // gone. It also has to come before the delete, after which no member may be touched.
    ++*releases_;
    if (--count_ == 0) delete this;
  }
  const std::string key;

 private:
  int count_ = 1;
  int* releases_;
};

class FakeMaterialRenderer final : public MaterialRenderer {
 public:
  uint32_t RenderState(int32_t context, uint32_t index) const override {
    // Looks up without inserting, so a state that was not written reads as 0 and leaves no entry
    // behind.
    const auto found = states.find({context, index});
    return found != states.end() ? found->second : 0;
  }
  void SetRenderState(int32_t context, uint32_t index, uint32_t value) override {
    states[{context, index}] = value;
    // Counted per state index over all contexts, and also when the value is unchanged, so a test
    // can tell a skipped redundant write from a repeated one.
    ++stateWrites[index];
  }
  uint32_t DepthTestState() const override { return 7; }
  uint32_t DepthState(int32_t) const override { return depthState; }
  uint32_t StencilReference(int32_t) const override { return stencilReference; }
  // Sets the depth state and the stencil reference together; DepthState and StencilReference read
  // them back for whichever context is asked.
  void SetRasterValues(int32_t, uint32_t state, uint32_t reference) override {
    depthState = state;
    stencilReference = reference;
  }
  void SetViewport(int32_t, int32_t x, int32_t y, int32_t width, int32_t height, float minDepth,
                   float maxDepth) override {
    // Kept twice: the integer rectangle for simple comparison, and the full viewport with its
    // depth range, which CurrentViewport returns and Note copies.
    viewport = {x, y, width, height};
    current = {x, y, width, height, minDepth, maxDepth};
  }
  uint32_t AddressState(AddressMode mode) const override {
    return 100 + static_cast<uint32_t>(mode);
  }
  uint32_t MaxAnisotropy() const override { return maxAnisotropy; }
  uint32_t OutputWidth() const override { return width; }
  uint32_t OutputHeight() const override { return height; }
  uint32_t BackBufferFormat() const override { return format; }
  TextureRef CreateTexture(const char* name, uint32_t w, uint32_t h, uint32_t textureFormat,
                           uint32_t flags, uint32_t) override {
    ++texturesMade;
    auto texture =
        TextureRef::Adopt(new Texture(device, ResourceName::FromName(name), w, h, 1, flags));
    // The format is not a constructor argument, so it is set on the finished texture before it is
    // returned.
    texture->SetFormat(textureFormat);
    return texture;
  }
  void CopyFrame(Texture&) override { ++frameCopies; }
  RendererShader* GetShader(const char* name, int32_t kind, const ShaderDefine* defines,
                            uint32_t count) override {
    // The key is the name, a slash, the kind, then the defines in the order given. Name ps_x, kind
    // 4 and defines A without a value and N with 2 give "ps_x/4 A N=2". A null value leaves out
    // the equals sign.
    std::string key = std::string(name) + "/" + std::to_string(kind);
    for (uint32_t i = 0; i < count; ++i) {
      key += std::string(" ") + defines[i].name;
      if (defines[i].value != nullptr) key += std::string("=") + defines[i].value;
    }
    // Nothing is cached: asking twice for the same shader records two requests and returns two
    // objects, each carrying one reference for the caller.
    requests.push_back(key);
    return new CountedShader(key, &shaderReleases);
  }
  void BeginShaderBatch() override { ++batches; }
  void EndShaderBatch() override {}
  void SetPrecompile(bool on) override { precompiling = on; }
  // The slot indexes a fixed array, so it must be below 16. The same holds for the three sampler
  // calls that follow.
  uint32_t SamplerFilter(int32_t, uint32_t slot) const override { return filters[slot]; }
  void SetSamplerFilter(int32_t, uint32_t slot, uint32_t filter) override {
    filters[slot] = filter;
    // Shared with the address writes: setting filter and address of one slot adds 2.
    ++samplerWrites;
  }
  uint32_t SamplerAddress(int32_t, uint32_t slot) const override { return addresses[slot]; }
  void SetSamplerAddress(int32_t, uint32_t slot, uint32_t address) override {
    addresses[slot] = address;
    ++samplerWrites;
  }
  uint32_t KindTenAddressState() const override { return 200; }
  uint32_t CreateVertexDeclaration(const MaterialVertexElement* elements, uint32_t count) override {
    std::string layout;
    for (uint32_t i = 0; i < count; ++i) {
      if (!layout.empty()) layout += ' ';
      // One element reads as usage, usage index, colon, format, for example POSITION0:16, and
      // elements are separated by a space.
      layout += std::string(elements[i].usage) + std::to_string(elements[i].usageIndex) + ":" +
                std::to_string(elements[i].format);
      // Plain elements of stream 0 get no suffix. A per-instance element of stream 1 ends in
      // "@1i", and one of stream 0 in "@0i".
      if (elements[i].stream != 0 || elements[i].perInstance)
        layout += "@" + std::to_string(elements[i].stream) + (elements[i].perInstance ? "i" : "");
    }
    declarations.push_back(layout);
    // The id is the list size after the push, so the first declaration is 1 and 0 is not handed
    // out. An equal layout registered again gets a new id.
    return static_cast<uint32_t>(declarations.size());
  }
  void SetInstanceCount(int32_t, uint32_t count) override {
    instances = count;
    instanceCounts.push_back(count);
  }
  void Draw(int32_t, const MaterialGeometry& geometry, bool indexed) override {
    // Counts geometry draws alone; quads have their own counter, and strips show up only in
    // passDraws.
    ++draws;
    Note(geometry.primitiveType, geometry.elementCount, geometry.firstVertex);
  }
  void SetPixelTexture(int32_t, uint32_t slot, Texture* texture) override {
    pixelTextures[slot] = texture;
  }
  void SetShaders(int32_t, RendererShader* vertex, RendererShader* pixel) override {
    vertexShader = vertex;
    pixelShader = pixel;
  }
  void SetConstants(int32_t, uint32_t stage, uint32_t slot, const float* values,
                    uint32_t registers) override {
    // Copies four floats per register and replaces what the slot held, so the vector's size tells
    // how many registers the last write had: 2 registers give 8 floats.
    constants[{stage, slot}].assign(values, values + 4 * registers);
    constantWrites.push_back({stage, slot, registers});
  }
  void DrawQuad(int32_t) override {
    ++quads;
    // Uses the same type 5 as DrawStrip, with two primitives from vertex 0.
    Note(5, 2, 0);
  }
  PassViewport CurrentViewport(int32_t) const override { return current; }
  void PushTarget(int32_t, RenderTarget* target) override { targets.push_back(target); }
  void PopTarget(int32_t) override {
    // A pop with nothing pushed is tolerated but still counted, so pops can be compared with the
    // number of pushes a test expects.
    if (!targets.empty()) targets.pop_back();
    ++pops;
  }
  void ClearTarget(int32_t, uint32_t colour) override {
    // Notes the target on top of the stack at the time of the clear, or null when nothing is
    // pushed.
    clears.push_back({targets.empty() ? nullptr : targets.back(), colour});
  }
  PassBlend Blend(int32_t) const override { return blend; }
  void SetBlend(int32_t, PassBlend value) override {
    blend = value;
    ++blendWrites;
  }
  bool BindCachedVertices(int32_t, CachedVertices& cached, const void* vertices, uint32_t count,
                          uint32_t stride, uint32_t declaration) override {
    // With no room the call fails before touching the caller's record, the stream state or the
    // write counter.
    if (!vertexRoom) return false;
    // The vertices are copied only when the caller's stamp is out of date. The first bind stores
    // the current stamp, a second one with the same record writes nothing, and changing
    // vertexCacheStamp forces a new copy.
    if (cached.stamp != vertexCacheStamp) {
      const auto* floats = static_cast<const float*>(vertices);
      // Count times stride is in bytes, hence the division: 4 vertices of 20 bytes are 80 bytes,
      // or 20 floats.
      cachedVertices.assign(floats, floats + count * stride / sizeof(float));
      cached = {vertexCacheOffset, vertexCacheStamp};
      ++vertexWrites;
    }
    streamDeclaration = declaration;
    streamStride = stride;
    return true;
  }
  void DrawStrip(int32_t, uint32_t declaration, VertexBuffer* buffer, uint32_t stride,
                 uint32_t primitives) override {
    streamDeclaration = declaration;
    streamStride = stride;
    stripBuffer = buffer;
    Note(5, primitives, 0);
  }
  TextureDevice* ProceduralTextureDevice() override { return proceduralDevice; }

  // One draw of a screen pass with what it read, wrote and drew with.
  struct PassDraw {
    uint32_t primitiveType;
    uint32_t primitives;
    uint32_t firstVertex;
    Texture* source;       // pixel slot 0
    RenderTarget* target;  // null: the current target
    PassViewport viewport;
    RendererShader* vertex;
    RendererShader* pixel;
    std::vector<float> pixelConstants;   // stage 0 slot 0
    std::vector<float> vertexConstants;  // stage 1 slot 2
    uint32_t filter0;
    uint32_t address0;
    PassBlend blend;
  };
  // Constants are copied by value, so writes after the draw do not alter the entry. The map
  // lookups insert what is missing, so an unbound slot 0 is noted as a null texture and unwritten
  // constants as an empty vector.
  void Note(uint32_t type, uint32_t primitives, uint32_t first) {
    passDraws.push_back({type, primitives, first, pixelTextures[0],
                         targets.empty() ? nullptr : targets.back(), current, vertexShader,
                         pixelShader, constants[{0, 0}], constants[{1, 2}], filters[0],
                         addresses[0], blend});
  }

  // World draws: handles 400 + preset, 500 + depth mode, 300 + filter.
  uint32_t BlendState(BlendPreset preset) const override {
    return 400 + static_cast<uint32_t>(preset);
  }
  uint32_t DepthModeState(DepthMode mode) const override {
    return 500 + static_cast<uint32_t>(mode);
  }
  uint32_t FilterState(FilterPreset preset) const override {
    return 300 + static_cast<uint32_t>(preset);
  }
  void SetBlendState(int32_t, uint32_t value) override { blendState = value; }
  // Described depth-stencil states: handle 600 + the order registered.
  int32_t AddDepthStencilState(const DepthStencilDescription& description) override {
    stencilStates.push_back(description);
    // Subtracting 600 from a handle gives its index in stencilStates: the first state registered
    // is 600 + 1 - 1 = 600.
    return 600 + static_cast<int32_t>(stencilStates.size()) - 1;
  }
  std::vector<DepthStencilDescription> stencilStates;
  void SetVertexTexture(int32_t, uint32_t slot, Texture* texture, uint32_t filter,
                        uint32_t address) override {
    vertexTextures[slot] = {texture, filter, address};
  }
  void SetScissorRect(int32_t, int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    scissor = {left, top, right, bottom};
  }
  void UnbindVertexStream(int32_t, uint32_t stream) override { unboundStreams.push_back(stream); }
  void SetVertexStream(int32_t, uint32_t stream, VertexBuffer* buffer, uint32_t /*offset*/,
                       uint32_t stride) override {
    // The offset is ignored. The stride overwrites the previous one, while the buffers bound are
    // kept as a history in order.
    streamStride = stride;
    boundStreams.push_back({stream, buffer});
  }
  void SetVertexDeclaration(int32_t, uint32_t declaration) override {
    streamDeclaration = declaration;
  }
  void SetShadowRecord(int32_t, const void* record, uint32_t stamp) override {
    // Keeps the address and not the contents, so a test can check which record was passed but must
    // keep it alive to look inside.
    shadowRecords.push_back({record, stamp});
  }
  std::vector<std::pair<uint32_t, VertexBuffer*>> boundStreams;
  std::vector<std::pair<const void*, uint32_t>> shadowRecords;

  NullTextureDevice device;
  std::map<std::pair<int32_t, uint32_t>, uint32_t> states;
  // The screen passes: textures by slot, the shaders, constants by (stage,
  // slot) and the quads drawn.
  std::map<uint32_t, Texture*> pixelTextures;
  RendererShader* vertexShader = nullptr;
  RendererShader* pixelShader = nullptr;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<float>> constants;
  int quads = 0;
  // The world draws: every constant write in order, the blend state, the
  // vertex textures with their filter and address, the scissor rectangle
  // and the streams cleared.
  struct ConstantWrite {
    // Equality lets a test compare whole lists of writes, and the stream operator lets a failed
    // comparison print them readably.
    uint32_t stage, slot, registers;
    bool operator==(const ConstantWrite&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const ConstantWrite& write) {
      return out << "{stage " << write.stage << ", slot " << write.slot << ", " << write.registers
                 << " rows}";
    }
  };
  struct VertexTexture {
    Texture* texture;
    uint32_t filter, address;
  };
  std::vector<ConstantWrite> constantWrites;
  uint32_t blendState = 0;
  std::map<uint32_t, VertexTexture> vertexTextures;
  std::vector<int32_t> scissor;
  std::vector<uint32_t> unboundStreams;
  // The further screen-pass steps: the viewport, the pushed targets, the
  // clears (target, colour), the blend, the vertex cache (its stamp moves
  // when a test drops its contents) and the draws in order.
  PassViewport current;
  std::vector<RenderTarget*> targets;
  int pops = 0;
  std::vector<std::pair<RenderTarget*, uint32_t>> clears;
  PassBlend blend = PassBlend::kOff;
  int blendWrites = 0;
  bool vertexRoom = true;
  // Starts at 1, so a cached record whose stamp is 0 counts as out of date and is filled on its
  // first bind.
  int64_t vertexCacheStamp = 1;
  uint32_t vertexCacheOffset = 96;
  int vertexWrites = 0;
  std::vector<float> cachedVertices;
  uint32_t streamDeclaration = 0;
  uint32_t streamStride = 0;
  VertexBuffer* stripBuffer = nullptr;
  std::vector<PassDraw> passDraws;
  // Where procedural textures are made: none unless a test gives a device
  // that keeps their texels.
  TextureDevice* proceduralDevice = nullptr;
  std::map<uint32_t, int> stateWrites;
  uint32_t depthState = 0;
  uint32_t stencilReference = 0;
  std::vector<int32_t> viewport;
  uint32_t maxAnisotropy = 16;
  uint32_t width = 640, height = 480, format = 87;
  int texturesMade = 0;
  int frameCopies = 0;
  std::vector<std::string> requests;
  std::vector<std::string> declarations;  // in order; ids from 1
  // Every CountedShader made here holds the address of this field, so the sum covers all of them
  // together.
  int shaderReleases = 0;
  int batches = 0;
  // Holds the last value passed to SetPrecompile, so a test can see whether the mode was switched
  // off again.
  bool precompiling = false;
  uint32_t filters[16] = {};
  uint32_t addresses[16] = {};
  int samplerWrites = 0;
  uint32_t instances = 0;
  std::vector<uint32_t> instanceCounts;
  int draws = 0;
};

}  // namespace zrn::test
