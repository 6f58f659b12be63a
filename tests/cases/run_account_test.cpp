// What a run tells its user, through the executable: the one line every run
// ends with (on standard error and in the log), the results that survive a
// failed write, and the warnings of input that is only partly read.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/case_folder.h"

namespace zefra {
namespace {

// A flat channel of 11 x 5 node lines, 10 m by 2 m cells.
void write_channel()
{
    std::string text;
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 5; ++j)
            text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(10 * (i - 1)) + " " + std::to_string(2 * (j - 1)) + " " +
                    std::to_string(100.0 - 0.0005 * 10 * (i - 1)) + "\n";
    test::write_file("koordina", text);
}

const std::string channel = "G 1 11 5 5 1\nW 1 35 5.0 101.0\nF 24 3\nF 34 5\nF 2 WM\n";

TEST(RunAccount, EveryRunEndsWithOneLineOnStandardErrorAndInTheLog)
{
    test::CaseFolder folder;
    write_channel();
    test::write_file("control", channel + "K 5 0 0 0 1 0 0\n");
    EXPECT_EQ(test::run_executable(), 1);
    std::string line = test::last_stderr_line();
    EXPECT_EQ(line.rfind("zefra: W converged at iteration ", 0), 0u) << line;
    EXPECT_NE(line.find("; wrote result"), std::string::npos) << line;
    EXPECT_NE(test::log_text().find(line + "\n"), std::string::npos);

    // The iteration limit: not converged, with the residual and the hint.
    test::write_file("control", channel + "K 1 5 1000\n");
    EXPECT_EQ(test::run_executable(), 1);
    line = test::last_stderr_line();
    EXPECT_EQ(line.rfind("zefra: W stopped at the iteration limit 5, not converged (largest residual ", 0), 0u) << line;
    EXPECT_NE(line.find("; see boogie"), std::string::npos);
    EXPECT_NE(test::log_text().find("Not converged after 5 iterations: largest residual "), std::string::npos);
    EXPECT_NE(test::log_text().find("Long channels converge far faster with the block correction of the pressure: K 5 0 0 0 1 0 0\n"),
              std::string::npos);

    // An input error: its message and the status.
    test::write_file("control", "G 1 11 5 5 1\nF 24 99\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_EQ(test::last_stderr_line(), "zefra: Error for F 24 in control (exit status 1); see boogie");

    // A negative status as the shell sees it: R without a result file.
    std::remove("result");
    test::write_file("control", "G 1 11 5 5 1\nW 1 35 5.0 101.0\nF 2 RW\n");
    EXPECT_EQ(test::run_executable(), 253);
    EXPECT_EQ(test::last_stderr_line(), "zefra: cannot open file 'result' (exit status -3, seen by the shell as 253); see boogie");

    // Letter A.
    test::write_file("control", "G 1 11 5 5 1\nW 1 35 5.0 101.0\nF 2 A\n");
    EXPECT_EQ(test::run_executable(), 0);
    EXPECT_EQ(test::last_stderr_line(), "zefra: ended by run letter A");
}

TEST(RunAccount, AFailedWriteLeavesThePreviousResultAndEndsWithStatusMinus3)
{
    test::CaseFolder folder;
    write_channel();
    test::write_file("control", channel + "K 5 0 0 0 1 0 0\n");
    ASSERT_EQ(test::run_executable(), 1);
    const std::string complete = test::read_file("result");
    ASSERT_GT(complete.size(), 20000u);
    // Under a file-size limit of 8 kB the next result cannot be written.
    EXPECT_EQ(test::run_executable("", nullptr, "ulimit -f 16; "), 253);
    EXPECT_EQ(test::read_file("result"), complete);
    EXPECT_FALSE(test::file_exists("result.tmp"));
    EXPECT_NE(test::log_text().find("Error writing file 'result': "), std::string::npos) << test::log_text();
}

// Files the engine appends to lose no line silently: the time series of a
// flood on a full disk ends the run with status -3 and names the file (its
// write errors were ignored, and `timeo` stayed empty).
TEST(RunAccount, AFullDiskUnderTheTimeSeriesEndsWithStatusMinus3)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    for (const char* file : {"control", "koordina", "timei"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/flood_reach/" + file, file);
    std::string control = test::read_file("control");
    control.replace(control.find("K 1 2000 50000"), 14, "K 1 5 50000");
    test::write_file("control", control);
    std::filesystem::create_symlink("/dev/full", "timeo");
    EXPECT_EQ(test::run_executable(), 253);
    EXPECT_NE(test::log_text().find("Error writing file 'timeo': No space left on device\n"), std::string::npos) << test::log_tail();
    EXPECT_NE(test::last_stderr_line().find("zefra: Error writing file 'timeo': No space left on device (exit status -3"), std::string::npos)
        << test::last_stderr_line();
}

// The start-up channel of tests/cases copied into the folder; its control.
std::string channel_case()
{
    const std::string source = std::string(ZEFRA_SOURCE_DIR) + "/tests/cases/channel/";
    for (const char* name : {"control", "koordina"}) std::filesystem::copy_file(source + name, name);
    return test::read_file("control");
}

// An error's end line names what is wrong in the user's terms, not the
// detail line logged before it ("FluxUt = 0.000000, FluxTot = …", "Manning's
// M value(s)", "i=1 j=2 k=2").
TEST(RunAccount, ErrorEndLinesNameTheError)
{
    struct Case {
        const char* from;
        const char* to;
        int status;
        const char* end_line;
    };
    const Case cases[] = {
        {"F 24 0", "F 24 0\nF 2 W\nG 7 0 1 2 11 2 8 0 0 30.0 0 0 0", 1,
         "zefra: The G 7 openings let 30 m3/s in and 0 m3/s out: a steady flow needs as much out as in (a transient surface, F 36 1, lets "
         "a basin fill or drain) (exit status 1); see boogie"},
        {"W 1 35 30.0 101.5", "F 2 W", 255,
         "zefra: No W 1 data set gives the start-up its Strickler coefficient, discharge and outflow level (W 1 M Q level) (exit status -1, "
         "seen by the shell as 255); see boogie"},
        {"G 3 0 4 10", "G 3 0 0.0000001 10", 1,
         "zefra: Input error for G 3 in control: the levels 0 and 1e-07 % lie closer than 0.01 % of the depth; cells need a height (exit "
         "status 1); see boogie"},
    };
    for (const Case& c : cases) {
        test::CaseFolder folder;
        std::string control = channel_case();
        control.replace(control.find("K 1 2000 1000"), 13, "K 1 5 1000");
        control.replace(control.find(c.from), std::string(c.from).size(), c.to);
        test::write_file("control", control);
        EXPECT_EQ(test::run_executable(), c.status) << c.to;
        EXPECT_EQ(test::last_stderr_line(), c.end_line);
    }
}

// Plain mistakes in W 1 that used to run to a river the user did not mean:
// a decimal comma left the level at 0 and dug every bed node down, a depth
// given where the level belongs did the same.  Both are errors now; a
// start-up that digs a large share of the grid down says so at the end.
TEST(RunAccount, MistakesInTheFlowDataSetEndWithAClearMessage)
{
    struct Case {
        const char* w1;
        int status;
        const char* end_line;
    };
    const Case cases[] = {
        {"W 1 35 30,0 101.5", 1,
         "zefra: Input error for W 1 in control: it needs the Strickler coefficient, the discharge and the outflow level, three numbers "
         "with decimal points (exit status 1); see boogie"},
        {"W 1 35 30.0 1.5", 1,
         "zefra: Input error for W 1 in control: the outflow level 1.5 m lies at or below the bed of the outflow section (lowest 99.8 m); W 1 "
         "takes a water level, not a depth (exit status 1); see boogie"},
        // A letter O for a zero: the number ends where the letter begins.
        {"F 48 1O", 1,
         "zefra: Input error in line 1 of control (\"F 48 1O\"): the characters \"O\" follow a number directly; a number ends at a blank or "
         "the line end, and decimals take a point (exit status 1); see boogie"},
        {"G 3 0 4 10 20 35 55 78 100%", 1,
         "zefra: Input error in line 1 of control (\"G 3 0 4 10 20 35 55 78 100%\"): the characters \"%\" follow a number directly; a number "
         "ends at a blank or the line end, and decimals take a point (exit status 1); see boogie"},
    };
    for (const Case& c : cases) {
        test::CaseFolder folder;
        std::string control = channel_case();
        if (c.w1[0] == 'W')
            control.replace(control.find("W 1 35 30.0 101.5"), 17, c.w1);
        else
            control = c.w1 + control.substr(control.find('\n'));  // instead of the title
        test::write_file("control", control);
        EXPECT_EQ(test::run_executable(), c.status) << c.w1;
        EXPECT_EQ(test::last_stderr_line(), c.end_line);
    }
    // The meander with its dry floodplain: a third of the bed nodes dug down
    // to the minimum depth is named in the end line.
    test::CaseFolder folder;
    for (const char* file : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/meander_banks/" + file, file);
    std::string control = test::read_file("control");
    control += "F 2 V\n";  // the start-up only
    test::write_file("control", control);
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::last_stderr_line().find("warning: the start-up lowered 648 of 2025 bed nodes to the minimum depth, the most by 0.648 m at node (81,1)"),
              std::string::npos)
        << test::last_stderr_line();
}

// A data set the engine does not know (a mistyped number) is named with its
// line in the log and the end line; the run goes on without it.
TEST(RunAccount, UnknownDataSetsAreNamedWithTheirLine)
{
    test::CaseFolder folder;
    std::string control = channel_case();
    const long lines = static_cast<long>(std::count(control.begin(), control.end(), '\n'));
    test::write_file("control", control + "F 999 1\nK 77 1\nf 48 10\nX 48 10\nplain words and 2 numbers 3\nF 48 10   write the VTK file\n");
    EXPECT_EQ(test::run_executable(), 1);
    const std::string log = test::log_text(), end = test::last_stderr_line();
    // A line in lower case or of another letter looks like a data set too;
    // a line of words does not, and is passed over as before.
    EXPECT_NE(log.find("Warning: line " + std::to_string(lines + 3) +
                       " of 'control': f 48 is no data set of this engine (data sets start with a capital letter: F 48?); it is ignored\n"),
              std::string::npos)
        << log;
    EXPECT_NE(end.find("'control' line " + std::to_string(lines + 4) + ": X 48 is no data set (no data set starts with this letter), ignored"),
              std::string::npos)
        << end;
    EXPECT_EQ(end.find("line " + std::to_string(lines + 5)), std::string::npos) << end;
    // A capital T in a remark starts a title that replaces the case's.
    EXPECT_NE(end.find("'control' line " + std::to_string(lines + 6) + ": a T in the middle of the line made the title \"K file\""),
              std::string::npos)
        << end;
    EXPECT_NE(log.find("Warning: line " + std::to_string(lines + 1) + " of 'control': F 999 is no data set of this engine; it is ignored\n"),
              std::string::npos)
        << test::log_tail();
    EXPECT_NE(end.find("; warning: 'control' line " + std::to_string(lines + 1) + ": F 999 is no data set, ignored; 'control' line " +
                       std::to_string(lines + 2) + ": K 77 is no data set, ignored"),
              std::string::npos)
        << end;
}

// A folder without `control` and `koordina`: the run on the minimal files
// it writes says so in its end line, so that it cannot pass for the user's
// river.
TEST(RunAccount, MinimalFilesWrittenInPlaceOfMissingOnesAreNamed)
{
    test::CaseFolder folder;
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_TRUE(test::file_exists("control") && test::file_exists("koordina"));
    EXPECT_NE(test::last_stderr_line().find("warning: no 'control' in the folder: a minimal one was written and used in its place; no 'koordina' in "
                                      "the folder: a plane default grid was written and used in its place"),
              std::string::npos)
        << test::last_stderr_line();
    // With both files there, nothing is said of them.
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_EQ(test::last_stderr_line().find("in its place"), std::string::npos) << test::last_stderr_line();
}

TEST(RunAccount, ResultWithoutCellLinesIsAMissingFile)
{
    test::CaseFolder folder;
    write_channel();
    test::write_file("result", "Results from ZEFRA - flow, iter = 3\nC 11 5 5\n");
    test::write_file("control", "G 1 11 5 5 1\nW 1 35 5.0 101.0\nF 2 RW\n");
    EXPECT_EQ(test::run_executable(), 253);
    EXPECT_TRUE(test::log_ends_with("No cell line in 'result': cannot open file 'result' \n"));
    // One cell line is a partly read file: a warning, repeated at the end.
    test::write_file("result", "C 11 5 5\nG  2  2  2 1 0 0 0.01 0.001 0.001 0 0 0 0\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::last_stderr_line().find("warning: 'result' held 1 of the 504 cells of the grid"), std::string::npos) << test::last_stderr_line();
}

TEST(RunAccount, InputReadOnlyInPartIsReported)
{
    test::CaseFolder folder;
    write_channel();
    // 30,000 characters of text outside data sets: the F 24 after them is not read.
    std::string control = "G 1 11 5 5 1\nW 1 35 5.0 101.0\nK 1 2 1000\n";
    for (int n = 0; n < 1500; ++n) control += "notes on the reach, line " + std::to_string(n) + "\n";
    test::write_file("control", control + "F 24 3\nF 2 W\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::log_text().find("Reading of 'control' stopped at line 1"), std::string::npos);
    EXPECT_NE(test::last_stderr_line().find("warning: 'control' read only to line "), std::string::npos) << test::last_stderr_line();

    // A grid file larger than G 1: the lines left out are counted.
    test::write_file("control", "G 1 9 4 5 1\nW 1 35 5.0 101.0\nK 1 2 1000\nF 2 W\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::log_text().find("The grid file holds node lines up to i = 11, j = 5; G 1 takes 9 x 4: 2 node lines in i and 1 in j are dropped\n"),
              std::string::npos);

    // Sweeps that would take hours are allowed, but said.
    test::write_file("control", "G 1 11 5 5 1\nW 1 35 5.0 101.0\nF 59 1000000000\nF 2 A\n");
    EXPECT_EQ(test::run_executable(), 0);
    EXPECT_NE(test::log_text().find("Warning: F 59 asks for 1000000000 Gauss-Seidel sweeps per solver call"), std::string::npos);
}

// The working folder taken away while the run iterates (a cleaned-up scratch
// disk): the run ends at once with the status of a file that cannot be
// written, and its end line sends the user to no log that is gone.
TEST(RunAccount, AWorkingFolderRemovedMidRunEndsWithStatusMinus3)
{
    test::CaseFolder folder;
    const std::string work = folder.path() + "/work";
    std::filesystem::create_directory(work);
    for (const char* file : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/meander_banks/" + file, work + "/" + file);
    const std::string err = folder.path() + "/zefra.stderr";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(work.c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout)) _exit(120);
        execl(ZEFRA_EXE, ZEFRA_EXE, static_cast<char*>(nullptr));
        _exit(121);
    }
    // Wait until the flow solver iterates (at most a minute), then remove the folder.
    bool iterating = false;
    for (int n = 0; n < 6000 && !iterating; ++n) {
        iterating = test::read_file(work + "/boogie").find("\nIter: ") != std::string::npos;
        if (!iterating) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::filesystem::remove_all(work);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    ASSERT_TRUE(iterating);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 253);
    const std::string line = test::last_stderr_line();
    EXPECT_EQ(line.rfind("zefra: cannot open file 'boogie' (exit status -3, seen by the shell as 253)", 0), 0u) << line;
    EXPECT_EQ(line.find("see boogie"), std::string::npos) << line;
}

// A trapezoidal channel whose banks (1 m above its bed) end the grid: water
// above the bank tops is held there by the grid's edge as by a wall, which
// the end line says with the highest water over a bank; water below them is
// the channel the grid was made for.
TEST(RunAccount, WaterAboveTheBanksIsNamed)
{
    test::CaseFolder folder;
    const double profile[] = {1.0, 0.5, 0.0, 0.0, 0.0, 0.5, 1.0};
    std::string grid;
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 7; ++j) {
            char line[80];
            std::snprintf(line, sizeof line, "%d %d %d %d %.4f\n", i, j, 10 * (i - 1), 2 * (j - 1), profile[j - 1] + 0.01 * (11 - i));
            grid += line;
        }
    test::write_file("koordina", grid);
    test::write_file("control", "G 1 11 7 5 1\nW 1 35 40.0 1.6\nF 2 V\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::last_stderr_line().find("warning: the water stands 0.600 m above the bank top at the edge node (11,1), held by the grid's edge like "
                                      "a wall: widen the grid or check the discharge"),
              std::string::npos)
        << test::last_stderr_line();
    // The input check sees it in the start-up's levels.
    std::string report;
    EXPECT_EQ(test::run_executable("--check", &report), 0);
    EXPECT_NE(report.find("warning: the water stands 0.600 m above the bank top at the edge node (11,1)"), std::string::npos) << report;
    test::write_file("control", "G 1 11 7 5 1\nW 1 35 40.0 0.8\nF 48 10\nG 24 1 g 0 0\nF 2 VM\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_EQ(test::last_stderr_line().find("bank"), std::string::npos) << test::last_stderr_line();
    // The plot variable g marks the dry banks the start-up laid down: the
    // edge rows of plot points, by at most the most a node was lowered
    // (0.436 m, rounded to the millimetre in the log), which the corner point
    // on that node shows, and nothing in the channel between them.
    const std::string vtk = test::read_file("ParaView3.vtk");
    const std::size_t at = vtk.find("SCALARS Bed_lowered_by_start-up float\nLOOKUP_TABLE default\n");
    ASSERT_NE(at, std::string::npos);
    std::istringstream values(vtk.substr(vtk.find("default\n", at) + 8));
    std::vector<double> level(12 * 8);
    for (double& v : level) values >> v;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 12; ++i) {
            const double v = level[static_cast<std::size_t>(j) * 12 + i];
            EXPECT_LE(v, 0.4365);
            if (j >= 2 && j <= 5) {
                EXPECT_EQ(v, 0.0) << i << " " << j;
            } else if (i >= 1 && i <= 10) {
                EXPECT_GT(v, 0.1) << i << " " << j;
            }
        }
    EXPECT_NEAR(level[0], 0.436, 0.0005);  // the outline point on node (1,1)
    // Letter V lays the surface again: the start-up's lowered banks are said once.
    const std::string line = test::last_stderr_line();
    EXPECT_NE(line.find("the start-up lowered"), std::string::npos) << line;
    EXPECT_EQ(line.find("the start-up lowered"), line.rfind("the start-up lowered")) << line;
}

// A G 1 smaller than the grid file runs on part of the river: said in the
// end line with both sizes.
TEST(RunAccount, GridSizesSmallerThanTheGridFileAreNamed)
{
    test::CaseFolder folder;
    write_channel();
    test::write_file("control", "G 1 6 5 5 1\nW 1 35 5.0 101.0\nF 2 V\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::last_stderr_line().find("warning: 'koordina' holds node lines up to i = 11, j = 5, but G 1 takes 6 x 5: the run covers only part "
                                      "of the grid file"),
              std::string::npos)
        << test::last_stderr_line();
    test::write_file("control", "G 1 11 5 5 1\nW 1 35 5.0 101.0\nF 2 V\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_EQ(test::last_stderr_line().find("koordina"), std::string::npos) << test::last_stderr_line();
}

// The section table: one row per cross-section after a steady flow, one
// block per time step of a transient one, each row with the time.
TEST(RunAccount, SectionTableHasARowPerCrossSection)
{
    test::CaseFolder folder;
    write_channel();
    test::write_file("control", channel);
    EXPECT_EQ(test::run_executable(), 1);
    std::string table = test::read_file("sections.csv");
    EXPECT_EQ(table.rfind("time_s,i,x_m,discharge_m3s,level_min_m,level_mean_m,level_max_m,max_depth_m,mean_depth_m,mean_speed_ms,froude,"
                          "energy_level_m,bed_shear_pa\n",
                          0),
              0u)
        << table;
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 12);
    EXPECT_NE(table.find("\n0,11,100.0000,"), std::string::npos) << table;
    EXPECT_NE(test::last_stderr_line().find("sections.csv"), std::string::npos);
    // Three steps of 1 s: a block after each.
    test::write_file("control", "G 1 11 5 5 1\nW 1 35 5.0 101.0\nF 33 1 2\nK 1 3 50000\nF 2 W\n");
    EXPECT_EQ(test::run_executable(), 1);
    table = test::read_file("sections.csv");
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 1 + 3 * 11) << table;
    for (const char* row : {"\n1,1,0.0000,", "\n2,1,0.0000,", "\n3,11,100.0000,"}) EXPECT_NE(table.find(row), std::string::npos) << row << table;
}

