// The 2D pass of the desktop window: canvases, images, texts, the immediate-mode GUI and the
// frame-time readout.
#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/sprite.h"
#include "engine/display/font.h"
#include "engine/display/passes.h"
#include "engine/render/camera.h"
#include "engine/render/render_target.h"
#include "engine/ui/graphics.h"
#include "engine/ui/gui.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace engine::display {
namespace {

// The attribute locations must match the order of the attribute table in UiPass::init. Fill and
// mode are flat because all vertices of a quad carry the same values, while vLocal is interpolated
// to give the position inside the quad, 0 to 1 on both axes.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aFill;
layout(location = 5) in float aMode;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vFill;
flat out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vFill = aFill;
    vMode = aMode;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vFill;
flat in float vMode;
out vec4 fragColor;
uniform sampler2D uTex;
const float PI = 3.14159265;
// Angle 0..1 swept from `start` (radians) clockwise or not.
float sweep(vec2 d, float start, bool clockwise) {
    float a = atan(d.y, d.x) - start;
    if (clockwise) a = -a;
    a = mod(a, 2.0 * PI);
    return a;
}
void main() {
    int method = int(vFill.x + 0.5);
    int origin = int(vFill.y + 0.5);
    float amount = vFill.z;
    bool cw = vFill.w > 0.5;
    if (method == 1) {
        float x = origin == 1 ? 1.0 - vLocal.x : vLocal.x;
        if (x > amount) discard;
    } else if (method == 2) {
        float y = origin == 1 ? 1.0 - vLocal.y : vLocal.y;
        if (y > amount) discard;
    } else if (method == 3) {
        // A quarter turn around a corner: bottom-left, top-left, top-right, bottom-right.
        vec2 c = origin == 0 ? vec2(0, 0) : origin == 1 ? vec2(0, 1) : origin == 2 ? vec2(1, 1) : vec2(1, 0);
        vec2 d = vLocal - c;
        float start = origin == 0 ? (cw ? PI * 0.5 : 0.0) : origin == 1 ? (cw ? 0.0 : -PI * 0.5)
                    : origin == 2 ? (cw ? -PI * 0.5 : PI) : (cw ? PI : PI * 0.5);
        if (sweep(d, start, cw) > amount * PI * 0.5 + 1e-4) discard;
    } else if (method == 4) {
        // A half turn around an edge's middle: bottom, left, top, right.
        vec2 c = origin == 0 ? vec2(0.5, 0) : origin == 1 ? vec2(0, 0.5) : origin == 2 ? vec2(0.5, 1) : vec2(1, 0.5);
        vec2 d = vLocal - c;
        float start = origin == 0 ? (cw ? PI : 0.0) : origin == 1 ? (cw ? PI * 0.5 : -PI * 0.5)
                    : origin == 2 ? (cw ? 0.0 : PI) : (cw ? -PI * 0.5 : PI * 0.5);
        if (sweep(d, start, cw) > amount * PI + 1e-4) discard;
    } else if (method == 5) {
        // A full turn from bottom, right, top or left.
        vec2 d = vLocal - vec2(0.5);
        float start = origin == 0 ? -PI * 0.5 : origin == 1 ? 0.0 : origin == 2 ? PI * 0.5 : PI;
        if (sweep(d, start, cw) > amount * 2.0 * PI + 1e-4) discard;
    }
    vec4 c = vColor;
    if (vMode > 1.5) c.a *= texture(uTex, vUv).r;
    else if (vMode > 0.5) c *= texture(uTex, vUv);
    fragColor = c;
}
)";

// Fill and mode travel in each vertex rather than in uniforms, so images with different fills,
// plain boxes and glyphs can share one draw call. The attribute table in UiPass::init describes
// this layout; change both together.
struct UiVertex {
    float x, y, z;
    float u, v;
    std::uint8_t r, g, b, a;
    float lx, ly;
    float fill[4];
    float mode;
};


// A run of vertices drawn with one texture, matrix and clip.
struct Batch {
    // A range of UiPass::Impl::verts, counted in vertices.
    std::size_t first = 0, count = 0;
    // 0 while the batch holds only untextured quads; quad() fills it in when the first textured
    // one joins.
    GLuint texture = 0;
    int matrix = 0;
    int clip = -1;   // index into the clip rects, or none
};

// Pixels from the bottom-left of the screen, as glScissor takes them. Width and height are never
// negative, which GL would reject.
struct ClipRect {
    int x, y, w, h;
};

