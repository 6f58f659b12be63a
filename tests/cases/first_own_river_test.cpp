// The README's section "Your first own river", followed step by step through
// the grid tool and the executable: the commands and the control file are
// taken from the README itself, and every figure it quotes is measured again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_folder.h"
#include "tests/support/validation_record.h"

namespace zefra {
namespace {

// The README's section, from its heading to the next one.
std::string section()
{
    const std::string readme = test::read_file(std::string(ZEFRA_SOURCE_DIR) + "/README.md");
    const std::size_t start = readme.find("## Your first own river");
    if (start == std::string::npos) return "";
    return readme.substr(start, readme.find("\n## ", start + 1) - start);
}

// The indented block (four blanks) that follows `marker` in `text`, without
// its indentation.
std::string block_after(const std::string& text, const std::string& marker)
{
    std::size_t at = text.find(marker);
    if (at == std::string::npos) return "";
    at = text.find("\n    ", at);
    std::string block;
    std::istringstream lines(text.substr(at + 1));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("    ", 0) != 0) break;
        block += line.substr(4) + "\n";
    }
    return block;
}

// Runs a shell command in the current folder; its standard output.
std::string shell(const std::string& command, int& status)
{
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    status = pipe ? pclose(pipe) : -1;
    return text;
}

// The numbers of the last line of the log that starts with `start`.
std::vector<double> numbers_of_last(const std::string& start)
{
    const std::string log = test::log_text();
    const std::size_t at = log.rfind(start);
    std::vector<double> numbers;
    if (at == std::string::npos) return numbers;
    std::string line = log.substr(at, log.find('\n', at) - at);
    for (char& c : line)
        if (c == ',' || c == ':' || c == '(' || c == ')') c = ' ';
    std::istringstream words(line);
    for (std::string w; words >> w;) {
        char* end = nullptr;
        const double v = std::strtod(w.c_str(), &end);
        if (end != w.c_str() && *end == '\0') numbers.push_back(v);
    }
    return numbers;
}

// One row of `sections.csv`, by the names of its header.
using Row = std::map<std::string, double>;

std::vector<Row> section_rows()
{
    std::istringstream lines(test::read_file("sections.csv"));
    std::string line;
    std::vector<std::string> names;
    if (std::getline(lines, line)) {
        std::istringstream cells(line);
        for (std::string name; std::getline(cells, name, ',');) names.push_back(name);
    }
    std::vector<Row> rows;
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        Row row;
        std::size_t n = 0;
        for (std::string cell; std::getline(cells, cell, ',') && n < names.size(); ++n) row[names[n]] = std::atof(cell.c_str());
        rows.push_back(row);
    }
    return rows;
}

// The README's grid command, run here: after its `mkdir ... && cd ...` line,
// its continued lines joined, the tool taken from the source tree.
std::string grid_command(const std::string& text)
{
    std::string command = block_after(text, "**1. The grid.**");
    command = command.substr(command.find('\n') + 1);
    for (std::size_t at; (at = command.find("\\\n")) != std::string::npos;) command.replace(at, 2, "");
    command.replace(command.find("../tools/"), 9, std::string(ZEFRA_SOURCE_DIR) + "/tools/");
    return command;
}

