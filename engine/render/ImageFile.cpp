/*
 * Reads and writes PNG files through libpng's simplified API, with 8-bit RGBA as the one pixel
 * format on both sides. Loading reads the header, checks the size, then decodes straight into a
 * new texture's buffer.
 */
#include "engine/render/ImageFile.h"

#include <png.h>

namespace engine {

std::shared_ptr<Texture> LoadPngTexture(const std::string& path, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (error) *error = image.message[0] ? std::string(image.message) : "cannot read " + path;
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    // Sides up to 32768 pixels pass. The check comes before the texture is created and before any
    // size is computed from the header's numbers.
    if (image.width == 0 || image.height == 0 || image.width > 1u << 15 || image.height > 1u << 15) {
        if (error) *error = "unsupported image size in " + path;
        png_image_free(&image);
        return nullptr;
    }
    auto tex = Texture::Create(static_cast<int>(image.width), static_cast<int>(image.height));
    // A negative stride: the file's rows run top-down, a texture's bottom-up.
    const auto row = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    // The size is compared first because libpng writes directly into this buffer. A 2 by 3 image
    // needs 24 bytes and has a stride of 8, passed as -8.
    if (tex->data().size() != PNG_IMAGE_SIZE(image) ||
        !png_image_finish_read(&image, nullptr, tex->data().data(), -row, nullptr)) {
        if (error) *error = image.message[0] ? std::string(image.message) : "cannot read " + path;
        png_image_free(&image);
        return nullptr;
    }
    // A successful finish has already released libpng's reader, so no free is needed here.
    tex->name = path;
    tex->Apply();
    return tex;
}

bool SavePngRgba(const std::string& path, const uint8_t* pixels, int width, int height, int pitch, std::string* error) {
    if (!pixels || width <= 0 || height <= 0) {
        if (error) *error = "no pixels to write";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The zero asks for no conversion to 8 bits, as the pixels already have that depth.
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels, pitch, nullptr) != 0;
    if (!ok && error) *error = image.message[0] ? std::string(image.message) : "cannot write " + path;
    png_image_free(&image);
    return ok;
}

}  // namespace engine