// A steady flow that takes more than a thousand iterations on the point
// solver is told of the line solver, in the log and the end line; one on the
// line solver, or one that converges soon, is not.
TEST(RunAccount, ASlowRunOnThePointSolverIsToldOfTheLineSolver)
{
    test::CaseFolder folder;
    write_channel();
    const std::string never = "G 1 11 5 5 1\nW 1 35 5.0 101.0\nK 5 0 0 0 1 0 0\nF 211 1e-14\nK 1 1001 50000\nF 2 W\n";
    test::write_file("control", never);
    EXPECT_EQ(test::run_executable(), 1);
    const std::string line = test::last_stderr_line();
    EXPECT_NE(line.find("W stopped at the iteration limit 1001"), std::string::npos) << line;
    EXPECT_NE(line.find("warning: W took 1001 iterations; the line solver (K 10 N) converges rivers with shallow banks or thin cells in far fewer"),
              std::string::npos)
        << line;
    EXPECT_NE(test::log_text().find("The line solver converges rivers with shallow banks or thin cells in far fewer iterations: K 10 N\n"),
              std::string::npos);
    test::write_file("control", never + "K 10 N\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_EQ(test::last_stderr_line().find("K 10 N"), std::string::npos) << test::last_stderr_line();
    test::write_file("control", "G 1 11 5 5 1\nW 1 35 5.0 101.0\nK 5 0 0 0 1 0 0\nF 2 W\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::last_stderr_line().find("W converged"), std::string::npos) << test::last_stderr_line();
    EXPECT_EQ(test::last_stderr_line().find("K 10 N"), std::string::npos) << test::last_stderr_line();
}

// A free surface that waits for settled residuals before each move is told
// to move from the start, a run on the default relaxation to raise it: the straight-channel example without its G 6
// and its relaxation takes 667 iterations instead of 104.
TEST(RunAccount, ASurfaceThatWaitsForTheFlowIsToldToMoveFromTheStart)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    for (const char* file : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/straight_channel/" + file, file);
    std::string control = test::read_file("control");
    const std::size_t g6 = control.find("G 6 21 10 12 1 10000");
    ASSERT_NE(g6, std::string::npos);
    control.erase(g6, control.find('\n', g6) + 1 - g6);
    const std::size_t relax = control.find("K 3 0.8 0.8 0.8 0.2 0.8 0.8");
    ASSERT_NE(relax, std::string::npos);
    control.erase(relax, control.find('\n', relax) + 1 - relax);
    test::write_file("control", control);
    EXPECT_EQ(test::run_executable(), 1);
    const std::string line = test::last_stderr_line();
    EXPECT_NE(line.find("; moving the surface from the first iterations on (G 6 21 10 12 1 10000) converges free-surface runs in far fewer"),
              std::string::npos)
        << line;
    // On the default relaxation, too, and told which relaxation helps.
    EXPECT_NE(line.find("; k and epsilon relaxed at 0.8 (K 3 0.8 0.8 0.8 0.2 0.8 0.8) converge rivers with thin cells in fewer"),
              std::string::npos)
        << line;
    EXPECT_NE(test::log_text().find("converge rivers with thin cells in fewer iterations: K 3 0.8 0.8 0.8 0.2 0.8 0.8\n"), std::string::npos);
    std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/straight_channel/control", "control",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_EQ(test::last_stderr_line().find("G 6"), std::string::npos) << test::last_stderr_line();
    EXPECT_EQ(test::last_stderr_line().find("K 3"), std::string::npos) << test::last_stderr_line();
}

// A run already at the advised relaxation of 0.8 that takes long is told of
// k and epsilon joined at 0.95; one that has them joined is not.
TEST(RunAccount, ASlowRunAtTheAdvisedRelaxationIsToldToJoinKAndEpsilon)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    for (const char* file : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/straight_channel/" + file, file);
    std::string control = test::read_file("control");
    const std::size_t k1 = control.find("K 1 40000 5");
    ASSERT_NE(k1, std::string::npos);
    control.replace(k1, 11, "K 1 401 5");
    // A criterion the run cannot reach in 401 iterations.
    control += "F 211 1e-14\n";
    test::write_file("control", control);
    EXPECT_EQ(test::run_executable(), 1);
    const std::string line = test::last_stderr_line();
    EXPECT_NE(line.find("W stopped at the iteration limit 401"), std::string::npos) << line;
    EXPECT_NE(line.find("; warning: W took 401 iterations; k and epsilon joined, the relaxation rising to 0.95 (K 7 J 30, K 3 0.95 0.95 0.95 "
                        "0.1 0.95 0.95), converge long reaches with thin cells in about a third"),
              std::string::npos)
        << line;
    EXPECT_NE(test::log_text().find("in about a third of the iterations: K 7 J 30 and K 3 0.95 0.95 0.95 0.1 0.95 0.95\n"), std::string::npos);
    test::write_file("control", control + "K 7 J\n");
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::last_stderr_line().find("W stopped at the iteration limit 401"), std::string::npos) << test::last_stderr_line();
    EXPECT_EQ(test::last_stderr_line().find("K 7 J"), std::string::npos) << test::last_stderr_line();
}

// A river with an intake canal (two blocks): the canal's sections count from
// the river's bank, and every section carries its block's discharge.
TEST(RunAccount, SectionTableCountsASideBlockFromItsJoint)
{
    ZEFRA_HEAVY_CASE();  // the example runs under the sanitizers in Examples.SideBranchConverges
    test::CaseFolder folder;
    for (const char* file : {"control", "koordina"})
        std::filesystem::copy_file(std::string(ZEFRA_SOURCE_DIR) + "/examples/side_branch/" + file, file);
    ASSERT_EQ(test::run_executable(), 1);
    // Its README: about 100 iterations with the line solver and k and epsilon
    // relaxed at 0.8 (220 with the block correction alone).
    const std::string end = test::read_file("zefra.stderr");
    const std::size_t converged = end.find("W converged at iteration ");
    ASSERT_NE(converged, std::string::npos) << end;
    const long iterations = std::stol(end.substr(converged + 25));
    EXPECT_GE(iterations, 90);
    EXPECT_LE(iterations, 110);
    // Nodes of the middle grid line (j = 5 of 11) and the bank node (19, 1)
    // that the canal's middle line meets (W 3 1 39 16: canal cell j = 6 lies
    // across river column 20).
    double x[50] = {}, y[50] = {}, bank_x = 0.0, bank_y = 0.0;
    std::istringstream grid(test::read_file("koordina"));
    for (int i, j; grid >> i >> j;) {
        double px, py, pz;
        grid >> px >> py >> pz;
        if (j == 5 && i < 50) x[i] = px, y[i] = py;
        if (i == 19 && j == 1) bank_x = px, bank_y = py;
    }
    std::istringstream table(test::read_file("sections.csv"));
    std::string row;
    std::getline(table, row);
    int rows = 0;
    double along = 0.0;
    while (std::getline(table, row)) {
        double time, at, q;
        int i;
        char comma;
        std::istringstream fields(row);
        fields >> time >> comma >> i >> comma >> at >> comma >> q;
        ++rows;
        if (i == 40)
            along = std::hypot(x[40] - bank_x, y[40] - bank_y);
        else if (i > 1)
            along += std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
        EXPECT_NEAR(at, along, 1e-3) << row;
        const double expected = i <= 15 ? 100.0 : i >= 40 ? 20.0 : 80.0;  // above the intake, the canal, below the intake
        if (i <= 15 || i >= 25) {
            EXPECT_NEAR(q, expected, 0.1) << row;
        }
    }
    EXPECT_EQ(rows, 49);
    EXPECT_GT(along, 90.0);  // the canal's last section, about 100 m from the bank
}

}  // namespace
}  // namespace zefra
