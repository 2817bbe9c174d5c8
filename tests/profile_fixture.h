// SPDX-License-Identifier: MIT
// A profile of its own for each test: a fresh folder with win.ini in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/profile.h"
#include "tests/test_files.h"

class ProfileTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        dir = freshFolder("profile_test");
        ASSERT_NE(dir, "");
        path = dir + "/win.ini";
        PlatformSetProfilePath(path.c_str());
    }
    void TearDown() override
    {
        PlatformSetProfilePath(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void writeFile(const std::string& bytes) const
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The file's bytes; nullopt when there is no file.
    std::optional<std::string> fileBytes() const
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string get(const char* section, const char* key, const char* defaultValue = "")
    {
        char buffer[512];
        GetProfileString(section, key, defaultValue, buffer, sizeof buffer);
        return buffer;
    }

    std::string dir;
    std::string path;
};