// The glyphs of one text, laid out in the rect's local units, kept until the text changes.
struct TextCache {
    // The fields from here to bestFit record the inputs of the last layout; the drawing methods
    // compare them with the current ones to decide whether the quads still hold. Each caller sets
    // only the fields it compares.
    std::string text;
    int size = 0;
    float width = 0, height = 0, pixelScale = 0, lineSpacing = 0;
    // Stored with alpha 1. The real alpha is applied in emitText, so fading a text does not lay it
    // out again.
    Color color;
    TextAlign alignment{};
    bool rich = true, wrap = true, truncate = false;
    // What the size was resolved from (best fit is worked out again only when these change).
    int requestedSize = 0, minSize = 0, maxSize = 0;
    bool bestFit = false;
    struct Quad {
        // Bottom-left and top-right corners with y up, and their atlas coordinates. Colour and
        // texture are kept per glyph because rich text can change colour or weight inside one
        // text.
        float x0, y0, x1, y1, u0, v0, u1, v1;
        Color color;
        GLuint texture;
        // Sideways shift per unit of glyph height, for italics.
        float skew;
    };
    std::vector<Quad> quads;
    // Frame of the last draw, used by UiPass::draw to drop entries of the two maps; the GUI slots
    // do not set it.
    std::uint64_t lastFrame = 0;
    // Forces the first layout even when the inputs happen to equal the defaults above.
    bool built = false;
};

}  // namespace

// Vertices, batches, matrices, clips and entries are rebuilt every frame and only keep their
// capacity. The program, the stream, the fonts and the text caches live on between frames.
struct UiPass::Impl {
    GLuint program = 0;
    GLint uMatrix = -1, uTex = -1;
    StreamBuffer stream;
    Fonts fonts;
    bool fontOk = false;
    std::vector<UiVertex> verts;
    std::vector<Batch> batches;
    std::vector<Matrix4x4> matrices;
    std::vector<ClipRect> clips;
    // Parallel to matrices: element i is the camera matrix i was made from, null for the screen.
    // Both must grow and be cleared together.
    std::vector<const Camera*> matrixCameras;
    struct Entry {
        Graphic* graphic;
        int group;
        int sorting;
        int order;
        int clip;
    };
    std::vector<Entry> entries;
    // Positions in entries, in draw order.
    std::vector<std::size_t> index;
    // Objects still to visit in collect(), each with the clip index it inherits.
    std::vector<std::pair<SceneObject*, int>> stack;
    // The pointer serves only as a key and is not followed. Should a new text get the address of a
    // gone one, the comparison of inputs in drawTexts still triggers a new layout where they
    // differ.
    std::unordered_map<const Text*, TextCache> texts;
    // Indexed by the order of drawing within the frame, as GUI draws have no lasting object to key
    // on.
    std::vector<TextCache> guiTexts;
    TextLayout layout;
    // Scratch of the text layout, reused from text to text.
    std::vector<TextRun> runs;
    // One value per line of the text being laid out.
    std::vector<float> lineReal, lineTop, lineStart, squeeze, pen, lineMax;
    std::unordered_map<const Text3D*, TextCache> worldTexts;
    int screenW = 0, screenH = 0;
    OnceReporter report;

    int matrixFor(const Camera* cam);
    void collect();
    void quad(const Vector3 c[4], Color color, GLuint texture, int matrix, int clip, const float uv[4],
              const float fill[4], float mode);
    void drawImage(Image& img, Color color, int matrix, int clip, TextureCache& textures);
    void drawTexts(Text& text, Color color, int matrix, int clip, float pixelScale);
    void drawWorldText(Text3D& text, const Camera& cam);
    void layoutTextCache(TextCache& cache, std::string_view source, bool rich, Color color, int size, Rect rect,
                         TextAlign alignment, bool wrap, float lineSpacing, bool truncate, float pixelScale);
    void emitText(const TextCache& cache, const Matrix4x4& toWorld, float alpha, int matrix, int clip);
    void guiText(std::size_t slot, const std::string& text, Rect rect, TextAlign align, Color color, int size);
    void flush(PassStats& stats, TargetCache& targets);
};

// Returns the index of the camera's matrix, computing it on first use in the frame. Equal cameras
// give equal indices, which lets quad() compare indices to decide whether a batch can go on. The
// search is linear, over the few cameras a frame uses.
int UiPass::Impl::matrixFor(const Camera* cam) {
    for (std::size_t i = 0; i < matrixCameras.size(); ++i)
        if (matrixCameras[i] == cam) return static_cast<int>(i);
    matrixCameras.push_back(cam);
    // Without a camera, one unit is one pixel, with the origin at the bottom-left and y up. The
    // wide depth range keeps elements with a z offset from being clipped.
    matrices.push_back(cam ? cam->projectionMatrix() * cam->viewMatrix()
                           : Matrix4x4::ortho(0.0f, static_cast<float>(screenW), 0.0f, static_cast<float>(screenH),
                                              -10000.0f, 10000.0f));
    return static_cast<int>(matrices.size() - 1);
}

