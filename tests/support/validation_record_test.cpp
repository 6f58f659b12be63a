// The records of the validation page: one tab-separated line per check, in
// the file that ZEFRA_VALIDATION_OUT names, and nothing without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_folder.h"
#include "tests/support/validation_record.h"

namespace zefra {
namespace {

// Absolute 0.05 around 1.0 admits 1.04 but not 1.06.
TEST(ValidationRecord, WithinAnAbsoluteOrRelativeTolerance)
{
    EXPECT_TRUE(test::within(1.04, 1.0, test::absolute(0.05)));
    EXPECT_FALSE(test::within(1.06, 1.0, test::absolute(0.05)));
    EXPECT_TRUE(test::within(-0.2, -0.21, test::relative(0.05)));  // the share of |expected|
    // Relative 0.05 of |-0.22| allows 0.011, and -0.2 is 0.02 away.
    EXPECT_FALSE(test::within(-0.2, -0.22, test::relative(0.05)));
    EXPECT_TRUE(test::within(0.0, 0.0, test::relative(0.1)));
    // Expected 0 makes a relative tolerance allow nothing, so even 1e-12 is out.
    EXPECT_FALSE(test::within(1e-12, 0.0, test::relative(0.1)));
}

// Sets ZEFRA_VALIDATION_OUT while it lives, and gives back the value of the
// run that may be making the page.
class RecordFile {
public:
    // A null value unsets the variable, giving the case where record must write nothing.
    explicit RecordFile(const char* value)
    {
        // Whether the variable existed is kept apart from its text, so an empty value is restored
        // as empty rather than removed.
        if (const char* before = std::getenv("ZEFRA_VALIDATION_OUT")) before_ = before, had_ = true;
        if (value)
            ::setenv("ZEFRA_VALIDATION_OUT", value, 1);
        else
            ::unsetenv("ZEFRA_VALIDATION_OUT");
    }
    // Runs on every exit from the scope, including an ASSERT that returns early, so a run
    // producing the page keeps its output path for the tests after this one.
    ~RecordFile()
    {
        if (had_)
            ::setenv("ZEFRA_VALIDATION_OUT", before_.c_str(), 1);
        else
            ::unsetenv("ZEFRA_VALIDATION_OUT");
    }

private:
    std::string before_;
    bool had_ = false;
};

// Splits on tabs only; the newline was already taken off by the getline that read the line.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
    return out;
}

TEST(ValidationRecord, OneLinePerCheckWithTheTestAndThePlaceOfTheCall)
{
    test::CaseFolder folder;
    const std::string path = folder.path() + "/records";
    {
        RecordFile file(path.c_str());
        // The tab in the description must come out as a space instead of splitting the row.
        const test::Validation basin{test::Topic::free_surface, "A basin\twith a tab", "bend90"};
        basin.record("rise, m", 0.1003, 0.1, test::relative(0.01), "Q t / A");
        // Taken on the line after the call, so the recorded line equals this minus one: the
        // default argument __builtin_LINE gives the caller's line.
        const int line = __LINE__ - 1;
        basin.record("fall, m", -0.2, -0.1, test::absolute(0.05), "Q t / A");
        std::istringstream text(test::read_file(path));
        std::string first, second, third;
        ASSERT_TRUE(std::getline(text, first));
        ASSERT_TRUE(std::getline(text, second));
        // Each record appends exactly one line.
        EXPECT_FALSE(std::getline(text, third));
        const std::vector<std::string> a = fields(first), b = fields(second);
        // Thirteen fields show the tab in the description was replaced and no field was lost.
        ASSERT_EQ(a.size(), 13u) << first;
        ASSERT_EQ(b.size(), 13u) << second;
        EXPECT_EQ(a[0], "ValidationRecord.OneLinePerCheckWithTheTestAndThePlaceOfTheCall");
        EXPECT_EQ(a[1], "free_surface");
        EXPECT_EQ(a[2], "A basin with a tab");
        EXPECT_EQ(a[3], "bend90");
        EXPECT_EQ(a[4], "rise, m");
        // The exact comparison after stod holds only because %.17g writes every digit.
        EXPECT_EQ(std::stod(a[5]), 0.1003);  // every digit of the measured value
        EXPECT_EQ(std::stod(a[6]), 0.1);
        EXPECT_EQ(a[7], "relative");
        EXPECT_EQ(std::stod(a[8]), 0.01);
        EXPECT_EQ(a[9], "Q t / A");
        // 0.0003 away where 0.01 * 0.1 = 0.001 is allowed.
        EXPECT_EQ(a[10], "1");
        // The path with the source folder prefix cut off by source_path.
        EXPECT_EQ(a[11], "tests/support/validation_record_test.cpp");
        EXPECT_EQ(a[12], std::to_string(line));
        EXPECT_EQ(b[4], "fall, m");
        EXPECT_EQ(b[7], "absolute");
        EXPECT_EQ(b[10], "0");  // 0.1 away where 0.05 is allowed
    }
    {
        // Without the variable nothing is written anywhere.
        RecordFile none(nullptr);
        // The file written by the first block must come out unchanged.
        const std::string before = test::read_file(path);
        // A case with no example folder takes the default empty third argument.
        test::Validation{test::Topic::flow, "a channel"}.record("depth, m", 1.0, 1.0, test::absolute(0.0), "normal depth");
        EXPECT_EQ(test::read_file(path), before);
        // The records file from the first block stays the only entry: the unset variable left the
        // case folder without any new file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator{}), 1);
    }
}

}  // namespace
}  // namespace zefra
