// A real channel run through the executable: the start-up writes the log
// lines of the initial surface and the flow start-up in their order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/case_folder.h"

namespace zefra {
namespace {

TEST(ChannelCase, StartUpWritesItsLogLinesInOrder)
{
    test::CaseFolder folder;
    const std::string source = std::string(ZEFRA_SOURCE_DIR) + "/tests/cases/channel/";
    for (const char* name : {"control", "koordina"}) std::filesystem::copy_file(source + name, name);
    EXPECT_EQ(test::run_executable(), 1);
    const std::string log = test::log_text();
    const std::vector<std::string> in_order = {
        " Multi-block version of ZEFRA \n In kread \n\n",
        "In kelio1: IONo = 0\nTurbulenceModel = 0\n",
        " In initial - arrays \n\nEnd of initial - arrays\nHave allocated",
        "Loop1,iter,area,radius,velocity,waterlevel: 1 ",
        "Waterlevel = ",
        " meters for cross-section i = 1\n",
        "Before calling metric\n",
        "After calling gridchange/metric\nAfter fourth loop\n",
        " i=1, v=",
        " i=40, v=",
        "After fifth loop\n",
        "End of initial\n\n",
        "Multi-block initiation of 0 blocks\n",
        "Did not use file 'bedrough'\n",
        "IONo = 0\n",
        "Relaxation: 0.700000 0.200000 0.500000 0.500000\n",
        "File 'innflow' not used      \n",
    };
    std::size_t at = 0;
    for (const std::string& line : in_order) {
        std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << line << "\n" << log;
        at = found + line.size();
    }
    EXPECT_EQ(log.find("Non-convergence"), std::string::npos);
    // The one warning: this channel's 1 m banks end the grid under 1.7 m of
    // water, so the edges hold the water like walls.
    const std::string overtopped =
        "Warning: the water stands 0.700 m above the bank top at the edge node (41,1); the grid's edge holds it there like a wall\n";
    EXPECT_NE(log.find(overtopped), std::string::npos);
    EXPECT_EQ(log.find("Warning", log.find(overtopped) + 1), std::string::npos);
    EXPECT_EQ(log.substr(0, log.find(overtopped)).find("Warning"), std::string::npos);
}

// Letter V before W: the start-up sets the first velocities whatever the run
// string holds, V renews the levels, W computes (with V in the string the
// start-up set no velocities and W stopped at "zero flux out").
TEST(ChannelCase, LetterVBeforeWComputesTheFlow)
{
    test::CaseFolder folder;
    const std::string source = std::string(ZEFRA_SOURCE_DIR) + "/tests/cases/channel/";
    for (const char* name : {"control", "koordina"}) std::filesystem::copy_file(source + name, name);
    std::string control = test::read_file("control");
    control.replace(control.find("K 1 2000 1000"), 13, "K 1 30 1000");
    test::write_file("control", control + "F 2 VW\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_EQ(test::log_text().find("zero flux out"), std::string::npos) << test::log_tail();
    EXPECT_NE(test::read_file("zefra.stderr").find("zefra: W "), std::string::npos) << test::read_file("zefra.stderr");
}

// Letter V after a bed change, then W: the levels are laid again over the
// new bed and the flow kept takes the boundary values and face fluxes of
// that grid before its first iteration.  With the fluxes of the old grid
// the first iteration of the trench's W after B V was out of balance by
// 0.4 % (11,564 kg/s in, 11,514 out) and every such W stopped with "error
// in continuity".
TEST(ChannelCase, LetterVAfterABedChangeKeepsTheFlowInBalance)
{
    test::CaseFolder folder;
    for (const char* name : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/trench/" + name, name);
    std::string control = test::read_file("control");
    const std::size_t letters = control.find("F 2 WISB");
    ASSERT_NE(letters, std::string::npos);
    control.replace(letters, 8, "F 2 WISBVW");
    test::write_file("control", control);
    EXPECT_EQ(test::run_executable(), 1);
    const std::string end = test::read_file("zefra.stderr");
    EXPECT_EQ(end.find("error in continuity"), std::string::npos) << end;
    EXPECT_EQ(test::log_text().find("Error in continuity"), std::string::npos);
    // Every flow after the levels were laid again converges: the first in
    // some 50 to 70 iterations, the second at once.
    int flows = 0;
    for (std::size_t at = end.find("W converged at iteration "); at != std::string::npos; at = end.find("W converged at iteration ", at + 1)) ++flows;
    EXPECT_GE(flows, 3) << end;
    EXPECT_EQ(end.find("W stopped"), std::string::npos) << end;
}

}  // namespace
}  // namespace zefra
