// Textures from content pictures and framebuffers for render targets.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/content.h"
#include "engine/display/passes.h"
#include "engine/kits/filters/colour_filters.h"
#include "engine/render/render_target.h"

namespace engine::display {

// insert() reports whether the key is new, so later errors under the same key are dropped even if
// their line differs.
void OnceReporter::error(const std::string& key, const std::string& line) {
    if (seen_.insert(key).second) logAlways(LogLevel::Error, line);
}

// Loads a picture on its first request and answers from the cache after that. Needs a current GL
// context.
GLuint TextureCache::get(const char* folder, const std::string& name, int* width, int* height) {
    key_.assign(folder);
    key_ += '/';
    key_ += name;
    auto it = entries_.find(key_);
    if (it == entries_.end()) {
        Entry e;
        const std::string relative = key_ + ".png";
        // An unacceptable name or a missing file passes without a report; only a picture that
        // exists but cannot be read is reported below.
        if (Content::isSafeName(name) && Content::exists(relative)) {
            std::vector<Color> pixels;
            std::string error;
            int w = 0, h = 0;
            if (loadPngPixels(Content::root() + "/" + relative, pixels, w, h, error)) {
                // PNG rows run from the top; GL textures from the bottom.
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const Color& c = pixels[static_cast<std::size_t>(y) * w + x];
                        // With h = 4, picture row 0 goes to texture row 3 and row 3 to row 0.
                        std::uint8_t* p = &bytes[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
                        // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, and 1.0 gives
                        // 255.5, which truncates to 255.
                        p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
                        p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
                        p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
                        p[3] = static_cast<std::uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255.0f + 0.5f);
                    }
                glGenTextures(1, &e.texture);
                glBindTexture(GL_TEXTURE_2D, e.texture);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
                glGenerateMipmap(GL_TEXTURE_2D);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                e.width = w;
                e.height = h;
            } else {
                report_.error(key_, "display: picture " + relative + " cannot be read (" + error +
                                        "); drawn in its flat colour");
            }
        }
        // The entry is stored even when no texture was made, so a missing or unreadable picture
        // does not reach the disk again on every call.
        it = entries_.emplace(key_, e).first;
    }
    if (width) *width = it->second.width;
    if (height) *height = it->second.height;
    return it->second.texture;
}

// Must run while the GL context is still current, since the textures belong to it.
void TextureCache::destroy() {
    for (auto& [k, e] : entries_)
        if (e.texture) glDeleteTextures(1, &e.texture);
    entries_.clear();
}

// Makes the target's framebuffer current, creating or resizing it when needed. Entries are keyed
// by the target's address.
void TargetCache::bind(const RenderTarget& target, int& width, int& height) {
    Entry& e = entries_[&target];
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    // A target needs both a colour texture and a depth renderbuffer, so the smaller of the two GL
    // limits holds for its sides.
    const int limit = std::max(1, std::min(maxSize, maxTexture));
    int w = target.width(), h = target.height();
    // The asked-for size is remembered, so a bad one is worked out (and reported) once, not per frame.
    if ((w < 1 || h < 1 || w > limit || h > limit) && (w != e.askedWidth || h != e.askedHeight)) {
        e.askedWidth = w;
        e.askedHeight = h;
        // With a limit of 16384, a request for 20000 x 100 becomes 16384 x 100; each side is
        // clamped by itself.
        const int cw = std::clamp(w, 1, limit), ch = std::clamp(h, 1, limit);
        report_.error("target " + std::to_string(reinterpret_cast<std::uintptr_t>(&target)) + " " +
                          std::to_string(w) + "x" + std::to_string(h),
                      "display: render target of " + std::to_string(w) + " x " + std::to_string(h) +
                          " clamped to " + std::to_string(cw) + " x " + std::to_string(ch) + " (sides 1 to " +
                          std::to_string(limit) + ")");
        e.clampedWidth = cw;
        e.clampedHeight = ch;
    }
    // A size already found bad is replaced by its stored clamp, so the comparison below sees the
    // size really allocated and does not rebuild the storage each frame.
    if (w == e.askedWidth && h == e.askedHeight) {
        w = e.clampedWidth;
        h = e.clampedHeight;
    }
    // The GL names are made once; a later size change only gives the same names new storage.
    if (!e.fbo || e.width != w || e.height != h) {
        if (!e.fbo) {
            glGenFramebuffers(1, &e.fbo);
            glGenTextures(1, &e.color);
            glGenRenderbuffers(1, &e.depth);
        }
        glBindTexture(GL_TEXTURE_2D, e.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has no mipmaps, and GL's default minifying filter would need them to sample
        // it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, e.depth);
        e.width = w;
        e.height = h;
    }
    // Needed also when nothing was rebuilt, because another framebuffer may be bound by now.
    glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
    e.lastUsed = frame_;
    // The caller gets the size in use, which can differ from the target's own after clamping.
    width = w;
    height = h;
}

// Answers 0 for a target that has no entry. Looking up a texture does not renew lastUsed; only
// bind() does.
GLuint TargetCache::texture(const RenderTarget* target) const {
    auto it = entries_.find(target);
    return it == entries_.end() ? 0 : it->second.color;
}

void TargetCache::endFrame(std::uint64_t frame) {
    frame_ = frame;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A target last bound in frame 10 is kept through frame 310 and freed at 311. Adding to
        // lastUsed, rather than subtracting from frame, avoids unsigned wrap-around in the first
        // 300 frames.
        if (frame > it->second.lastUsed + 300) {
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteTextures(1, &it->second.color);
            glDeleteRenderbuffers(1, &it->second.depth);
            // erase() returns the next entry; advancing the erased iterator would be invalid.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// Frees the targets whatever their age; like the textures, they need the context to be current.
void TargetCache::destroy() {
    for (auto& [t, e] : entries_) {
        glDeleteFramebuffers(1, &e.fbo);
        glDeleteTextures(1, &e.color);
        glDeleteRenderbuffers(1, &e.depth);
    }
    entries_.clear();
}

}  // namespace engine::display
