// Writing the restart files: compres.new alone when the run has
// components, in the layout its reader takes back; a file that cannot be
// created is reported in mc_message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/common/status.h"
#include "engine/input/restart_files.h"
#include "engine/output/restart_files.h"
#include "engine/state/fields.h"
#include "engine/state/state_quality.h"
#include "tests/support/case_folder.h"
#include "tests/support/grids.h"

namespace zefra {
namespace {

TEST(RestartFileWriting, ComponentsAndWriteFailures)
{
    test::CaseFolder folder;
    NoComponents = 2;
    test::box_grid(5, 4, 4, 1.0, 1.0, 1.0);
    for (int m = 0; m < 2; ++m) comp[m][3][2][4] = 0.5 + m;
    ASSERT_EQ(writeConRes(), 0);
    EXPECT_TRUE(test::file_exists("compres.new"));
    EXPECT_FALSE(test::file_exists("conres.new") || test::file_exists("fracres.new"));
    EXPECT_NE(test::read_file("compres.new").find("\n3 2 4 5.000000e-01 1.500000e+00 \n"), std::string::npos);
    comp[1][3][2][4] = 0.0;
    EXPECT_EQ(read_component_restart("compres.new"), RestartRead::Read);
    EXPECT_EQ(comp[1][3][2][4], 1.5);
    EXPECT_EQ(read_component_restart("compres"), RestartRead::Missing);

    NoComponents = 0;
    std::filesystem::create_directory("conres.new");  // cannot be created as a file
    EXPECT_EQ(writeConRes(), 1);
    EXPECT_STREQ(mc_message, "cannot open file 'conres.t' ");
}

}  // namespace
}  // namespace zefra
