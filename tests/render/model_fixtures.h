// Small model files built in memory for the reader tests: GLB containers, binary STL, temp folders.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace tavrin::render::testing {

// Small encoded images of one grey level (alpha 200 for PNG) from stb's writer.
inline void AppendEncoded(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    bytes->insert(bytes->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}
inline std::vector<unsigned char> Png(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 200);
    std::vector<unsigned char> out;
    stbi_write_png_to_func(AppendEncoded, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}
inline std::vector<unsigned char> Jpeg(int width, int height, unsigned char grey) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3, grey);
    std::vector<unsigned char> out;
    stbi_write_jpg_to_func(AppendEncoded, &out, width, height, 3, rgb.data(), 90);
    return out;
}
// A 24-bit BMP of one colour; `dataBytes` < 0 writes every row, otherwise only that many pixel bytes.
inline std::vector<unsigned char> Bmp(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                                      int64_t dataBytes = -1) {
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(row * static_cast<size_t>(height));
    std::vector<unsigned char> out = {'B', 'M'};
    auto u32 = [&out](uint32_t v) { for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>(v >> (8 * k))); };
    auto u16 = [&out](uint16_t v) { out.push_back(static_cast<unsigned char>(v)); out.push_back(static_cast<unsigned char>(v >> 8)); };
    u32(54 + pixelBytes); u32(0); u32(54);
    u32(40); u32(static_cast<uint32_t>(width)); u32(static_cast<uint32_t>(height)); u16(1); u16(24); u32(0); u32(pixelBytes);
    u32(2835); u32(2835); u32(0); u32(0);
    const size_t wanted = dataBytes < 0 ? row * static_cast<size_t>(height) : static_cast<size_t>(dataBytes);
    for (size_t i = 0; i < wanted; ++i) {
        const size_t inRow = i % row;
        out.push_back(inRow >= static_cast<size_t>(width) * 3 ? 0 : inRow % 3 == 0 ? b : inRow % 3 == 1 ? g : r);
    }
    return out;
}

inline std::vector<unsigned char> ReadFixture(const std::string& relative) {
    std::ifstream in(relative, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void AppendU32(std::vector<unsigned char>& out, uint32_t value) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>(value >> (8 * k)));
}

inline void AppendFloats(std::vector<unsigned char>& out, std::initializer_list<float> values) {
    for (float v : values) {
        unsigned char b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
}

struct GlbChunk {
    uint32_t type;
    std::vector<unsigned char> data;
};

// A GLB container of the given chunks; `version` and `lengthDelta` bend the header for error cases.
inline std::vector<unsigned char> MakeGlb(const std::vector<GlbChunk>& chunks, uint32_t version = 2, int64_t lengthDelta = 0) {
    std::vector<unsigned char> out;
    AppendU32(out, 0x46546C67u);
    AppendU32(out, version);
    AppendU32(out, 0);
    for (const GlbChunk& chunk : chunks) {
        AppendU32(out, static_cast<uint32_t>(chunk.data.size()));
        AppendU32(out, chunk.type);
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    }
    const uint32_t total = static_cast<uint32_t>(static_cast<int64_t>(out.size()) + lengthDelta);
    for (int k = 0; k < 4; ++k) out[8 + k] = static_cast<unsigned char>(total >> (8 * k));
    return out;
}

inline GlbChunk JsonChunk(const std::string& json) {
    GlbChunk chunk{0x4E4F534Au, std::vector<unsigned char>(json.begin(), json.end())};
    while (chunk.data.size() % 4) chunk.data.push_back(' ');
    return chunk;
}

inline GlbChunk BinChunk(const std::vector<unsigned char>& data) { return GlbChunk{0x004E4942u, data}; }

struct StlFace {
    float normal[3];
    float corners[3][3];
};

inline std::vector<unsigned char> MakeStl(const std::vector<StlFace>& faces) {
    std::vector<unsigned char> out(80, ' ');
    AppendU32(out, static_cast<uint32_t>(faces.size()));
    for (const StlFace& f : faces) {
        AppendFloats(out, {f.normal[0], f.normal[1], f.normal[2]});
        for (const auto& c : f.corners) AppendFloats(out, {c[0], c[1], c[2]});
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// A fresh folder under the temporary directory, removed when the fixture goes.
struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const char* name) {
        path = std::filesystem::temp_directory_path() / (std::string("tavrin_") + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        const std::filesystem::path file = path / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    std::string WriteText(const std::string& name, const std::string& text) const {
        return Write(name, std::vector<unsigned char>(text.begin(), text.end()));
    }
};

}  // namespace tavrin::render::testing
