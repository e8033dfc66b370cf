// A temporary folder per test for the configuration-file tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"

// Writes configuration text to a file and hands back its path, in a folder that lasts from SetUp
// to TearDown.
class xml_file_test : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder_.emplace("kelvane_xml");
        dir_ = folder_->path();
    }
    void TearDown() override { folder_.reset(); }

    std::string write(const std::string& text, const char* name = "Kelvane.xml") const
    {
        const auto path = dir_ / name;
        // Binary mode keeps line ends as given; the temporary stream closes here, before the path
        // is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::optional<scoped_test_folder> folder_;
    std::filesystem::path dir_;
};
