// Ctrl-C and SIGTERM through the executable: the run stops after a whole
// iteration with its own status and end line, lists the files it wrote
// before, and leaves no plot file that passes for a converged flow.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "engine/common/interrupt.h"
#include "engine/state/state_run.h"
#include "tests/support/case_folder.h"
#include "tests/support/straight_channel.h"

namespace zefra {
namespace {

// A channel of 21 x 8 node lines without the block correction: it takes
// thousands of iterations, so a signal finds it iterating.  The log shows
// every tenth iteration, the plot file is written every 50th.
const std::string LongChannel = "G 1 21 8 6 1\nG 3 0 20 40 60 80 100\nW 1 35 10.0 101.0\nK 1 400000 1000\nF 53 10 50 1 1\n";

// Whether the log shows iteration `iteration` of the running case.
bool log_shows(long iteration)
{
    return test::log_text().find("Iter: " + std::to_string(iteration) + ",") != std::string::npos;
}

// Starts zefra in the current folder (standard error to zefra.stderr), waits
// until its log shows iteration `iteration`, sends `signal` and returns the
// exit status; -1 when the log never showed it, -2 when a signal ended the
// process.
int interrupted_run(long iteration, int signal)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* err = std::freopen("zefra.stderr", "w", stderr);
        if (!err) _exit(99);
        execl(ZEFRA_EXE, "zefra", static_cast<char*>(nullptr));
        _exit(98);
    }
    if (pid < 0) return -3;
    // Polled rather than slept: a loaded machine may take long to start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool seen = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (log_shows(iteration)) {
            seen = true;
            break;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) return -1;  // it ended on its own
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, signal);
    waitpid(pid, &status, 0);
    if (!seen) return -1;
    if (!WIFEXITED(status)) return -2;
    return WEXITSTATUS(status);
}

// The iteration and the files the end line names.
struct EndLine {
    long iteration = -1;
    std::string letter, files;
};

EndLine parse_end_line(const std::string& line)
{
    static const std::regex pattern(
        R"(zefra: interrupted at (?:iteration|time step) (\d+) of letter ([A-Z]) \(largest residual [0-9.e+-]+\); the files written before: (.*))");
    std::smatch m;
    EndLine e;
    if (std::regex_match(line, m, pattern)) e = {std::stol(m[1]), m[2], m[3]};
    return e;
}

// The iteration a plot title calls intermediate, -1 when it does not.
long intermediate_iteration(const std::string& title)
{
    static const std::regex pattern(R"(\(intermediate, iteration (\d+), not converged\))");
    std::smatch m;
    return std::regex_search(title, m, pattern) ? std::stol(m[1]) : -1;
}

// The second line of a file (the title of a VTK file), the first of a
// Tecplot file.
std::string line_of(const std::string& name, int n)
{
    std::string text = test::read_file(name);
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

bool temporary_files_left()
{
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".tmp") return true;
    return false;
}

TEST(Interrupt, CtrlCStopsTheFlowAfterAWholeIterationAndListsTheFilesWrittenBefore)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    test::write_straight_channel(21, 8);
    test::write_file("control", "T interrupted channel\n" + LongChannel + "F 48 10\nF 2 WM\n");
    ASSERT_EQ(interrupted_run(120, SIGINT), 130) << test::read_file("zefra.stderr") << test::log_tail();

    const std::string line = test::last_stderr_line();
    const EndLine end = parse_end_line(line);
    ASSERT_GE(end.iteration, 120) << line;
    EXPECT_EQ(end.letter, "W");
    // The end line closes the log as it closes standard error.
    EXPECT_EQ(test::last_line(test::log_text()), line);
    // Intermediate plots of iterations 50, 100, ... were written; letter M,
    // which would write the final one, never ran.
    EXPECT_EQ(end.files, "ParaView3.vtk");
    const std::string title = line_of("ParaView3.vtk", 2);
    const long shown = intermediate_iteration(title);
    EXPECT_GE(shown, 100) << title;
    EXPECT_LE(shown, end.iteration) << "a plot written after the signal: " << title;
    EXPECT_EQ(shown % 50, 0) << title;
    EXPECT_EQ(title.rfind("ZEFRA 1  interrupted channel (intermediate", 0), 0u) << title;
    EXPECT_FALSE(test::file_exists("result"));
    EXPECT_FALSE(temporary_files_left());
    EXPECT_NE(test::log_text().find("Interrupted by SIGINT at iteration " + std::to_string(end.iteration) + " of letter W"), std::string::npos);
}

TEST(Interrupt, SigtermStopsTheDepthAveragedSolverWithItsOwnStatus)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    test::write_straight_channel(21, 8);
    test::write_file("control", LongChannel + "F 48 8\nF 2 DM\n");
    ASSERT_EQ(interrupted_run(60, SIGTERM), 143) << test::read_file("zefra.stderr") << test::log_tail();

    const std::string line = test::last_stderr_line();
    const EndLine end = parse_end_line(line);
    ASSERT_GE(end.iteration, 60) << line;
    EXPECT_EQ(end.letter, "D");
    EXPECT_EQ(test::last_line(test::log_text()), line);
    EXPECT_EQ(end.files, "tecplot3.dat");
    const std::string title = line_of("tecplot3.dat", 1);
    const long shown = intermediate_iteration(title);
    EXPECT_GE(shown, 50) << title;
    EXPECT_LE(shown, end.iteration) << title;
    EXPECT_FALSE(temporary_files_left());
    EXPECT_NE(test::log_text().find("Interrupted by SIGTERM at iteration "), std::string::npos);
}