// Fails only when the shader program cannot be built. A font failure is reported and leaves images
// and boxes working, since layoutTextCache then produces no glyphs.
bool UiPass::init(std::string& error) {
    impl_ = std::make_shared<Impl>();
    Impl& s = *impl_;
    s.program = buildProgram(kUiVertex, kUiFragment, error);
    if (!s.program) return false;
    s.uMatrix = glGetUniformLocation(s.program, "uMatrix");
    s.uTex = glGetUniformLocation(s.program, "uTex");
    // The position in this table is the shader location, 0 to 5. The `true` for the colour has GL
    // turn bytes 0-255 into 0-1.
    const StreamBuffer::Attribute attrs[] = {
        {3, GL_FLOAT, false, offsetof(UiVertex, x)},         {2, GL_FLOAT, false, offsetof(UiVertex, u)},
        {4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, r)}, {2, GL_FLOAT, false, offsetof(UiVertex, lx)},
        {4, GL_FLOAT, false, offsetof(UiVertex, fill)},     {1, GL_FLOAT, false, offsetof(UiVertex, mode)},
    };
    s.stream.init(sizeof(UiVertex), attrs, 6);
    std::string fontError;
    s.fontOk = s.fonts.init(fontError);
    if (!s.fontOk) s.report.error("font", "display: " + fontError + "; texts are not drawn");
    // Room for 1365 quads of 6 vertices before the first reallocation.
    s.verts.reserve(8192);
    s.batches.reserve(256);
    s.entries.reserve(512);
    s.index.reserve(512);
    s.stack.reserve(256);
    return true;
}

// Needs the GL context still current, as the GL objects go before the memory. A second call finds
// no Impl and returns.
void UiPass::destroy() {
    if (!impl_) return;
    impl_->fonts.destroy();
    impl_->stream.destroy();
    glDeleteProgram(impl_->program);
    impl_.reset();
}

// Graphics below every root canvas in draw order: world canvases, then camera canvases, then
// overlays; within each by sorting order, then hierarchy order.
void UiPass::Impl::collect() {
    entries.clear();
    clips.clear();
    int order = 0;
    for (Canvas* root : Canvas::all()) {
        if (!root->isRoot() || !root->isActiveAndEnabled()) continue;
        const int group = root->mode == CanvasMode::World ? 0 : root->mode == CanvasMode::ScreenCamera ? 1 : 2;
        stack.clear();
        stack.push_back({&root->object(), -1});
        // Walks depth first with an explicit stack, a parent before its children, so children are
        // drawn over their parent when the sorting is equal.
        while (!stack.empty()) {
            auto [o, clip] = stack.back();
            stack.pop_back();
            // Children are not pushed either, so the whole subtree is left out.
            if (!o->activeInHierarchy()) continue;
            int sorting = root->sortingOrder;
            for (std::size_t i = 0; i < o->componentCount(); ++i) {
                Component& c = o->componentAt(i);
                if (auto* g = dynamic_cast<Graphic*>(&c)) {
                    // A nested canvas may bring its own sorting order; the group still comes from
                    // the root.
                    if (Canvas* cv = o->findInParents<Canvas>()) sorting = cv->sortingCanvas()->sortingOrder;
                    // Takes the clip as it stands at this component: a graphic listed before a
                    // ScrollView on the same object keeps the outer clip, one listed after it is
                    // clipped to the viewport. The running order number settles ties, since
                    // std::sort is not stable.
                    entries.push_back({g, group, sorting, order++, clip});
                } else if (auto* sv = dynamic_cast<ScrollView*>(&c); sv && sv->isActiveAndEnabled() && group == 2) {
                    // A scroll view clips what lies below it to its viewport.
                    const UiRect* vr = sv->viewport ? sv->viewport : o->find<UiRect>();
                    if (vr) {
                        // Clipping is limited to overlay canvases, whose world corners are screen
                        // pixels and so can go straight to the scissor.
                        const auto w = vr->worldCorners();
                        // Opposite corners are enough for an upright rect, and min/max copes with
                        // a flipped one. Rounding goes outwards so that partly covered pixels
                        // stay: 10.3 to 50.2 becomes 10 to 51.
                        int x0 = static_cast<int>(std::floor(std::min(w[0].x, w[2].x)));
                        int y0 = static_cast<int>(std::floor(std::min(w[0].y, w[2].y)));
                        int x1 = static_cast<int>(std::ceil(std::max(w[0].x, w[2].x)));
                        int y1 = static_cast<int>(std::ceil(std::max(w[0].y, w[2].y)));
                        // Nested views are cut to the part inside the outer one: 80-150 within
                        // 0-100 leaves 80-100. Views that do not overlap end up with size 0, which
                        // hides everything below.
                        if (clip >= 0) {
                            const ClipRect& p = clips[static_cast<std::size_t>(clip)];
                            x0 = std::max(x0, p.x), y0 = std::max(y0, p.y);
                            x1 = std::min(x1, p.x + p.w), y1 = std::min(y1, p.y + p.h);
                        }
                        clips.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
                        clip = static_cast<int>(clips.size() - 1);
                    }
                }
            }
            // Children in sibling order: pushed last first.
            const Transform& t = o->transform();
            // Passes on the clip as left by this object's components, so a scroll view affects its
            // descendants but not its siblings.
            for (std::size_t c = t.childCount(); c-- > 0;) stack.push_back({&t.child(c).object(), clip});
        }
    }
    index.resize(entries.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    // Group comes first, so an overlay with sorting order -5 still covers a world canvas with 100.
    std::sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
        const Entry& x = entries[a];
        const Entry& y = entries[b];
        if (x.group != y.group) return x.group < y.group;
        if (x.sorting != y.sorting) return x.sorting < y.sorting;
        return x.order < y.order;
    });
}

