// `zefra --check` through the executable: it reads and starts every example
// without leaving a file behind, describes what it read, and ends a bad case
// with the status and the message a real run ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/data_set_catalogue.h"
#include "tests/support/case_folder.h"

namespace zefra {
namespace {

namespace fs = std::filesystem;

// Name, size and contents of every file of the current folder but the
// executable's standard error, which the test support writes.
std::set<std::string> folder_listing()
{
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name == "zefra.stderr") continue;
        files.insert(name + " " + (entry.is_regular_file() ? test::read_file(name) : std::string("<not a file>")));
    }
    return files;
}

// Runs `zefra --check` and checks that the folder is the same afterwards and
// that nothing went to standard error; returns the status.
int check(std::string& report)
{
    const std::set<std::string> before = folder_listing();
    const int status = test::run_executable("--check", &report);
    EXPECT_EQ(folder_listing(), before) << "zefra --check changed the folder:\n" << report;
    EXPECT_EQ(test::read_file("zefra.stderr"), "");
    return status;
}

// The last line the real run wrote to standard error: its end line.
std::string end_line()
{
    std::string text = test::read_file("zefra.stderr");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// Extent of the bed points of a `koordina`, read here on its own.
struct Box {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
};

Box box_of(const std::string& koordina)
{
    Box b;
    std::istringstream in(koordina);
    for (std::string line; std::getline(in, line);) {
        int i, j;
        double x, y, z;
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &i, &j, &x, &y, &z) != 5) continue;
        b.xmin = std::min(b.xmin, x);
        b.xmax = std::max(b.xmax, x);
        b.ymin = std::min(b.ymin, y);
        b.ymax = std::max(b.ymax, y);
    }
    return b;
}

std::string g6(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The three numbers of the W 1 line of a control text, as written.
std::vector<std::string> w1_values(const std::string& control)
{
    std::istringstream in(control);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("W 1 ", 0) != 0) continue;
        std::istringstream words(line.substr(4));
        std::vector<std::string> v(3);
        words >> v[0] >> v[1] >> v[2];
        return v;
    }
    return {};
}

TEST(InputCheck, EveryExampleWouldStartAndNothingIsWritten)
{
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(std::string(ZEFRA_SOURCE_DIR) + "/examples")) {
        if (!entry.is_directory()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        test::CaseFolder folder;
        for (const auto& file : fs::directory_iterator(entry.path())) fs::copy_file(file.path(), file.path().filename());
        std::string report;
        EXPECT_EQ(check(report), 0) << report;
        ++examples;

        const Box b = box_of(test::read_file("koordina"));
        EXPECT_NE(report.find("  x from " + g6(b.xmin) + " to " + g6(b.xmax) + " m, y from " + g6(b.ymin) + " to " + g6(b.ymax) + " m\n"),
                  std::string::npos)
            << report;
        const std::vector<std::string> w1 = w1_values(test::read_file("control"));
        ASSERT_EQ(w1.size(), 3u);
        EXPECT_NE(report.find("W 1: Strickler coefficient " + w1[0] + " m^(1/3)/s, discharge " + w1[1] + " m3/s, water level at the outflow " +
                              w1[2] + " m\n"),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("  outflow section (i = "), std::string::npos) << report;
        EXPECT_NE(report.find("the case would start (status 0)"), std::string::npos) << report;
    }
    EXPECT_GE(examples, 8);
}

// A flat channel of 11 x 5 node lines, 10 m by 2 m cells, with the bed of the
// outer node lines j = 1 and j = 5 at `bank`.
void write_channel(double bank = 100.0)
{
    std::string text;
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 5; ++j) {
            const double bed = (j == 1 || j == 5) ? bank : 100.0 - 0.0005 * 10 * (i - 1);
            text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(10 * (i - 1)) + " " + std::to_string(2 * (j - 1)) + " " +
                    std::to_string(bed) + "\n";
        }
    test::write_file("koordina", text);
}

const std::string channel = "G 1 11 5 5 1\nW 1 35 5.0 101.0\nF 2 WM\n";

