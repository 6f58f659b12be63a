// The folders under engine/ are layers: a file may include its own folder and
// the folders before it in `layers`, never one after it, so that each layer
// can be read, tested and changed knowing only what lies below it.  The
// order is the one the README's Layout section shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace zefra {
namespace {

const std::vector<std::string> layers = {"common",  "state",  "grid",   "turbulence", "input",   "output",
                                         "startup", "flow3d", "flow2d", "sediment",   "quality", "driver"};

int rank_of(const std::string& folder)
{
    const auto it = std::find(layers.begin(), layers.end(), folder);
    return it == layers.end() ? -1 : static_cast<int>(it - layers.begin());
}

// The file a line includes by #include "...", or "" for any other line
// (system headers included).
std::string quoted_include(const std::string& line)
{
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]*)\")");
    std::smatch m;
    return std::regex_search(line, m, include) ? m[1].str() : "";
}

// What is wrong with one line of a file in `folder`, or "" when nothing is:
// an engine include must name its folder (a bare "slabs.h" would hide where
// it points) and that folder must not come later in the order.
std::string include_fault(const std::string& folder, const std::string& line)
{
    const std::string target = quoted_include(line);
    if (target.empty()) return "";
    static const std::regex engine(R"(^engine/([^/]+)/)");
    std::smatch e;
    if (!std::regex_search(target, e, engine)) return "includes \"" + target + "\", not a path under engine/";
    const int own = rank_of(folder), theirs = rank_of(e[1]);
    if (theirs < 0) return "includes \"" + target + "\" from a folder outside the layer order";
    if (theirs > own) return "includes \"" + target + "\", a layer above " + folder + "/";
    return "";
}

TEST(Layout, CheckNamesIncludesThatPointUp)
{
    EXPECT_EQ(include_fault("flow3d", "#include \"engine/grid/slabs.h\""), "");
    EXPECT_EQ(include_fault("grid", "#include \"engine/grid/metric.h\""), "");
    EXPECT_EQ(include_fault("grid", "#include <vector>"), "");
    EXPECT_EQ(include_fault("turbulence", "#include \"engine/flow3d/slabs.h\""),
              "includes \"engine/flow3d/slabs.h\", a layer above turbulence/");
    EXPECT_EQ(include_fault("startup", "  #  include \"engine/driver/entry.h\"  // the entry"),
              "includes \"engine/driver/entry.h\", a layer above startup/");
    EXPECT_NE(include_fault("flow3d", "#include \"slabs.h\""), "");
    EXPECT_NE(include_fault("flow3d", "#include \"engine/plugins/x.h\""), "");
}

TEST(Layout, IncludesPointOnlyDownTheLayers)
{
    const std::filesystem::path engine = std::filesystem::path(ZEFRA_SOURCE_DIR) / "engine";
    int files = 0, includes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(engine)) {
        if (!entry.is_regular_file()) continue;
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), engine);
        const std::string folder = relative.begin()->string();
        EXPECT_GE(rank_of(folder), 0) << "engine/" << folder << "/ has no place in the layer order";
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            if (quoted_include(line).empty()) continue;
            ++includes;
            EXPECT_EQ(include_fault(folder, line), "") << "engine/" << relative.string() << ":" << n;
        }
        ++files;
    }
    // The walk found the engine: an empty or misplaced folder checks nothing.
    EXPECT_GT(files, 100);
    EXPECT_GT(includes, 500);
}

}  // namespace
}  // namespace zefra