// Appends two triangles and extends the last batch where it can. A new batch starts when the
// matrix or clip changes, or when two different textures meet. Untextured quads fit any batch
// because mode 0 ignores the texture: a plain box, glyphs from atlas 5 and another box make one
// batch; an image with texture 7 then opens a second. Only neighbours are merged, so the draw
// order holds.
void UiPass::Impl::quad(const Vector3 c[4], Color color, GLuint texture, int matrix, int clip, const float uv[4],
                        const float fill[4], float mode) {
    if (batches.empty() || batches.back().matrix != matrix || batches.back().clip != clip ||
        (texture && batches.back().texture && batches.back().texture != texture)) {
        batches.push_back({verts.size(), 0, texture, matrix, clip});
    }
    Batch& b = batches.back();
    if (texture) b.texture = texture;
    // Corners bottom-left, top-left, top-right, bottom-right.
    const float us[4] = {uv[0], uv[0], uv[2], uv[2]};
    // uv holds left, bottom, right, top.
    const float vs[4] = {uv[1], uv[3], uv[3], uv[1]};
    const float lx[4] = {0, 0, 1, 1};
    const float ly[4] = {0, 1, 1, 0};
    // Both triangles share the diagonal from bottom-left to top-right.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const std::uint8_t r = colourByte(color.r), g = colourByte(color.g), bl = colourByte(color.b),
                       a = colourByte(color.a);
    for (int k : order) {
        UiVertex v{c[k].x, c[k].y, c[k].z, us[k], vs[k], r, g, bl, a, lx[k], ly[k],
                   {fill[0], fill[1], fill[2], fill[3]}, mode};
        verts.push_back(v);
    }
    b.count += 6;
}

// Draws the image as one quad, or as up to nine when sliced. Without a sprite texture it becomes a
// rectangle in the plain colour, still subject to its fill.
void UiPass::Impl::drawImage(Image& img, Color color, int matrix, int clip, TextureCache& textures) {
    const UiRect* r = img.object().find<UiRect>();
    if (!r) return;
    const auto w = r->worldCorners();
    const Vector3 corners[4] = {w[0], w[1], w[2], w[3]};
    GLuint tex = 0;
    if (!img.sprite.empty()) tex = textures.get("sprites", img.sprite);
    const float uv[4] = {0, 0, 1, 1};
    float fill[4] = {0, 0, 1, 0};
    if (img.imageType == ImageType::Filled) {
        // The shader discards only beyond the amount, with a small tolerance in the radial
        // methods, so an amount of 0 could leave pixels along the starting edge.
        if (img.fillAmount() <= 0.0f) return;
        // Shifted by one because 0 means no fill in the shader: enumerator 0 becomes method 1,
        // horizontal.
        fill[0] = static_cast<float>(static_cast<int>(img.fillMethod) + 1);
        fill[1] = static_cast<float>(img.fillOrigin);
        fill[2] = img.fillAmount();
        fill[3] = img.clockwise ? 1.0f : 0.0f;
    }
    if (img.imageType == ImageType::Sliced && tex) {
        // Nine slices: the sprite's borders keep their size, the middle stretches.
        const SpriteInfo& info = Sprite::tryFind(img.sprite).meta();
        const Rect lr = r->rect();
        const Matrix4x4 m = r->transform().localToWorldMatrix();
        // At least 1, as the borders are divided by it below.
        const float sw = std::max(1.0f, info.size.x), sh = std::max(1.0f, info.size.y);
        // Cell edges in the rect's local units; the border holds left, bottom, right, top. With a
        // sprite 64 wide, side borders of 16 and a rect from 0 to 200, xs is 0, 16, 184, 200 and
        // us is 0, 0.25, 0.75, 1, so the middle 32 texels stretch over 168 units.
        const float xs[4] = {lr.xMin(), lr.xMin() + info.border.x, lr.xMax() - info.border.z, lr.xMax()};
        const float ys[4] = {lr.yMin(), lr.yMin() + info.border.y, lr.yMax() - info.border.w, lr.yMax()};
        const float us[4] = {0, info.border.x / sw, 1 - info.border.z / sw, 1};
        const float vs[4] = {0, info.border.y / sh, 1 - info.border.w / sh, 1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Skips cells without area: a border of 0, or a rect smaller than its borders. At
                // width 20 with borders of 16 the edges are 0, 16, 4, 20, so the middle column
                // goes and the outer two overlap.
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                const Vector3 c[4] = {m.multiplyPoint3x4({xs[i], ys[j], 0}), m.multiplyPoint3x4({xs[i], ys[j + 1], 0}),
                                      m.multiplyPoint3x4({xs[i + 1], ys[j + 1], 0}), m.multiplyPoint3x4({xs[i + 1], ys[j], 0})};
                const float suv[4] = {us[i], vs[j], us[i + 1], vs[j + 1]};
                quad(c, color, tex, matrix, clip, suv, fill, 1.0f);
            }
        return;
    }
    quad(corners, color, tex, matrix, clip, uv, fill, tex ? 1.0f : 0.0f);
}

