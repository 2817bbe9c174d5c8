// SPDX-License-Identifier: MIT
// A profile file of its own for each test, and fresh current settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/windows.h"
#include "settings/current_settings.h"
#include "settings/parameter_sets.h"

class SettingsTest : public testing::Test
{
  protected:
    std::string path;

    void SetUp() override
    {
        char name[] = "/tmp/revuvodi-settings-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path = name;
        PlatformSetProfilePath(path.c_str());
        CurrentSettings = CurrentSettingsRecord{};
    }

    void TearDown() override
    {
        PlatformSetProfilePath(nullptr);
        std::remove(path.c_str());
        std::remove((path + ".lock").c_str());
    }

    void writeFile(const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string readFile()
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::string value(const char* key)
    {
        char buffer[200];
        GetProfileString(ProfileSection, key, "<missing>", buffer, sizeof buffer);
        return buffer;
    }
};
