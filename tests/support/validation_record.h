// Test support: the rows of the validation page (docs/validation.md).  A
// physics check records what it compares, next to its assertion: the value
// the run gave, the value hydraulics expects, the tolerance the assertion
// allows and where the expected value comes from.  With the environment
// variable ZEFRA_VALIDATION_OUT naming a file (an absolute path: the cases
// change the working folder), every record is appended to it as one
// tab-separated line; without it a record costs nothing.  The page is made
// from those lines by tools/validation_page.py, which also checks that every
// record in the test sources has its row.
#pragma once

#include <string>

namespace zefra::test {

// The section of the page a check belongs to.
enum class Topic { flow, turbulence, free_surface, flood, sediment, morphology, water_quality, depth_averaged };

// |measured - expected| <= value (absolute) or <= value * |expected| (relative).
struct Tolerance {
    bool relative;
    double value;
};
constexpr Tolerance absolute(double value) { return {false, value}; }
constexpr Tolerance relative(double value) { return {true, value}; }

// One case of the page: its topic, a line that says what runs, and the
// example folder it copies (its pictures are linked), if any.
class Validation {
public:
    Validation(Topic topic, std::string what, std::string example = "");

    // `quantity` is a string literal: the page check finds it in the source.
    // A check inside a loop records every point; the page shows the worst.
    // The place of the call comes with it (the compilers' builtins: the
    // libstdc++ of the thread-checker build's clang has no source_location).
    void record(const char* quantity, double measured, double expected, Tolerance tolerance, const char* source, const char* file = __builtin_FILE(),
                int line = __builtin_LINE()) const;

private:
    Topic topic_;
    std::string what_, example_;
};

// Whether `measured` lies within `tolerance` of `expected`.
bool within(double measured, double expected, Tolerance tolerance);

}  // namespace zefra::test
