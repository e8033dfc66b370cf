// A station set-up for recording: a temporary registry and data volume, the session folders
// as a process-wide service, and a camera system with one simulated camera.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "station/acquisition/mil/tests/camera_system_fixture.h"
#include "station/acquisition/mil/video_settings.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/globals/locked_global.h"
#include "station/core/registry/registry.h"

// SetUp() goes from the folder to the registry, the folder service, the settings and finally the
// cameras; TearDown() starts with the cameras and removes the folder last.
class video_fixture : public camera_system_fixture
{
  protected:
    void SetUp() override
    {
        folder_.emplace("kelvane_mil_video");
        dir_ = folder_->path();
        std::filesystem::create_directories(dir_ / "config");
        std::filesystem::create_directories(dir_ / "qstor");
        std::filesystem::create_directories(dir_ / "prog");
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        // Comes after XDG_CONFIG_HOME is set, so that the branch is made under the temporary
        // folder and not in the user's own configuration.
        registry_ensure_branch();
        folders_ = std::make_unique<locked_global<file_system_imp>>(
            files::volume_list{{"QSTOR", dir_ / "qstor"}}, dir_ / "prog" / "Kelvane");
        // These settings outlive a test, so they are reset here and again in TearDown().
        video_settings::set_create(false);
        video_settings::set_compress(true);
        camera_system_fixture::SetUp();
    }
    void TearDown() override
    {
        camera_system_fixture::TearDown();
        video_settings::set_create(false);
        video_settings::set_compress(true);
        folders_.reset();
        ::unsetenv("XDG_CONFIG_HOME");
        // Last, because the registry and the data volume lie inside this folder.
        folder_.reset();
    }

    // The folder for recordings made without a session; an open session adds its own subfolder.
    std::filesystem::path avi_dir() const { return dir_ / "qstor" / "QuorinData" / "avi"; }

    std::optional<scoped_test_folder> folder_;
    std::filesystem::path dir_;
    std::unique_ptr<locked_global<file_system_imp>> folders_;
};
