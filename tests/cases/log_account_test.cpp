// What the log and the end line say about a run, through the program entry
// and the executable: the names of the residual columns, whether letter S
// converged and moved the bed, and the restart files it wrote.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "engine/common/interrupt.h"
#include "engine/state/state_run.h"

#include "tests/support/case_folder.h"
#include "tests/support/grids.h"
#include "tests/support/straight_channel.h"

namespace zefra {
namespace {

const std::string ResidualHeader =
    "Residuals (Resid:) of the equations 1 u, 2 v, 3 w, 4 pressure correction, 5 k, 6 epsilon; converged below ";

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(LogAccount, TheResidualColumnsAreNamedOnceForEachFlowLetter)
{
    test::CaseFolder folder;
    test::write_straight_channel(21, 8);
    const std::string channel = "G 1 21 8 6 1\nG 3 0 20 40 60 80 100\nW 1 35 10.0 101.0\nK 5 0 0 0 1 0 0\nK 1 15 1000\n";
    test::write_file("control", channel + "F 2 W\n");
    ASSERT_EQ(test::run_executable(), 1);
    std::string log = test::log_text();
    ASSERT_EQ(count(log, ResidualHeader), 1u) << test::log_tail();
    // The names stand on the line before the first "Iter:" line.
    const std::size_t header = log.find(ResidualHeader), first = log.find("Iter: 1,");
    EXPECT_LT(header, first);
    EXPECT_EQ(log.find('\n', header) + 1, first);
    EXPECT_NE(log.find(ResidualHeader + "1.0e-03\n"), std::string::npos);

    // Two flow letters, each with its own heading; nothing else between the
    // iteration lines changes.
    test::write_file("control", channel + "F 2 WW\n");
    ASSERT_EQ(test::run_executable(), 1);
    log = test::log_text();
    EXPECT_EQ(count(log, ResidualHeader), 2u);
    EXPECT_EQ(count(log, "Iter: 15,"), 2u);
}

// The trench channel of the morphology cases, 300 m of 5 m by 2 m columns.
std::string trench_channel(const std::string& extra)
{
    test::write_trench_channel_grid(true);
    return "G 1 61 4 8 1\nG 3 0 5 12 22 35 50 70 100\nW 1 40 13.2 101.910236\nW 2 7 1 11 21 31 41 51 61\nK 2 1 1\nK 5 0 0 0 1 0 0\n"
           "S 1 0.0003 0.04\nN 1 1 1.0\nB 1 1 61 1 4\n" +
           extra;
}

TEST(LogAccount, LetterSSaysWhetherItConvergedAndWhetherTheBedMoved)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    test::write_file("control", trench_channel("F 4 0.5 3000 1e-9\nI 1 5.0\nF 2 WIS\n"));
    ASSERT_EQ(test::run_executable(), 1) << test::log_tail();
    std::string line = test::last_stderr_line();
    EXPECT_NE(line.find("; S converged at iteration "), std::string::npos) << line;
    EXPECT_NE(line.find(", moved the bed by at most "), std::string::npos) << line;
    // The restart write names the files it made.
    const std::string log = test::log_text();
    EXPECT_NE(log.find("Have written conres.t file \nRestart files written: conres.new and fracres.new\n"), std::string::npos);
    EXPECT_TRUE(test::file_exists("conres.new"));
    EXPECT_TRUE(test::file_exists("fracres.new"));
    EXPECT_FALSE(test::file_exists("conres.t"));

    // Two iterations of F 4 do not converge the sediment.
    test::write_file("control", trench_channel("F 4 0.5 2 1e-9\nI 1 5.0\nF 2 WIS\n"));
    ASSERT_EQ(test::run_executable(), 1) << test::log_tail();
    line = test::last_stderr_line();
    EXPECT_NE(line.find("; S stopped at the iteration limit 2 of F 4, not converged (mean flux residual "), std::string::npos) << line;
    EXPECT_EQ(line.find("S converged"), std::string::npos) << line;

    // Gravel of 5 cm lies still under this flow: no bed change is claimed.
    test::write_file("control", trench_channel("S 1 0.05 0.9\nF 4 0.5 3000 1e-9\nI 1 0.0\nF 2 WIS\n"));
    ASSERT_EQ(test::run_executable(), 1) << test::log_tail();
    line = test::last_stderr_line();
    EXPECT_NE(line.find(", found no bed change: every bed cell is in balance"), std::string::npos) << line;
    EXPECT_EQ(line.find("moved the bed"), std::string::npos) << line;
}

// A signal that arrives while a letter runs, as the handler notes it: the
// sediment stops after its whole iteration, a letter without iterations
// before the next letter.
char interrupt_at = 0;

void note_signal_at_letter(char letter, int)
{
    if (letter == interrupt_at) InterruptSignal = SIGINT;
}

TEST(LogAccount, ASignalStopsTheSedimentAfterAWholeIterationAndLettersBetweenThem)
{
    ZEFRA_HEAVY_CASE();
    test::CaseFolder folder;
    const std::string control = trench_channel("F 4 0.5 3000 1e-9\nI 1 5.0\nF 2 WISM\n");
    interrupt_at = 'S';
    run_letter_observer = note_signal_at_letter;
    EXPECT_EQ(test::run_case(control), 130);
    clear_interrupt();
    std::string log = test::log_text();
    EXPECT_NE(log.find("\nzefra: interrupted at iteration 1 of letter S (largest residual "), std::string::npos) << test::log_tail();
    // The flow's result came before; no restart file of the sediment after.
    EXPECT_NE(log.find("; the files written before: result, sections.csv\n"), std::string::npos) << test::log_tail();
    EXPECT_FALSE(test::file_exists("conres.new"));

    interrupt_at = 'I';
    run_letter_observer = note_signal_at_letter;
    EXPECT_EQ(test::run_case(control), 130);
    clear_interrupt();
    log = test::log_text();
    EXPECT_NE(log.find("\nzefra: interrupted after letter I, before letter S; the files written before: result, sections.csv\n"), std::string::npos)
        << test::log_tail();
    run_letter_observer = nullptr;
}

}  // namespace
}  // namespace zefra
