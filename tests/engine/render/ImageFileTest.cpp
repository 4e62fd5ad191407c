/*
 * Sends a small picture through SavePngRgba and LoadPngTexture and checks its pixels, size and
 * name, then gives both calls input they must refuse. The tests take their paths from Scratch,
 * which keeps one folder per process, and each test removes that whole folder in its last
 * statement. Colours are compared as bytes from 0 to 255 by ExpectBytes.
 */
#include "engine/render/ImageFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace engine;

namespace {

// The process id keeps test runs going on at the same time out of each other's folder. The folder
// is made on each call, so a test still gets one after another test has removed it.
std::filesystem::path Scratch(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("vellisk-imagefile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

void ExpectBytes(Color c, int r, int g, int b, int a, const char* what) {
    // Rounded, not cut: 128 / 255 is about 0.50196, and times 255 it may land just under 128,
    // which a plain cast would turn into 127.
    const int got[4] = {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
                        static_cast<int>(std::lround(c.b * 255)), static_cast<int>(std::lround(c.a * 255))};
    EXPECT_EQ(got[0], r) << what;
    EXPECT_EQ(got[1], g) << what;
    EXPECT_EQ(got[2], b) << what;
    EXPECT_EQ(got[3], a) << what;
}

// Written rows run top-down (a screenshot's), a texture's bottom-up; alpha survives.
TEST(ImageFileTest, APngWrittenTopDownReadsBackAsATextureBottomUp) {
    const int w = 3, h = 2, pitch = w * 4 + 4;  // a padded row, as surfaces have
    // A row is 3 * 4 + 4 = 16 bytes and its last 4 stay 0xEE. Code that took rows as 12 bytes
    // apart would read that filler as the first pixel of row 1.
    std::vector<uint8_t> px(static_cast<size_t>(pitch) * h, 0xEE);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &px[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) put(x, y, static_cast<uint8_t>(x * 100), static_cast<uint8_t>(y * 200), 7, 255);
    put(2, 0, 10, 20, 30, 128);  // top right, half clear
    const std::string path = Scratch("round.png").string();
    std::string err;
    ASSERT_TRUE(SavePngRgba(path, px.data(), w, h, pitch, &err)) << err;
    auto tex = LoadPngTexture(path, &err);
    ASSERT_TRUE(tex) << err;
    ASSERT_EQ(tex->width(), w);
    ASSERT_EQ(tex->height(), h);
    ExpectBytes(tex->GetPixel(0, 1), 0, 0, 7, 255, "the file's top row is the texture's top");
    ExpectBytes(tex->GetPixel(1, 0), 100, 200, 7, 255, "bottom row");
    ExpectBytes(tex->GetPixel(2, 1), 10, 20, 30, 128, "half clear");
    EXPECT_EQ(tex->name, path);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(ImageFileTest, WhatCannotBeReadOrWrittenSaysWhy) {
    const auto notPng = Scratch("not.png");
    // The unnamed stream closes at the end of this statement, so the text is in the file before a
    // case reads it.
    std::ofstream(notPng) << "not a picture";
    const uint8_t one[4] = {1, 2, 3, 4};
    struct Case {
        const char* what;
        std::function<bool(std::string&)> run;
    };
    const Case cases[] = {
        {"a missing file", [&](std::string& e) { return LoadPngTexture(Scratch("missing.png").string(), &e) != nullptr; }},
        {"a file that is no PNG", [&](std::string& e) { return LoadPngTexture(notPng.string(), &e) != nullptr; }},
        {"a folder that does not exist",
         [&](std::string& e) { return SavePngRgba((notPng.parent_path() / "no" / "x.png").string(), one, 1, 1, 4, &e); }},
        {"no pixels", [&](std::string& e) { return SavePngRgba(Scratch("empty.png").string(), nullptr, 1, 1, 4, &e); }},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message left by the one before cannot pass for this
        // one's.
        std::string err;
        EXPECT_FALSE(c.run(err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
    std::filesystem::remove_all(notPng.parent_path());
}

}  // namespace