// A bad case: the check ends with the status of a real run, and its report
// holds the message of the real run's end line and that line itself.
void expect_same_end_as_a_run(const std::string& control)
{
    SCOPED_TRACE(control);
    test::CaseFolder folder;
    write_channel();
    test::write_file("control", control);
    std::string report;
    const int checked = check(report);
    EXPECT_NE(checked, 0) << report;
    const int run = test::run_executable();
    const std::string line = end_line();
    EXPECT_EQ(checked, run) << report << "\n" << line;
    ASSERT_EQ(line.rfind("zefra: ", 0), 0u) << line;
    const std::string message = line.substr(7, line.find(" (exit status") - 7);
    // The message may take several lines of the log; the end line quotes its last.
    const std::size_t error = report.find("Error: "), end = report.find("A run would end with: " + line + "\n");
    ASSERT_NE(error, std::string::npos) << report;
    ASSERT_NE(end, std::string::npos) << report;
    EXPECT_NE(report.substr(error, end - error).find(message + "\n"), std::string::npos) << report;
}

TEST(InputCheck, ABadCaseEndsWithTheStatusAndMessageOfARun)
{
    expect_same_end_as_a_run("G 1 11 5 5 1\nW 1 35 40,0 101.58\nF 2 W\n");     // decimal comma: status 1
    expect_same_end_as_a_run(channel + "G 1 11 5 5 1\n");                      // two G 1: status 1
    expect_same_end_as_a_run(channel + "F 24 99\n");                           // a value out of range
    expect_same_end_as_a_run(channel + "N 1 1 0.5\n");                         // fractions not summing to 1: -4 after the first pass
    expect_same_end_as_a_run("G 1 12 5 5 1\nW 1 35 5.0 101.0\n");              // koordina short of points: -1
    expect_same_end_as_a_run("G 1 11 5 5 1\nW 1 35 5.0 99.0\n");               // outflow level under the bed, found by the start-up
}

TEST(InputCheck, AGridFileShortOfPointsShowsBothSizes)
{
    test::CaseFolder folder;
    write_channel();  // 11 x 5 points
    test::write_file("control", "G 1 12 5 5 1\nW 1 35 5.0 101.0\n");
    std::string report;
    EXPECT_EQ(check(report), 255) << report;
    EXPECT_NE(report.find("  G 1: 12 x 5 node lines, 5 levels, 1 grain size\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  koordina: 55 bed points, node lines up to i = 11, j = 5 (not the sizes of G 1)\n"), std::string::npos) << report;
}

