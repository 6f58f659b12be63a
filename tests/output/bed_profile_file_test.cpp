// `bedfrac.new`: the inactive layer of the middle row, one line per column;
// a file that cannot be created ends the run with status -3.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/common/status.h"
#include "engine/output/bed_profile_file.h"
#include "engine/state/fields.h"
#include "engine/state/state_grid.h"
#include "tests/support/case_folder.h"
#include "tests/support/grids.h"

namespace zefra {
namespace {

TEST(BedProfileFile, MiddleRowAndAFileThatCannotBeCreated)
{
    test::CaseFolder folder;
    lnumber = 2;
    test::box_grid(3, 4, 3, 2.0, 1.0, 1.0);
    BedGrainOriginal.fill(0.0);
    for (int l = 0; l <= 2; ++l) BedGrainOriginal[l][3][3] = 0.25 * (l + 1);  // j = 4 / 2 + 1
    write_bed_profile();
    EXPECT_EQ(test::read_file(BedProfileFile), "2 2.000000 0.000000 0.000000 0.000000\n3 4.000000 0.250000 0.500000 0.750000\n");

    std::filesystem::remove(BedProfileFile);
    std::filesystem::create_directory(BedProfileFile);
    EXPECT_EQ(test::exit_status(write_bed_profile), -3);
    EXPECT_STREQ(mc_message, "cannot open file 'bedfrac.new' ");
}

}  // namespace
}  // namespace zefra