// Turns text into positioned quads in cache.quads; the caller keeps the key fields up to date.
// layoutText decides the lines, then the font's real advances are measured, lines are placed in
// the rect, and a second pass over the glyphs sets each one at its line's pen. The old quads are
// cleared first, so an empty text or a missing font draws nothing.
void UiPass::Impl::layoutTextCache(TextCache& cache, std::string_view source, bool rich, Color color, int size,
                                   Rect rect, TextAlign alignment, bool wrap, float lineSpacing, bool truncate,
                                   float pixelScale) {
    cache.quads.clear();
    if (!fontOk || source.empty()) return;
    if (rich) {
        parseRichText(source, color, runs);
    } else {
        // runs is shared between texts, so values left by an earlier rich text must be
        // overwritten.
        runs.resize(1);
        runs[0].text.assign(source);
        runs[0].color = color;
        runs[0].size = 0.0f;
        runs[0].bold = runs[0].italic = false;
    }
    const float fsize = static_cast<float>(size);
    layoutText(runs, fsize, wrap ? rect.width : 0.0f, lineSpacing, layout);
    // Real advances per line; a line wider than the layout's is squeezed to its width.
    lineReal.assign(layout.lines.size(), 0.0f);
    for (const PlacedGlyph& g : layout.glyphs) {
        const TextRun& run = runs[g.run];
        // Picks the atlas by size on screen, so glyphs are not scaled up from a smaller one: size
        // 14 at pixel scale 1.5 asks for 21.
        const FontAtlas* a = fonts.atlas(run.bold, static_cast<int>(std::lround(g.size * pixelScale)));
        // pixelScale cancels out, giving advance * size / atlas size in local units. An advance of
        // 12 in a 21-pixel atlas at size 14 is 8, the same step the pen takes below.
        lineReal[static_cast<std::size_t>(g.line)] += a->glyph(g.codepoint).advance / pixelScale * (g.size * pixelScale / a->pixelSize());
    }
    float total = 0.0f;
    int shown = static_cast<int>(layout.lines.size());
    for (int i = 0; i < static_cast<int>(layout.lines.size()); ++i) {
        // The first line stays even when it is too tall. With lines of 20 in a height of 50, the
        // third would reach 60, so two are shown and total stays 40, which the vertical alignment
        // then uses.
        if (truncate && total + layout.lines[static_cast<std::size_t>(i)].height > rect.height + 1e-3f && i > 0) {
            shown = i;
            break;
        }
        total += layout.lines[static_cast<std::size_t>(i)].height;
    }
    // Relies on TextAlign running row by row from the upper left, three per row: 5 gives column 2
    // and row 1, middle right.
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;
    // Upper edge of the first line, y up. Centring 40 units of text in a rect from 0 to 100 gives
    // 70, so the text covers 70 down to 30.
    float top = row == 0 ? rect.yMax() : row == 1 ? rect.y + (rect.height + total) * 0.5f : rect.yMin() + total;
    const std::size_t lines = layout.lines.size();
    lineTop.resize(lines);
    lineStart.resize(lines);
    squeeze.resize(lines);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        lineTop[i] = top;
        top -= layout.lines[i].height;
        const float real = lineReal[i];
        const float engineWidth = layout.lines[i].width;
        // Only ever narrows: 110 real units in a line laid out as 100 gives 0.909, while a line
        // that comes out shorter keeps its natural width.
        squeeze[i] = real > engineWidth && real > 0.0f && engineWidth > 0.0f ? engineWidth / real : 1.0f;
        const float shownWidth = real * squeeze[i];
        lineStart[i] = column == 0 ? rect.xMin() : column == 1 ? rect.x + (rect.width - shownWidth) * 0.5f
                                                                : rect.xMax() - shownWidth;
    }
    pen.assign(lineStart.begin(), lineStart.end());
    lineMax.assign(lines, 0.0f);
    // The largest size on each line sets the baseline, so that smaller glyphs on it do not float
    // at a height of their own.
    for (const PlacedGlyph& g : layout.glyphs) lineMax[static_cast<std::size_t>(g.line)] = std::max(lineMax[static_cast<std::size_t>(g.line)], g.size);
    for (const PlacedGlyph& g : layout.glyphs) {
        const std::size_t line = static_cast<std::size_t>(g.line);
        // Stopping here, rather than skipping, relies on the glyphs being in line order.
        if (g.line >= shown) break;
        const TextRun& run = runs[g.run];
        const FontAtlas* at = fonts.atlas(run.bold, static_cast<int>(std::lround(g.size * pixelScale)));
        const float k = g.size / at->pixelSize();   // atlas pixels to local units
        const GlyphQuad& q = at->glyph(g.codepoint);
        const float lineHeight = layout.lines[line].height;
        const float em = lineMax[line] > 0.0f ? lineMax[line] : fsize;
        // Centres a box of 1.15 em in the line height, then goes down by the ascent. With em 20,
        // line height 30 and an ascent of 0.8 em, the baseline lies 3.5 + 16 = 19.5 below the
        // line's top.
        const float baseline = lineTop[line] - (lineHeight - em * 1.15f) * 0.5f - em * (at->ascent() / at->pixelSize());
        const float x = pen[line];
        // Spaces and glyphs without width need no quad, but the pen below still moves past them.
        if (q.x1 > q.x0 && g.codepoint != ' ')
            cache.quads.push_back({x + q.x0 * k * squeeze[line], baseline + q.y0 * k, x + q.x1 * k * squeeze[line],
                                   baseline + q.y1 * k, q.u0, q.v0, q.u1, q.v1, run.color, at->texture(),
                                   run.italic ? 0.2f : 0.0f});
        // Uses the same squeeze as the measured width, so the line ends where its alignment
        // expects.
        pen[line] += q.advance * k * squeeze[line];
    }
}

