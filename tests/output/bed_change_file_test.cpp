// `loggfil`: each call adds one block behind those of before, in the layout
// the start-up reads back from `loggfil.pre`.
#include <gtest/gtest.h>

#include <string>

#include "engine/output/bed_change_file.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "tests/support/case_folder.h"
#include "tests/support/grids.h"

namespace zefra {
namespace {

TEST(BedChangeFile, EachCallAddsABlockBehindTheEarlierOnes)
{
    test::CaseFolder folder;
    lnumber = 2;
    test::box_grid(3, 3, 3, 1.0, 1.0, 1.0);
    bedlevchange.fill(0.0);
    bedgrain.fill(0.5);
    bedlevchange[0][3][2] = -0.125;
    stime = 60.0;
    ASSERT_TRUE(write_bed_change());
    const std::string block = "T  60.000000 seconds\n\n"
                              "a    2    2  0.000000 0.500 0.500 \n"
                              "a    2    3  0.000000 0.500 0.500 \n"
                              "a    3    2 -0.125000 0.500 0.500 \n"
                              "a    3    3  0.000000 0.500 0.500 \n\n\n";
    // The closing line stands last, also when the file grows.
    EXPECT_EQ(test::read_file(BedChangeFile), block + "End of bed changes\n");
    ASSERT_TRUE(write_bed_change());
    EXPECT_EQ(test::read_file(BedChangeFile), block + block + "End of bed changes\n");
}

}  // namespace
}  // namespace zefra
