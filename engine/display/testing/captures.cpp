/*
 * Decodes a PNG through libpng's simplified API, header first and pixels second, so the buffer can
 * be sized in between.
 */
#include "engine/display/testing/captures.h"

#include <png.h>

namespace engine::test {

bool readCapture(const std::string& path, display::FramePixels& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // The size depends on the format set above: RGBA takes four bytes a pixel, so 2x3 needs 24.
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        // Drops the size and pixels already stored; a header failure leaves out untouched instead.
        out = display::FramePixels{};
        return false;
    }
    return true;
}

}  // namespace engine::test