// Places cached glyphs with the given transform. Position, rotation, scale and alpha enter only
// here, which is why changing them leaves the cache valid.
void UiPass::Impl::emitText(const TextCache& cache, const Matrix4x4& m, float alpha, int matrix, int clip) {
    const float fill[4] = {0, 0, 1, 0};
    for (const TextCache::Quad& q : cache.quads) {
        // Slants italics: the bottom edge stays and the top moves right, by 2 units for a glyph 10
        // high with skew 0.2.
        const float sk0 = q.skew * (q.y0 - q.y0), sk1 = q.skew * (q.y1 - q.y0);
        const Vector3 c[4] = {m.multiplyPoint3x4({q.x0 + sk0, q.y0, 0}), m.multiplyPoint3x4({q.x0 + sk1, q.y1, 0}),
                              m.multiplyPoint3x4({q.x1 + sk1, q.y1, 0}), m.multiplyPoint3x4({q.x1 + sk0, q.y0, 0})};
        const float uv[4] = {q.u0, q.v0, q.u1, q.v1};
        Color col = q.color;
        col.a *= alpha;
        quad(c, col, q.texture, matrix, clip, uv, fill, 2.0f);
    }
}

// Draws a canvas text from its cache, laying it out again only when an input differs. Of `color`,
// only the alpha is used, which already includes the group's fade; the RGB comes from the text
// itself.
void UiPass::Impl::drawTexts(Text& text, Color color, int matrix, int clip, float pixelScale) {
    const UiRect* r = text.object().find<UiRect>();
    if (!r || text.text.empty()) return;
    const Rect rect = r->rect();
    TextCache& cache = texts[&text];
    const Color base(text.color.r, text.color.g, text.color.b, 1.0f);
    // Each input of the layout must appear both in this test and in the copies below. One missing
    // from the test leaves old glyphs on screen; one missing from the copies can cause a new
    // layout every frame.
    if (cache.text != text.text || cache.requestedSize != text.size || cache.bestFit != text.bestFit ||
        cache.minSize != text.minSize || cache.maxSize != text.maxSize || cache.width != rect.width ||
        cache.height != rect.height || cache.pixelScale != pixelScale || !(cache.color == base) ||
        cache.alignment != text.alignment || cache.rich != text.richText || cache.wrap != text.wrap ||
        cache.lineSpacing != text.lineSpacing || cache.truncate != text.truncateVertically || !cache.built) {
        cache.built = true;
        cache.text = text.text;
        cache.requestedSize = text.size;
        cache.bestFit = text.bestFit;
        cache.minSize = text.minSize;
        cache.maxSize = text.maxSize;
        cache.size = text.resolvedSize();
        cache.width = rect.width;
        cache.height = rect.height;
        cache.pixelScale = pixelScale;
        cache.color = base;
        cache.alignment = text.alignment;
        cache.rich = text.richText;
        cache.wrap = text.wrap;
        cache.lineSpacing = text.lineSpacing;
        cache.truncate = text.truncateVertically;
        layoutTextCache(cache, text.text, text.richText, base, cache.size, rect, text.alignment, text.wrap,
                        text.lineSpacing, text.truncateVertically, pixelScale);
    }
    cache.lastFrame = frameCount();
    emitText(cache, r->transform().localToWorldMatrix(), color.a, matrix, clip);
}

