/*
 * Turns one validation check into a tab-separated line of thirteen fields and appends it to the
 * file named by ZEFRA_VALIDATION_OUT. The fields are the running test's name, the topic, the case
 * text, the example and the quantity, then the measured and expected values, the tolerance kind
 * and size, the source, a 1 or 0 from within, and the calling file and line. Free text goes
 * through field, so that a tab or line end in it cannot add fields or lines. A file that cannot be
 * opened or fully written fails the calling test without stopping it.
 */
#include "tests/support/validation_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zefra::test {
namespace {

// The return after the switch covers a value outside the enumeration, so the function never falls
// off its end.
const char* topic_name(Topic t)
{
    switch (t) {
    case Topic::flow: return "flow";
    case Topic::turbulence: return "turbulence";
    case Topic::free_surface: return "free_surface";
    case Topic::flood: return "flood";
    case Topic::sediment: return "sediment";
    case Topic::morphology: return "morphology";
    case Topic::water_quality: return "water_quality";
    case Topic::depth_averaged: return "depth_averaged";
    }
    return "other";
}

// A field of the line: tabs and line ends would split it.
std::string field(std::string text)
{
    // Each tab, LF or CR is replaced rather than removed, so "A basin\twith a tab" becomes "A
    // basin with a tab" and the line keeps thirteen fields.
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string number(double v)
{
    char text[40];
    // %.17g writes enough significant digits for a double to parse back to the same value; 40
    // chars holds the longest such text, such as -1.2345678901234567e-308.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The source file as a path below the source folder.
std::string source_path(const char* file)
{
    // The ZEFRA_SOURCE_DIR prefix and its slash are cut only when the path starts with them:
    // <dir>/tests/support/x.cpp gives tests/support/x.cpp, and any other path comes back whole.
    const std::string path = file, root = std::string(ZEFRA_SOURCE_DIR) + "/";
    return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

}  // namespace

Validation::Validation(Topic topic, std::string what, std::string example) : topic_(topic), what_(std::move(what)), example_(std::move(example)) {}

bool within(double measured, double expected, Tolerance tolerance)
{
    // A relative tolerance scales by |expected|: expected -0.21 with relative 0.05 allows 0.0105,
    // so -0.2, which is 0.01 away, passes. With expected 0 only an exact 0 passes.
    const double allowed = tolerance.relative ? tolerance.value * std::fabs(expected) : tolerance.value;
    return std::fabs(measured - expected) <= allowed;
}

void Validation::record(const char* quantity, double measured, double expected, Tolerance tolerance, const char* source, const char* file,
                        int line) const
{
    const char* out = std::getenv("ZEFRA_VALIDATION_OUT");
    // An unset or empty variable returns before any text is built or any file opened.
    if (!out || !*out) return;
    // current_test_info is null outside a test body, hence the placeholder name.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "(outside a test)";
    const std::string text = field(name) + '\t' + topic_name(topic_) + '\t' + field(what_) + '\t' + field(example_) + '\t' + field(quantity) + '\t' +
                             number(measured) + '\t' + number(expected) + '\t' + (tolerance.relative ? "relative" : "absolute") + '\t' +
                             number(tolerance.value) + '\t' + field(source) + '\t' + (within(measured, expected, tolerance) ? "1" : "0") +
                             '\t' + source_path(file) + '\t' + std::to_string(line) + '\n';
    // One write of the whole line to a file opened for appending: the tests
    // that ctest runs side by side do not mix their lines.
    const int fd = ::open(out, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open the validation record file '" << out << "'";
        return;
    }
    const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
    // The descriptor is closed before the check, so it is released whether or not the write was
    // short.
    if (written != static_cast<ssize_t>(text.size())) ADD_FAILURE() << "cannot write to the validation record file '" << out << "'";
}

}  // namespace zefra::test