TEST(InputCheck, TheDataSetThatStoppedTheReadingIsNamedAndTheRestIsNotReached)
{
    test::CaseFolder folder;
    write_channel();
    test::write_file("control", "G 1 11 5 5 1\nW 1 35 40,0 101.58\nF 2 W\nF 48 10\n");
    std::string report;
    EXPECT_EQ(check(report), 1);
    // The line as it stands, so that the comma shows.
    EXPECT_NE(report.find("line 2    W 1: Strickler coefficient 35 m^(1/3)/s, discharge 40,0 m3/s, water level at the outflow 101.58 m  <- the "
                          "reading stopped here"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("lines 3 to 4 not reached: the reading stopped at line 2\n"), std::string::npos) << report;
}

TEST(InputCheck, AMissingControlOrGridIsAnErrorAndNothingIsWrittenForIt)
{
    {
        test::CaseFolder folder;
        write_channel();
        std::string report;
        EXPECT_EQ(check(report), 252) << report;
        EXPECT_NE(report.find("Error: Error, cannot open file 'control'\n"), std::string::npos) << report;
        EXPECT_NE(report.find("Missing: 'control' is not in the folder"), std::string::npos) << report;
        EXPECT_FALSE(test::file_exists("control"));
    }
    {
        test::CaseFolder folder;
        test::write_file("control", channel + "F 999 1\n");
        std::string report;
        EXPECT_EQ(check(report), 252) << report;
        EXPECT_NE(report.find("Error: Error, cannot open file 'koordina'\n"), std::string::npos) << report;
        EXPECT_NE(report.find("Missing: 'koordina' is not in the folder"), std::string::npos) << report;
        // The data sets read before the grid are still described and warned of.
        EXPECT_NE(report.find("line 2    W 1: Strickler coefficient 35 m^(1/3)/s"), std::string::npos) << report;
        EXPECT_NE(report.find("warning: 'control' line 4: F 999 is no data set, ignored\n"), std::string::npos) << report;
        EXPECT_FALSE(test::file_exists("koordina"));
    }
}

TEST(InputCheck, LinesNotReadAndDataSetsWithoutCatalogueEntryAreListed)
{
    test::CaseFolder folder;
    write_channel();
    test::write_file("control", "a remark without capitals\n" + channel + "F 999 3\nK 77 1 2\nF 48 10\n\nremark: an F 1 here sets the debugging letter\n");
    std::string report;
    EXPECT_EQ(check(report), 0) << report;
    EXPECT_NE(report.find("  line 1    skipped, no data set starts on it: \"a remark without capitals\"\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  line 5    F 999 is no data set of this engine: ignored\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  line 6    K 77 is no data set of this engine: ignored\n"), std::string::npos) << report;
    EXPECT_NE(report.find("warning: 'control' line 5: F 999 is no data set, ignored\n"), std::string::npos) << report;
    // A data set the catalogue does not describe yet shows its values as
    // written; once described, its line still carries them.
    if (!find_data_set('F', 48))
        EXPECT_NE(report.find("  line 7    F 48: 10\n"), std::string::npos) << report;
    else
        EXPECT_NE(report.find("  line 7    F 48: "), std::string::npos) << report;
    // A capital in a remark is a data set to the reader, and the check says so.
    if (!find_data_set('F', 1))
        EXPECT_NE(report.find("  line 9    F 1: h\n"), std::string::npos) << report;
    else
        EXPECT_NE(report.find("  line 9    F 1: "), std::string::npos) << report;
    EXPECT_EQ(report.find("line 8"), std::string::npos) << report;
    EXPECT_NE(report.find("    ParaView3.vtk (F 48 10, at the result writes of letter W; F 48 10, letter M)\n"), std::string::npos) << report;
}

TEST(InputCheck, ABedLoweredByTheStartUpIsReportedWithTheFiguresOfARun)
{
    test::CaseFolder folder;
    write_channel(103.0);  // dry banks 2 m above the water
    test::write_file("control", "G 1 11 5 5 1\nW 1 35 5.0 101.0\nF 23 0 0.2\n");
    std::string report;
    EXPECT_EQ(check(report), 0) << report;
    // Every node of the two bank lines goes down to 0.2 m under the water,
    // by 2.2 m (the surface is level without W 2 sections).
    EXPECT_NE(report.find("  minimum depth 0.200 m: 22 of 55 bed nodes lowered to give their columns that depth, the most by 2.200 m at node ("),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("warning: the start-up lowered 22 of 55 bed nodes to the minimum depth, the most by 2.200 m"), std::string::npos) << report;
    EXPECT_NE(report.find("  outflow section (i = 11): water level 101 m, depth 1.05 m\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  bed levels from 99.95 to 103 m\n"), std::string::npos) << report;

    // A real run (no run letters) logs the same figures.
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::log_text().find("22 of 55 bed nodes lowered to give their columns that depth, the most by 2.200 m at node ("), std::string::npos)
        << test::log_tail();
}

TEST(InputCheck, TheGridAStartUpWouldWriteIsNamedButNotWritten)
{
    test::CaseFolder folder;
    write_channel();
    test::write_file("control", channel);
    // Stored bed changes move the bed at the start-up, which writes koordina.new.
    test::write_file("loggfil.pre", "T 100.0\n\na 6 3 -0.1 1.0\nEnd of bed changes\n");
    std::string report;
    EXPECT_EQ(check(report), 0) << report;
    EXPECT_FALSE(test::file_exists("koordina.new"));
    EXPECT_NE(report.find("    loggfil.pre\n"), std::string::npos) << report;
    EXPECT_NE(report.find("    koordina.new (at the start-up)\n"), std::string::npos) << report;
    // A run does write it.
    EXPECT_EQ(test::run_executable(), 1);
    EXPECT_TRUE(test::file_exists("koordina.new"));
}

TEST(InputCheck, TheUsageTextNamesTheCheck)
{
    test::CaseFolder folder;
    std::string out;
    EXPECT_EQ(test::run_executable("--help", &out), 0);
    EXPECT_NE(out.find("zefra --check"), std::string::npos) << out;
}

TEST(InputCheck, AResultFileLetterRNeedsIsNamedWhenMissing)
{
    test::CaseFolder folder;
    write_channel();
    test::write_file("control", "G 1 11 5 5 1\nW 1 35 5.0 101.0\nF 2 RW\n");
    std::string report;
    EXPECT_EQ(check(report), 0) << report;
    EXPECT_NE(report.find("  needed but not in the folder:\n    result (letter R; without it a run ends there with status -3)\n"), std::string::npos)
        << report;
}

}  // namespace
}  // namespace zefra
