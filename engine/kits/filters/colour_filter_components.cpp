/*
 * Holds filter settings within their ranges and loads the look-up picture. Setters clamp on entry,
 * so readers get in-range values, while `picture` is a plain field that takes effect at the next
 * build(), which waking also calls.
 */
#include "engine/kits/filters/colour_filter_components.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/data/content.h"

ENGINE_FIELDS(engine::LookupTableFilter, picture)
ENGINE_FIELDS(engine::RadialBlurFilter, centre)

namespace engine {

void GrayscaleFilter::setFade(float f) { fadeAmount = std::clamp(f, 0.0f, 1.0f); }

void LookupTableFilter::setBlend(float b) { blendAmount = std::clamp(b, 0.0f, 1.0f); }

void LookupTableFilter::build() {
    if (picture.empty()) {
        lut = ColourLookupTable{};
        return;
    }
    std::string error;
    if (!Content::isSafeName(picture)) {
        error = "picture name \"" + picture + "\" is not a plain content path";
    } else {
        const std::string path = (std::filesystem::path(Content::root()) / picture).string();
        // A failed load fills `error` and falls through to the same reset and log line as a
        // refused name.
        if (lut.buildFromPng(path, error)) return;
    }
    lut = ColourLookupTable{};
    logError("look-up table filter: " + error + "; using the identity");
}

void RadialBlurFilter::setStrength(float s) { strengthAmount = std::max(s, 0.0f); }

}  // namespace engine
