/*
 * Turns image files and in-memory images into GL textures in two halves. The first does no GL: it
 * takes already fitted pixels from the texture cache, or decodes the file, shrinks it to the limit
 * and stores large results. The second uploads the pixels and sets filters and wrapping.
 * LoadTextureFile runs both in one call, while ReadTextureFile stops before the upload, so its
 * caller works out the size limit beforehand with a GL context current. Images from memory are
 * decoded and uploaded without touching the cache.
 */
#include "render/image/texture_loader.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/text_field.h"
#include "platform/folders.h"
#include "render/image/texture_cache.h"

namespace tavrin::render {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

namespace {

// The image at the size the limit allows: `decoded` itself when it fits, else `resized`.
const RgbaImage* FitImage(const RgbaImage& decoded, const char* label, int32_t effective, RgbaImage& resized) {
    // The returned pointer refers to one of the caller's two images, so both must outlive its use;
    // null means the resize failed.
    int32_t width = 0, height = 0;
    FitSizeToLimit(decoded.width, decoded.height, effective, width, height);
    if (width == decoded.width && height == decoded.height) return &decoded;
    if (!ResizeImage(decoded, width, height, resized)) {
        std::fprintf(stderr, "[TextureLoader] Failed to resize oversized texture: %s\n", QuotedForSentence(label).c_str());
        return nullptr;
    }
    std::fprintf(stderr, "[TextureLoader] Resized oversized texture %s from %ux%u to %ux%u for GL upload.\n",
                 QuotedForSentence(label).c_str(),
                 static_cast<unsigned>(decoded.width), static_cast<unsigned>(decoded.height), static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
    return &resized;
}

// On success the new texture stays bound to GL_TEXTURE_2D; every failure path deletes it, so 0
// never leaves a texture behind.
uint32_t UploadTexture(const RgbaImage& image, const char* label, bool mipmaps) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Errors left by earlier GL calls are drained first, or the check after the upload would blame
    // this image for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Rows lie packed in memory. An alignment of 8 left by other code would make GL expect 16
    // bytes for a 3-pixel row that has 12, and read past the pixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "[TextureLoader] GL upload failed for texture %s, error 0x%04x.\n", QuotedForSentence(label).c_str(), error);
        glDeleteTextures(1, &texture);
        return 0;
    }
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        error = glGetError();
        if (error != GL_NO_ERROR) {
            std::fprintf(stderr, "[TextureLoader] GL mipmap generation failed for texture %s, error 0x%04x.\n", QuotedForSentence(label).c_str(), error);
            glDeleteTextures(1, &texture);
            return 0;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // Only level 0 exists here; capping the level range there keeps the texture complete
        // without mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Longitude wraps at the seam; latitude clamps so the poles do not bleed into each other.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace

std::filesystem::path TextureCacheFolder() { return platform::CacheFolder() / "Textures"; }

// With a GPU maximum of 16384, a limit of 2048 gives 2048, while 0 or 32768 gives 16384. If the
// query yields nothing, `largest` stays 0 and the caller's limit stands as given.
int32_t TextureSizeLimit(int32_t limit) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    int32_t effective = largest;
    if ((limit > 0 && limit < largest) || largest < 1) effective = limit;
    return effective;
}

// `resized` is declared here because the fitted image may point into it until the upload is done.
uint32_t FitTextureSize(const RgbaImage& decoded, const char* label, bool mipmaps, int32_t limit) {
    if (decoded.width <= 0 || decoded.height <= 0) return 0;
    RgbaImage resized;
    const RgbaImage* image = FitImage(decoded, label, TextureSizeLimit(limit), resized);
    return image ? UploadTexture(*image, label, mipmaps) : 0;
}

// The limit is part of the cache entry's identity, so the read and the write below must use the
// same value.
bool ReadTextureFile(const std::string& path, int32_t effectiveLimit, RgbaImage& fitted) {
    if (path.empty()) return false;
    const char* name = path.c_str();
    const std::filesystem::path cache = TextureCacheFolder();
    RgbaImage image;
    if (ReadCachedTexture(cache, name, effectiveLimit, image)) {
        fitted = std::move(image);
        return true;
    }
    if (!DecodeImageFile(name, image)) {
        std::fprintf(stderr, "[TextureLoader] Failed to open texture: %s\n", QuotedForSentence(name).c_str());
        return false;
    }
    if (image.width <= 0 || image.height <= 0) return false;
    RgbaImage resized;
    const RgbaImage* fit = FitImage(image, name, effectiveLimit, resized);
    if (fit == nullptr) return false;
    // A large map is decoded and fitted once; later starts read the fitted pixels back.
    if (int64_t{image.width} * image.height >= kCachedTextureMinPixels) {
        // The threshold counts decoded pixels, not fitted ones: a 5400 x 2700 map (14,580,000
        // pixels) is stored even when a small limit shrinks it. A failed write is only logged,
        // since the pixels are still good.
        std::string message;
        if (!WriteCachedTexture(cache, name, effectiveLimit, *fit, message))
            std::fprintf(stderr, "[TextureLoader] Texture cache not written for %s: %s\n", QuotedForSentence(name).c_str(), message.c_str());
    }
    // Whichever local holds the result is moved out rather than copied. This comes after the cache
    // write, which still reads through `fit`.
    fitted = fit == &image ? std::move(image) : std::move(resized);
    return true;
}

uint32_t LoadTextureFile(const char* path, bool mipmaps, int32_t limit) {
    if (path == nullptr || path[0] == '\0') return 0;
    RgbaImage fitted;
    if (!ReadTextureFile(path, TextureSizeLimit(limit), fitted)) return 0;
    return UploadTexture(fitted, path, mipmaps);
}

// The placeholder name is printed bare in the decode message; a caller's label is outside text and
// is quoted.
uint32_t LoadTextureMemory(const unsigned char* bytes, size_t byteCount, const char* label, bool mipmaps, int32_t limit) {
    if (bytes == nullptr || byteCount == 0) return 0;
    const char* name = label ? label : "<memory>";
    RgbaImage image;
    if (!DecodeImageMemory(bytes, byteCount, image)) {
        std::fprintf(stderr, "[TextureLoader] Failed to decode texture from memory: %s\n",
                     label ? QuotedForSentence(label).c_str() : name);
        return 0;
    }
    return FitTextureSize(image, name, mipmaps, limit);
}

}  // namespace tavrin::render