TEST(YourFirstOwnRiver, FollowsTheReadme)
{
    ZEFRA_HEAVY_CASE();
    int status = 0;
    shell("python3 --version >/dev/null 2>&1", status);
    if (status != 0) GTEST_SKIP() << "python3 runs the grid tool";
    const std::string text = section();
    ASSERT_FALSE(text.empty());
    test::CaseFolder folder;

    // 1. The grid tool prints what the README shows.
    const std::string shown = block_after(text, "**1. The grid.**");
    ASSERT_EQ(shown.rfind("mkdir myriver && cd myriver\n", 0), 0u) << shown;
    const std::string command = grid_command(text);
    const std::string printed = shell(command, status);
    ASSERT_EQ(status, 0) << command;
    EXPECT_EQ(printed, block_after(text, "--strickler 32 --discharge 35\n"));

    // 2. and 3. The control file of the README starts; the check shows the start-up.
    const std::string control = block_after(text, "**2. The control file**");
    ASSERT_NE(control.find("W 1 32 35.0 101.824\n"), std::string::npos) << control;
    test::write_file("control", control);
    std::string report;
    EXPECT_EQ(test::run_executable("--check", &report), 0) << report;
    std::istringstream startup(block_after(text, "**3. Check it.**"));
    for (std::string line; std::getline(startup, line);) EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;

    // 4. The flow converges at its normal depth; the section table shows it.
    ASSERT_EQ(test::run_executable(), 1);
    std::string end = test::last_stderr_line();
    const std::string quoted = block_after(text, "**4. Run it.**");
    const std::size_t seconds = end.find(") in ");
    ASSERT_NE(seconds, std::string::npos) << end;
    EXPECT_EQ(end.substr(0, seconds), quoted.substr(0, quoted.find(") in "))) << end;
    EXPECT_EQ(end.substr(end.find("; wrote")), quoted.substr(quoted.find("; wrote"), quoted.size() - quoted.find("; wrote") - 1));
    const std::vector<Row> sections = section_rows();
    ASSERT_EQ(sections.size(), 61u);
    const test::Validation river{test::Topic::free_surface, "The README's first own river: trapezoidal, 600 m, Q = 35 m3/s, Strickler 32"};
    for (const Row& r : sections) {
        river.record("discharge of every section, m3/s", r.at("discharge_m3s"), 35.0, test::relative(1e-3), "continuity: the inflow");
        river.record("largest depth of every section, m", r.at("max_depth_m"), 2.064, test::relative(0.012), "Manning-Strickler normal depth");
    }
    for (const Row& r : sections) EXPECT_NEAR(r.at("discharge_m3s") / 35.0, 1.0, 1e-3) << r.at("i");  // the convergence criterion
    EXPECT_NEAR(sections[0].at("discharge_m3s"), 34.99, 0.005);
    EXPECT_NEAR(sections[0].at("max_depth_m"), 2.040, 0.0005);
    EXPECT_NEAR(sections[30].at("max_depth_m"), 2.050, 0.0005);
    EXPECT_NEAR(sections[60].at("max_depth_m"), 2.064, 0.0005);
    for (const Row& r : sections) EXPECT_NEAR(r.at("max_depth_m") / 2.064, 1.0, 0.012) << r.at("i");  // the normal depth

    // 5. The load the reach carries: fed with its own outflow.
    const std::string sand = "S 1 0.00035 0.052\nN 1 1 1.0\nB 1 1 61 1 21\n";
    ASSERT_EQ(block_after(text, "**5. The sediment the reach carries.**"), sand + "F 174 0 1\nF 2 WIS\n");
    std::string sediment = control;
    sediment.replace(sediment.find("F 2 W\n"), 6, sand + "F 174 0 1\nF 2 WIS\n");
    test::write_file("control", sediment);
    ASSERT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::last_stderr_line().find("S converged at iteration 22 "), std::string::npos) << test::last_stderr_line();
    const std::vector<double> fluxes = numbers_of_last(" l=1: Trapped:");
    ASSERT_GE(fluxes.size(), 3u) << test::log_tail();
    EXPECT_NEAR(fluxes[1], 14.38, 0.005);  // in (fluxes[0] is what the reach traps)
    EXPECT_NEAR(fluxes[2], 14.15, 0.005);  // out
    const std::vector<double> estimate = numbers_of_last("Initial bed material load is ");
    ASSERT_FALSE(estimate.empty());
    EXPECT_NEAR(estimate[0], 18.96, 0.005);
    EXPECT_NEAR(estimate[0] / fluxes[2], 1.34, 0.005);

    // 6. One bed change at that load: the reach is in balance.
    sediment.replace(sediment.find("F 174 0 1\nF 2 WIS\n"), 18, "I 1 14.15\nF 2 WISB\n");
    test::write_file("control", sediment);
    ASSERT_EQ(test::run_executable(), 1);
    EXPECT_NE(test::last_stderr_line().find("B moved the bed by at most 0.0164 m"), std::string::npos) << test::last_stderr_line();
    EXPECT_NE(test::read_file("loggfil").find("T  3002.3"), std::string::npos);
    std::istringstream changes(test::read_file("loggfil"));
    double low = 1e9, high = -1e9, sum = 0.0;
    int cells = 0;
    for (std::string line; std::getline(changes, line);) {
        int i, j;
        double dz;
        if (std::sscanf(line.c_str(), "a %d %d %lf", &i, &j, &dz) != 3) continue;
        low = std::min(low, dz);
        high = std::max(high, dz);
        sum += dz;
        ++cells;
    }
    EXPECT_EQ(cells, 60 * 20);
    EXPECT_NEAR(low, -0.022, 0.0005);
    EXPECT_NEAR(high, 0.010, 0.0005);
    EXPECT_NEAR(sum / cells, 0.0, 0.0005);
    const std::vector<Row> loads = section_rows();
    ASSERT_EQ(loads.size(), 61u);
    EXPECT_NEAR(loads[0].at("load_size1_kgs"), 14.08, 0.005);
    EXPECT_NEAR(loads[60].at("load_size1_kgs"), 14.15, 0.005);
    EXPECT_NEAR(loads[60].at("load_size1_kgs"), fluxes[2], 0.005);  // the outflow of the balance
    EXPECT_TRUE(test::file_exists("koordina.new"));
}

// The advice for long deep reaches on this river of 1:2 banks over dry
// shelves: every factor rising to 0.95 with k and epsilon joined.  Over the
// banks and shelves (columns shallower than a quarter of the deepest of
// their section) the relaxation stays at 0.8; at 0.95 there the flow stalls
// at residuals of 10 and more.  The river converges to the same normal depth,
// in more iterations than at 0.8 (372 against 225): the advice is for deep
// reaches.
TEST(YourFirstOwnRiver, ConvergesWithTheAdviceForLongReaches)
{
    ZEFRA_HEAVY_CASE();
    int status = 0;
    shell("python3 --version >/dev/null 2>&1", status);
    if (status != 0) GTEST_SKIP() << "python3 runs the grid tool";
    const std::string text = section();
    test::CaseFolder folder;
    const std::string command = grid_command(text);
    shell(command, status);
    ASSERT_EQ(status, 0) << command;
    std::string control = block_after(text, "**2. The control file**");
    control.replace(control.find("F 2 W\n"), 6, "K 10 N\nK 3 0.95 0.95 0.95 0.1 0.95 0.95\nK 7 J 30\nK 1 1000 5\nF 2 W\n");
    test::write_file("control", control);
    ASSERT_EQ(test::run_executable(), 1);
    long iterations = 0;
    ASSERT_EQ(std::sscanf(test::last_stderr_line().c_str(), "zefra: W converged at iteration %ld", &iterations), 1) << test::last_stderr_line();
    EXPECT_LE(iterations, 420);
    const std::vector<Row> sections = section_rows();
    ASSERT_EQ(sections.size(), 61u);
    for (const Row& r : sections) {
        EXPECT_NEAR(r.at("discharge_m3s") / 35.0, 1.0, 1e-3) << r.at("i");
        EXPECT_NEAR(r.at("max_depth_m") / 2.064, 1.0, 0.012) << r.at("i");
    }
    EXPECT_NEAR(sections[0].at("max_depth_m"), 2.040, 0.001);
}

}  // namespace
}  // namespace zefra
