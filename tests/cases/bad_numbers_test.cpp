// Numbers no computation can hold, through the program entry: a value beyond
// the magnitudes the engine computes with is refused where it is read, with
// its file and line; a value that passes the reader but blows the flow up
// ends the run as diverged, never as converged with a field of NaN.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/case_folder.h"

namespace zefra {
namespace {

// The straight channel of the examples, 20 iterations, with `extra` data sets.
void straight_channel(const std::string& extra)
{
    for (const char* file : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/straight_channel/" + file, file);
    std::string control = test::read_file("control");
    control.replace(control.find("K 1 40000 5"), 11, "K 1 20 5");
    test::write_file("control", control + extra);
}

TEST(BadNumbers, ANumberBeyondTheRangeIsRefusedWithItsFileAndLine)
{
    test::CaseFolder folder;
    straight_channel("F 34 1e400\n");
    const std::string control = test::read_file("control");
    const std::string line = std::to_string(std::count(control.begin(), control.end(), '\n'));  // the appended last line
    EXPECT_EQ(test::run_executable(), 1);
    const std::string end_line = test::read_file("zefra.stderr");
    EXPECT_NE(test::log_text().find("Error in file 'control', line " + line + " (\"F 34 1e400\"): the number 1e400 lies beyond the magnitudes the "
                                    "engine computes with (0 or 1e-300 to 1e300)\n"),
              std::string::npos)
        << test::log_tail();
    EXPECT_NE(end_line.find("the number 1e400 lies beyond"), std::string::npos) << end_line;
    EXPECT_FALSE(std::filesystem::exists("result"));
}

// An eddy viscosity of 1e299 (F 34) or a surface-pressure weight of the same
// (F 149) are numbers, but the coefficients overflow: every cell looked held,
// the residual was 0 and the run "converged at iteration 1" with every line
// of `result` NaN.
TEST(BadNumbers, AFieldThatBlowsUpDivergesAndWritesNoResult)
{
    for (const char* extra : {"F 34 1e299\n", "F 149 1e299 1\n"}) {
        test::CaseFolder folder;
        straight_channel(extra);
        EXPECT_EQ(test::run_executable(), 1) << extra;
        const std::string end_line = test::read_file("zefra.stderr");
        EXPECT_NE(end_line.find("W diverged at iteration 1 (largest residual nan"), std::string::npos) << extra << end_line;
        EXPECT_NE(test::log_text().find("Solution diverged\n"), std::string::npos) << extra;
        EXPECT_FALSE(std::filesystem::exists("result")) << extra;
    }
}

// A decay rate of 1e299 turns the components into NaN: the run used to write
// them to `compres.new` and end normally.  No file gets them; the run ends as
// diverged, naming the component and the cell.
TEST(BadNumbers, ComponentsThatAreNoNumbersReachNoFile)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    for (const char* file : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/bend90_tracer/" + file, file);
    std::string control = test::read_file("control");
    control.replace(control.find("Q 2 1 1 -0.002"), 14, "Q 2 1 1 1e299");
    control.replace(control.find("K 1 40000 5"), 11, "K 1 30 5");
    test::write_file("control", control);
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::read_file("zefra.stderr").find("Solution diverged: the water-quality component 1 is no number at cell "), std::string::npos)
        << test::read_file("zefra.stderr");
    EXPECT_FALSE(std::filesystem::exists("compres.new"));
}

}  // namespace
}  // namespace zefra