// A world text faces the camera: laid out once at a fixed atlas size, scaled to `size` world
// units per line of text, and turned with the camera's right and up.
void UiPass::Impl::drawWorldText(Text3D& text, const Camera& cam) {
    // Fixed, so moving the camera or changing text.size never requires a new layout; size is
    // applied through the matrix and is therefore not compared below.
    constexpr int kAtlasSize = 48;
    TextCache& cache = worldTexts[&text];
    const Color base(text.color.r, text.color.g, text.color.b, 1.0f);
    if (cache.text != text.text || !(cache.color == base) || cache.alignment != text.anchor || !cache.built) {
        cache.built = true;
        cache.text = text.text;
        cache.color = base;
        cache.alignment = text.anchor;
        // The empty rect at the origin makes the anchor point the text's position: a centred line
        // lies half to each side of it. Wrapping is off because the width is 0.
        layoutTextCache(cache, text.text, true, base, kAtlasSize, Rect(0, 0, 0, 0), text.anchor, false, 1.0f, false,
                        1.0f);
    }
    cache.lastFrame = frameCount();
    const Transform& camT = cam.transform();
    const float k = text.size / (kAtlasSize * 1.15f);
    const Vector3 right = camT.right() * k, up = camT.up() * k, fwd = camT.forward();
    const Vector3 p = text.transform().position();
    Matrix4x4 m = Matrix4x4::identity();
    // The matrix is stored by columns: right, up, forward, then the position.
    m.m[0] = right.x, m.m[1] = right.y, m.m[2] = right.z;
    m.m[4] = up.x, m.m[5] = up.y, m.m[6] = up.z;
    m.m[8] = fwd.x, m.m[9] = fwd.y, m.m[10] = fwd.z;
    m.m[12] = p.x, m.m[13] = p.y, m.m[14] = p.z;
    emitText(cache, m, text.color.a, matrixFor(&cam), -1);
}

// The slot is the text's place in this frame's sequence. When an earlier text appears or vanishes,
// later ones move to other slots and are laid out again where the contents differ. The rect's
// position is not compared, because only the translation below depends on it.
void UiPass::Impl::guiText(std::size_t slot, const std::string& text, Rect rect, TextAlign align, Color color, int size) {
    // Growing may move the caches, so the reference is taken afterwards.
    if (guiTexts.size() <= slot) guiTexts.resize(slot + 1);
    TextCache& cache = guiTexts[slot];
    const Color base(color.r, color.g, color.b, 1.0f);
    if (cache.text != text || cache.width != rect.width || cache.height != rect.height || !(cache.color == base) ||
        cache.alignment != align || cache.size != size || !cache.built) {
        cache.built = true;
        cache.text = text;
        cache.width = rect.width;
        cache.height = rect.height;
        cache.color = base;
        cache.alignment = align;
        cache.size = size;
        layoutTextCache(cache, text, false, base, size, Rect(0, 0, rect.width, rect.height), align, true, 1.0f, false, 1.0f);
    }
    emitText(cache, Matrix4x4::translate({rect.x, rect.y, 0}), color.a, matrixFor(nullptr), -1);
}

