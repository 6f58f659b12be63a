// `forcelog`: the pressure force on an out-block by hand, one line per block
// appended at each call; a file that cannot be opened ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/common/status.h"
#include "engine/output/force_log.h"
#include "engine/state/fields.h"
#include "engine/state/state_tables.h"
#include "tests/support/case_folder.h"
#include "tests/support/grids.h"

namespace zefra {
namespace {

TEST(ForceLog, PressureOnTheFacesOfABlock)
{
    test::CaseFolder folder;
    test::box_grid(5, 5, 4, 1.0, 1.0, 0.5);
    // Cells i = 3, j = 3 ... 4, k = 2 ... 3 taken out: faces of 1 x 0.5 m.
    OutBlockNo = 1;
    OutBlock[1] = OutBlockRecord{0, 3, 3, 3, 4, 2, 3};
    Pres.fill(0.0);
    for (int j = 3; j <= 4; ++j)
        for (int k = 2; k <= 3; ++k) Pres[2][j][k] = 1000.0, Pres[4][j][k] = 400.0;  // upstream, downstream
    for (int k = 2; k <= 3; ++k) Pres[3][2][k] = 300.0;  // the side j = 2
    write_forces(water_layers());
    write_forces(water_layers());
    // x: (1000 - 400) Pa on four faces of 0.5 m2; y: 300 Pa on two.
    const std::string line = "Forces on block 1 : 1200, 300 N in x and y direction\n";
    EXPECT_EQ(test::read_file(ForceLogFile), line + line);

    std::filesystem::remove(ForceLogFile);
    std::filesystem::create_directory(ForceLogFile);
    EXPECT_EQ(test::exit_status([] { write_forces(water_layers()); }), -3);
    EXPECT_STREQ(mc_message, "cannot open file 'forcelog' ");
}

}  // namespace
}  // namespace zefra
