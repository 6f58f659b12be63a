// The log opened at its first message: a routine with nothing to say leaves
// the log and the status buffer alone; one that writes appends, and a log
// that cannot be opened is reported as for a log opened at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/common/boogie.h"
#include "engine/common/run_account.h"
#include "engine/common/status.h"
#include "tests/support/case_folder.h"

namespace zefra {
namespace {

TEST(Boogie, OpenedAtTheFirstPrintOnly)
{
    test::CaseFolder folder;
    {
        Boogie log(Boogie::Mode::OnFirstPrint);
        EXPECT_FALSE(log.is_open());
    }
    EXPECT_FALSE(test::file_exists(LogFileName));

    test::write_file(LogFileName, "earlier\n");
    {
        Boogie log(Boogie::Mode::OnFirstPrint);
        log.print("first %d\n", 1);
        EXPECT_TRUE(log.is_open());
        log.print("second\n");
        log.close();
        log.print("after the close\n");  // a closed log stays closed
    }
    EXPECT_EQ(test::read_file(LogFileName), "earlier\nfirst 1\nsecond\n");
}

TEST(Boogie, UnopenableLogIsReportedAtTheFirstPrint)
{
    test::CaseFolder folder;
    std::filesystem::create_directory(LogFileName);
    Boogie log(Boogie::Mode::OnFirstPrint);
    EXPECT_STRNE(mc_message, LogOpenFailure);
    log.print("lost\n");
    EXPECT_FALSE(log.is_open());
    EXPECT_STREQ(mc_message, LogOpenFailure);
}

// A log this run cannot write still holds the last run's lines: the end
// line says that the log could not be written, not the earlier summary.
TEST(Boogie, EndLineOfARunWhoseLogCannotBeWritten)
{
    test::CaseFolder folder;
    reset_account();
    test::write_file(LogFileName, "zefra: W converged at iteration 120 (largest residual 9.9e-04) in 3 s\n");
    set_status(mc_message, LogOpenFailure);
    LogUnwritable = true;  // what every failed opening of the log sets
    EXPECT_EQ(end_of_run_line(-3, true), "zefra: cannot open file 'boogie' (exit status -3, seen by the shell as 253)");
    reset_account();
    EXPECT_FALSE(LogUnwritable);
}

}  // namespace
}  // namespace zefra