// Uploads all vertices at once and draws the batches in the order they were made; with blending
// and no depth test, that order decides what covers what.
void UiPass::Impl::flush(PassStats& stats, TargetCache&) {
    if (verts.empty()) return;
    glUseProgram(program);
    glUniform1i(uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    stream.upload(verts.data(), verts.size() * sizeof(UiVertex));
    // Batches often share a matrix, so it is sent only when the index changes.
    int boundMatrix = -1;
    for (const Batch& b : batches) {
        if (!b.count) continue;
        if (b.matrix != boundMatrix) {
            glUniformMatrix4fv(uMatrix, 1, GL_FALSE, matrices[static_cast<std::size_t>(b.matrix)].m);
            boundMatrix = b.matrix;
        }
        if (b.clip >= 0) {
            const ClipRect& c = clips[static_cast<std::size_t>(b.clip)];
            glEnable(GL_SCISSOR_TEST);
            glScissor(c.x, c.y, c.w, c.h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
        // Three vertices to a triangle, so each quad counts as two.
        stats.triangles += static_cast<int>(b.count / 3);
    }
    // A scissor left on would also cut off later draws and clears.
    glDisable(GL_SCISSOR_TEST);
}

// Collects the canvas graphics, then queues quads from back to front: world texts, canvases, GUI,
// readout. Until flush() at the end they exist only as vertices and batches, so the queueing order
// is the picture's order.
void UiPass::draw(int screenWidth, int screenHeight, TargetCache& targets, TextureCache& textures, PassStats& stats,
                  const std::string& readout) {
    Impl& s = *impl_;
    // Must be set before the first matrixFor(nullptr), which builds the screen matrix from it.
    s.screenW = screenWidth;
    s.screenH = screenHeight;
    s.verts.clear();
    s.batches.clear();
    // Cameras may have moved since the last frame; clearing both lists has their matrices computed
    // anew.
    s.matrices.clear();
    s.matrixCameras.clear();
    s.collect();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that the target's coverage is kept: 0.5 over an opaque pixel
    // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // World texts go with the world canvases, under everything on the screen, seen by the last
    // camera drawing to the screen that sees their layer (the one whose picture stays on top; an
    // overlay camera of other layers, such as a first-person weapon camera, does not hide them).
    for (Text3D* t : Text3D::all()) {
        if (t->text.empty() || t->color.a <= 0.0f || t->isDestroyMarked() || !t->isActiveAndEnabled()) continue;
        // The mask keeps the shift within 32 bits; layer 5 tests bit value 32.
        const std::uint32_t layerBit = 1u << (t->object().layer() & 31);
        const Camera* eye = nullptr;
        for (const Camera* c : Camera::all())
            if (!c->target && c->isActiveAndEnabled() && (c->cullingMask & layerBit)) eye = c;
        if (eye) s.drawWorldText(*t, *eye);
    }
    for (std::size_t k : s.index) {
        const Impl::Entry& e = s.entries[k];
        Graphic* g = e.graphic;
        // collect() checks only the object, so disabled components and those marked for
        // destruction are left out here.
        if (!g->isActiveAndEnabled() || g->isDestroyMarked()) continue;
        Canvas* canvas = g->object().findInParents<Canvas>();
        if (!canvas) continue;
        Canvas* root = canvas->rootCanvas();
        // A null camera selects the pixel matrix, which is right for overlays only; any other
        // canvas without a camera is skipped.
        const Camera* cam = root->mode == CanvasMode::ScreenOverlay ? nullptr : root->eventCamera();
        if (root->mode != CanvasMode::ScreenOverlay && !cam) continue;
        const int matrix = s.matrixFor(cam);
        Color color = g->color;
        // Multiplied, so a graphic at 0.5 in a group at 0.5 shows at 0.25.
        color.a *= UiGroup::effectOn(g->object()).alpha;
        if (color.a <= 0.0f) continue;
        if (auto* img = dynamic_cast<Image*>(g)) {
            s.drawImage(*img, color, matrix, e.clip, textures);
        } else if (auto* ti = dynamic_cast<TextureImage*>(g)) {
            const UiRect* r = ti->object().find<UiRect>();
            if (!r) continue;
            // A render target takes precedence over the named texture; with neither, the rect is
            // filled with the plain colour.
            GLuint tex = ti->target ? targets.texture(ti->target) : (ti->texture.empty() ? 0 : textures.get("textures", ti->texture));
            const auto w = r->worldCorners();
            const Vector3 c[4] = {w[0], w[1], w[2], w[3]};
            const float uv[4] = {ti->uv.x, ti->uv.y, ti->uv.x + ti->uv.width, ti->uv.y + ti->uv.height};
            const float fill[4] = {0, 0, 1, 0};
            s.quad(c, color, tex, matrix, e.clip, uv, fill, tex ? 1.0f : 0.0f);
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            // Passed on as the pixel scale, which the text layout divides by, so it must not be 0.
            const float scale = root->scaleFactor > 0.0f ? root->scaleFactor : 1.0f;
            s.drawTexts(*text, color, matrix, e.clip, scale);
        }
    }
    // Texts gone for a while give their glyphs back.
    if (frameCount() % 300 == 0) {
        for (auto it = s.texts.begin(); it != s.texts.end();)
            it = frameCount() > it->second.lastFrame + 300 ? s.texts.erase(it) : std::next(it);
        for (auto it = s.worldTexts.begin(); it != s.worldTexts.end();)
            it = frameCount() > it->second.lastFrame + 300 ? s.worldTexts.erase(it) : std::next(it);
    }

    // The immediate-mode GUI: rects from the top-left, y down.
    const float H = static_cast<float>(screenHeight);
    std::size_t slot = 0;
    const float noFill[4] = {0, 0, 1, 0};
    const float uv[4] = {0, 0, 1, 1};
    for (const GuiDraw& d : Gui::drawList()) {
        // Flips y to match the screen matrix: on a screen 720 high, a rect at y 10 with height 30
        // starts at 680 and ends at 710.
        const Rect r(d.rect.x, H - d.rect.y - d.rect.height, d.rect.width, d.rect.height);
        const Vector3 c[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
        if (d.kind != GuiDraw::Kind::Label) {
            const Color bg = d.kind == GuiDraw::Kind::Box ? Color(0.08f, 0.08f, 0.1f, 0.72f * d.color.a)
                                                          : Color(0.28f, 0.3f, 0.34f, 0.9f * d.color.a);
            s.quad(c, bg, 0, s.matrixFor(nullptr), -1, uv, noFill, 0.0f);
        }
        if (!d.text.empty()) {
            const TextAlign align = d.kind == GuiDraw::Kind::Label ? TextAlign::UpperLeft
                                    : d.kind == GuiDraw::Kind::Box ? TextAlign::UpperCenter
                                                                   : TextAlign::MiddleCenter;
            // The slot advances only for draws that have text. Labels use their own colour; on
            // other kinds only the alpha of d.color counts and the text is white.
            s.guiText(slot++, d.text, r, align, d.kind == GuiDraw::Kind::Label ? d.color : Color(1, 1, 1, d.color.a), 14);
        }
    }
    if (!readout.empty()) {
        // A strip 22 pixels high, 8 from the left and top edges; queued last, so it covers
        // everything else.
        const Rect r(8, H - 8 - 22, 560, 22);
        const Vector3 c[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
        s.quad(c, Color(0, 0, 0, 0.6f), 0, s.matrixFor(nullptr), -1, uv, noFill, 0.0f);
        s.guiText(slot++, readout, Rect(r.x + 6, r.y + 2, r.width - 12, r.height - 4), TextAlign::MiddleLeft,
                  Color(0.6f, 1.0f, 0.6f, 1.0f), 14);
    }
    s.flush(stats, targets);
    // Depth test and face culling stay off, so whatever draws next must enable them if it needs
    // them.
    glDisable(GL_BLEND);
}

}  // namespace engine::display
