#include <gtest/gtest.h>

#include "station/core/folders/dir_mapper_imp.h"
#include "station/core/folders/directory_mapper.h"
#include "station/core/globals/process_global.h"

namespace {

// The program folder must end with its separator, and a path without one must give nothing.
TEST(DirectoryMapperTest, ProgramFolderFromTheModulePath)
{
    EXPECT_EQ(dir_mapper_imp("/opt/kelvane/bin/Kelvane").get_app_directory(), "/opt/kelvane/bin/");
    EXPECT_EQ(dir_mapper_imp("Kelvane").get_app_directory(), "");
    EXPECT_EQ(dir_mapper_imp("/opt/k/Kelvane").get_filter_data_path(), "/opt/k/_fltdata.flt");
}

// A module path longer than the 260-byte buffer must not give a cut folder.
TEST(DirectoryMapperTest, OverlongModulePathGivesNothing)
{
    EXPECT_EQ(dir_mapper_imp("/" + std::string(300, 'x') + "/Kelvane").get_app_directory(), "");
}

// The facade must reach the process-wide mapper, and fall back to the running program.
TEST(DirectoryMapperTest, FacadeUsesTheGlobal)
{
    const std::string own = directory_mapper().get_app_directory();
    EXPECT_FALSE(own.empty());
    EXPECT_EQ(own.back(), '/');
    process_global<dir_mapper_imp> global(std::filesystem::path("/srv/k/Kelvane"));
    EXPECT_EQ(directory_mapper().get_app_directory(), "/srv/k/");
}

} // namespace
