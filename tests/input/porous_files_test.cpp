// The files of the porous bed and of the plants, read on a box of 4 x 4 x 5
// cells: both to their end with bad records skipped and logged, each with a
// flag of its own; no `porosity` leaves everything (the log included) as it
// was; a missing `vegdata` and a file of mixed records end the run.
#include <gtest/gtest.h>

#include <string>

#include "engine/common/status.h"
#include "engine/input/porous_files.h"
#include "engine/state/fields.h"
#include "engine/state/state_porous.h"
#include "tests/support/case_folder.h"
#include "tests/support/grids.h"

namespace zefra {
namespace {

void box()
{
    FlagBedPoros = 1;
    test::box_grid(5, 5, 6, 1.0, 1.0, 0.2);
    Xks.fill(0.01);
}

// One record of `kind` for column (i, j) of every inner column.
std::string every_column(char kind, const std::string& values)
{
    std::string text;
    for (int i = 2; i <= 5; ++i)
        for (int j = 2; j <= 5; ++j) text += std::string(1, kind) + " " + std::to_string(i) + " " + std::to_string(j) + " " + values + "\n";
    return text;
}

TEST(PorousFiles, BothFilesReadToTheirEndEachWithItsOwnFlag)
{
    test::CaseFolder folder;
    box();
    test::write_file("porosity", "P 9 2 0 0 0 0 1 1 1 1\nP 3 3 0 0.1\n" + every_column('P', "-1.0 -0.5 0.0 0.3   0.40 0.40 0.50 0.60"));
    const char* plants = "-1 0 0.5 2   1 1 1 1   50 100 100 150   0.01 0.02 0.02 0.03   1 1.2 1.2 1.4   1 1.5 1.5 2";
    test::write_file("vegdata", std::string("A 1 1 ") + plants + "\nnot a record\n" + every_column('A', plants));
    EXPECT_TRUE(read_porosity_file());
    EXPECT_EQ(FlagInitPoros, 1);
    EXPECT_EQ(FlagInitVeg, 0);
    read_vegdata();
    EXPECT_EQ(FlagInitVeg, 1);
    EXPECT_DOUBLE_EQ(LevPorosBed[5][5][3], 0.3);  // the last record of the file
    EXPECT_DOUBLE_EQ(PorosityBed[5][5][2], 0.5);
    EXPECT_DOUBLE_EQ(LevPorosBed[6][6][0], zval[6][6][1]);  // no record: the layer lies on the bed
    EXPECT_TRUE(plant_column(5, 5).given);
    EXPECT_FALSE(plant_column(1, 1).given);
    EXPECT_DOUBLE_EQ(plant_column(5, 5).stems[3], 150.0);
    EXPECT_DOUBLE_EQ(plant_column(5, 5).eps[1], 1.5);
    for (const char* line : {"Error in porosity file: record 1 is for column (9,2) outside the grid, skipped\n",
                             "Error in porosity file: record 2 has 4 of its 10 numbers, skipped\n", "Have read porosity file\n",
                             "Error in vegdata file: the line for i=1, j=1 lies outside the grid, skipped\n", "Have read vegdata file: plants in 16 columns\n"})
        EXPECT_NE(test::log_text().find(line), std::string::npos) << line;
}

TEST(PorousFiles, NoPorosityFileChangesNothing)
{
    test::CaseFolder folder;
    box();
    LevPorosBed.fill(-5.0);
    const std::string log = test::log_text();
    EXPECT_FALSE(read_porosity_file());
    EXPECT_EQ(FlagInitPoros, 0);
    EXPECT_EQ(LevPorosBed[3][3][2], -5.0);
    EXPECT_EQ(test::log_text(), log);
}

TEST(PorousFiles, FallingLevelsMissingOrMixedPlantFilesEndTheRun)
{
    test::CaseFolder folder;
    box();
    test::write_file("porosity", "P 3 3 0 0.2 0.1 0.3 0.4 0.4 0.5 0.6\n");
    EXPECT_EQ(test::exit_status([] { read_porosity_file(); }), -3);
    EXPECT_NE(test::log_text().find("Error in levels of porosity, i,j,k=3 3 2\n"), std::string::npos);

    EXPECT_EQ(test::exit_status(read_vegdata), -3);
    EXPECT_STREQ(mc_message, "cannot open file 'vegdata' ");
    test::write_file("vegdata", every_column('V', "0 0 1 1 1 1 1 1") + every_column('A', "0 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"));
    EXPECT_EQ(test::exit_status(read_vegdata), -1);
    test::write_file("vegdata", "V 3 3 0 0 1 1 1 2000 1 1\n");
    EXPECT_EQ(test::exit_status(read_vegdata), -4);
}

}  // namespace
}  // namespace zefra