// A transient run stops after a whole time step; its plots are the flow of
// their time, not intermediate states of a solution.
TEST(Interrupt, TransientRunStopsAfterAWholeTimeStep)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    test::write_straight_channel(21, 8);
    test::write_file("control", "T transient\n" + LongChannel + "F 33 1 2\nF 48 10\nF 2 W\n");
    ASSERT_EQ(interrupted_run(120, SIGTERM), 143) << test::log_tail();
    const std::string line = test::last_stderr_line();
    EXPECT_EQ(line.rfind("zefra: interrupted at time step ", 0), 0u) << line;
    const EndLine end = parse_end_line(line);
    EXPECT_GE(end.iteration, 120) << line;
    EXPECT_EQ(end.files, "sections.csv, ParaView3.vtk");  // the section table holds the steps before
    EXPECT_EQ(line_of("ParaView3.vtk", 2), "ZEFRA 1  transient  ");
}

// Letter W of a run set up for the transient morphology (F 37 1) is a run
// letter all the same: it stops, not only the steps of letter S.
TEST(Interrupt, FlowLetterOfATransientMorphologyRunStops)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    test::write_straight_channel(21, 8);
    test::write_file("control", LongChannel + "F 37 1\nF 2 WM\n");
    ASSERT_EQ(interrupted_run(1, SIGINT), 130) << test::log_tail();
    const std::string line = test::last_stderr_line();
    EXPECT_TRUE(std::regex_search(line, std::regex(R"(^zefra: interrupted at iteration \d+ of letter W \(largest residual )"))) << line;
}

TEST(Interrupt, ASignalBeforeAnyFileIsWrittenSaysSo)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    test::write_straight_channel(21, 8);
    // No plot before iteration 100000.
    test::write_file("control", "G 1 21 8 6 1\nG 3 0 20 40 60 80 100\nW 1 35 10.0 101.0\nK 1 400000 1000\nF 53 10 100000 1 1\nF 2 W\n");
    ASSERT_EQ(interrupted_run(20, SIGINT), 130) << test::log_tail();
    const std::string line = test::last_stderr_line();
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(zefra: interrupted at iteration \d+ of letter W \(largest residual [0-9.e+-]+\); no file written before)")))
        << line;
    EXPECT_FALSE(test::file_exists("result"));
}

// A signal noted while the last letter writes its files: what it finishes
// after the signal is not kept, and the run does not end as a normal one.
void signal_at_letter_m(char letter, int)
{
    if (letter == 'M') InterruptSignal = SIGTERM;
}

TEST(Interrupt, FilesFinishedAfterTheSignalAreNotKept)
{
    test::CaseFolder folder;
    test::write_straight_channel(21, 8);
    run_letter_observer = signal_at_letter_m;
    const int status = test::run_case("G 1 21 8 6 1\nG 3 0 20 40 60 80 100\nW 1 35 10.0 101.0\nK 5 0 0 0 1 0 0\nF 2 WM\n");
    clear_interrupt();
    run_letter_observer = nullptr;
    EXPECT_EQ(status, 143);
    const std::string log = test::log_text();
    EXPECT_NE(log.find("\nzefra: interrupted at the end of letter M; the files written before: result, sections.csv\n"), std::string::npos) << test::log_tail();
    // The result of W is there, whole; the rewrite of letter M left nothing.
    EXPECT_NE(test::read_file("result").find("Results from ZEFRA - flow, iter = "), std::string::npos);
    EXPECT_FALSE(temporary_files_left());
}

// Without a signal: the plots written during the iterations are marked, the
// one of the converged flow carries the run's title alone, and one written
// at the iteration limit says that it is not converged.
TEST(IntermediatePlots, OnlyTheConvergedFlowCarriesThePlainTitle)
{
    test::CaseFolder folder;
    test::write_straight_channel(21, 8);
    const std::string channel = "T plain\nG 1 21 8 6 1\nG 3 0 20 40 60 80 100\nW 1 35 10.0 101.0\nK 5 0 0 0 1 0 0\nF 48 10\nF 2 W\n";
    test::write_file("control", channel + "F 53 10 20 1 1\n");
    ASSERT_EQ(test::run_executable(), 1);
    ASSERT_TRUE(test::converged()) << test::log_tail();
    // The title as the T data set gives it, blanks and all.
    EXPECT_EQ(line_of("ParaView3.vtk", 2), "ZEFRA 1  plain  ");

    // Stopped at iteration 30: the write of iteration 20 was intermediate,
    // the last one says why it is not a result either.
    test::write_file("control", channel + "F 53 10 20 1 1\nK 1 30 1000\n");
    ASSERT_EQ(test::run_executable(), 1);
    EXPECT_EQ(line_of("ParaView3.vtk", 2), "ZEFRA 1  plain (iteration limit 30, not converged) ");

    // Tecplot's title says it the same way, written at iteration 20 of 25.
    test::write_file("control", channel + "F 53 10 20 1 1\nK 1 25 1000\nF 48 8\n");
    ASSERT_EQ(test::run_executable(), 1);
    EXPECT_EQ(line_of("tecplot3.dat", 1), "TITLE = \" plain (iteration limit 25, not converged)\"");
}

}  // namespace
}  // namespace zefra
