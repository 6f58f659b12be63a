// The lines of `timeo`: the flow solver's and the transient morphology's,
// and those of the water-quality components with their section and column
// means.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/time_series.h"
#include "engine/output/timeo_file.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_quality.h"
#include "engine/state/state_tables.h"
#include "tests/support/case_folder.h"
#include "tests/support/grids.h"

namespace zefra {
namespace {

TEST(TimeoFile, LinesOfTheFlowAndOfTheMorphology)
{
    test::CaseFolder folder;
    // A transient run with temperature (F 49) and one print request.
    ASSERT_FALSE(test::read_control(test::control_with("F 33 2.0 1\nF 49 1\n", 6, 5, 4, 2)).has_value()) << test::log_text();
    test::write_file("timei", "O 10 2 u 2 2 2 t 2 2 2\n");
    ASSERT_EQ(ReadTimes(), 0);
    xvel[2][2][2] = 0.5;
    temp[2][2][2] = 12.0;
    ASSERT_TRUE(create_timeo());
    stime = 20.0;  // inside the request's window
    ASSERT_TRUE(append_timeo_line());
    ASSERT_TRUE(append_timeo_line(TimeoLine::Morphology));  // no temperature there
    stime = 5.0;   // before it: the flow line takes the last request, the morphology line none
    ASSERT_TRUE(append_timeo_line());
    ASSERT_TRUE(append_timeo_line(TimeoLine::Morphology));
    EXPECT_EQ(test::read_file("timeo"),
              "2.0000e+01 5.000000e-01 1.200000e+01 \n"
              "2.0000e+01 5.000000e-01 \n"
              "5.0000e+00 5.000000e-01 1.200000e+01 \n"
              "5.0000e+00 \n");
}

// A component line on cells of 1 x 1 x 0.5 m in a column of two cells: the
// value of a cell (q), the mean of a section (Q) and of a column (L); the flow
// letter u and a component index beyond the run's write nothing.
TEST(TimeoFile, ComponentLinesOfTheLastRequestWhenNoneIsActive)
{
    test::CaseFolder folder;
    NoComponents = 2;
    test::box_grid(3, 3, 3, 1.0, 1.0, 0.5);
    comp[1].fill(0.0);
    comp[1][2][2][2] = 3.0, comp[1][2][2][3] = 1.0;  // column (2, 2)
    comp[1][2][3][2] = 6.0, comp[1][2][3][3] = 2.0;  // column (2, 3)
    TimePrintNo = 2;
    TimePrint[0] = TimePrint[1] = TimePrintRecord{};
    TimePrint[0].start = 0.0, TimePrint[0].end = 5.0, TimePrint[0].count = 1;
    TimePrint[0].points[0] = {'q', 2, 2, 2, 1};
    TimePrint[1].start = 5.0, TimePrint[1].end = 8.0, TimePrint[1].count = 5;
    TimePrint[1].points[0] = {'q', 2, 2, 3, 1};
    TimePrint[1].points[1] = {'u', 2, 2, 2, 0};
    TimePrint[1].points[2] = {'L', 2, 3, 0, 1};
    TimePrint[1].points[3] = {'Q', 2, 0, 0, 1};
    TimePrint[1].points[4] = {'q', 2, 2, 2, 2};
    stime = 2.0;
    ASSERT_TRUE(append_component_timeo_line());
    stime = 10.0;  // after both windows: the last request
    ASSERT_TRUE(append_component_timeo_line());
    EXPECT_EQ(test::read_file(TimeSeriesOutputFile), "2.0000e+00 3.000000e+00 \n1.0000e+01 1.000000e+00 4.000000e+00 3.000000e+00 \n");
}

}  // namespace
}  // namespace zefra
