// `surflog`: started afresh at iteration 1, appended to after; a file that
// cannot be opened ends the run with status -3 and says so in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/output/surface_log.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "tests/support/case_folder.h"
#include "tests/support/grids.h"

namespace zefra {
namespace {

TEST(SurfaceLog, FreshAtTheFirstIterationAndThenAppended)
{
    test::CaseFolder folder;
    test::box_grid(4, 3, 2, 1.0, 1.0, 0.5);
    test::write_file(SurfaceLogFile, "of an earlier run\n");
    Iter = 1;
    write_surface_log();
    // Node line i = 2 over j = 1 ... 3, then j = 1 over i = 1 ... 4; the top lies at 0.5 m.
    const std::string once = test::read_file(SurfaceLogFile);
    EXPECT_EQ(once.rfind("WL(2,1) = 5.000000e-01\nWL(2,2) = 5.000000e-01\nWL(2,3) = 5.000000e-01\nWL(1,1) = ", 0), 0u);
    EXPECT_EQ(std::count(once.begin(), once.end(), '\n'), 3 + 4);
    Iter = 2;
    write_surface_log();
    EXPECT_EQ(test::read_file(SurfaceLogFile), once + once);

    std::filesystem::remove(SurfaceLogFile);
    std::filesystem::create_directory(SurfaceLogFile);
    EXPECT_EQ(test::exit_status(write_surface_log), -3);
    EXPECT_TRUE(test::log_ends_with("Cannot open file 'surflog'\n"));
}

}  // namespace
}  // namespace zefra
