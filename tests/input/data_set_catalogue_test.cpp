// The data-set catalogue against the reader it describes: the reference file
// is the generator's output, every data set the reader knows has an entry and
// every entry is known, each example is accepted, and a value just outside a
// limit of the catalogue is refused with the entry's message while one just
// inside is not.  The run letters and plot codes are held against the run
// driver and the plot writer.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/run_exit.h"
#include "engine/input/data_set_catalogue.h"
#include "engine/input/data_sets.h"
#include "engine/state/state_quality.h"
#include "engine/state/state_run.h"
#include "tests/support/case_folder.h"

namespace zefra {
namespace {

// The grid the examples of the catalogue are written for.
constexpr int X = 12, Y = 8, Z = 5, L = 1;
constexpr const char* Unknown = "is no data set of this engine";

std::string with_grid(const DataSetEntry& e, const std::string& lines)
{
    if (e.letter == 'G' && e.number == 1) return lines + "\n";
    return test::control_with(lines + "\n", X, Y, Z, L);
}

struct Outcome {
    std::optional<int> status;
    std::string log;
};

// Reads a control file in a fresh folder; the thread count that F 206 may
// set is given back afterwards.
Outcome read(const std::string& control)
{
    const int threads = omp_get_max_threads();
    test::CaseFolder folder;
    Outcome o;
    o.status = test::read_control(control);
    o.log = test::log_text();
    omp_set_num_threads(threads);
    return o;
}

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(DataSetCatalogue, ReferenceFileIsTheGeneratorsOutput)
{
    const std::string file = test::read_file(std::string(ZEFRA_SOURCE_DIR) + "/docs/data_sets.md");
    EXPECT_TRUE(file == data_set_reference())
        << "docs/data_sets.md differs from the catalogue; regenerate it with: build/zefra --data-sets > docs/data_sets.md";
}

TEST(DataSetCatalogue, ExecutablePrintsTheReferenceAndTouchesNoFile)
{
    test::CaseFolder folder;
    std::string out;
    EXPECT_EQ(test::run_executable("--data-sets", &out), 0);
    EXPECT_EQ(out, data_set_reference());
    EXPECT_FALSE(test::file_exists("control"));
    EXPECT_FALSE(test::file_exists("boogie"));
}

TEST(DataSetCatalogue, EntriesAreOrderedAndComplete)
{
    const auto& entries = data_set_catalogue();
    ASSERT_FALSE(entries.empty());
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const DataSetEntry& e = entries[n];
        const std::string name = std::string(1, e.letter) + " " + std::to_string(e.number);
        EXPECT_TRUE(e.meaning && e.meaning[0]) << name;
        EXPECT_EQ(find_data_set(e.letter, e.number), &e) << name;
        for (const FieldEntry& f : e.fields) EXPECT_TRUE(f.name && f.name[0] && f.unit && f.default_value && f.limits) << name;
        if (n > 0) {
            const DataSetEntry& before = entries[n - 1];
            EXPECT_TRUE(before.letter < e.letter || (before.letter == e.letter && before.number < e.number)) << name;
        }
    }
}

// Every capital the reader dispatches has entries, and every letter of the
// catalogue has a reader.
TEST(DataSetCatalogue, LettersAreThoseOfTheReader)
{
    std::set<char> catalogued;
    for (const DataSetEntry& e : data_set_catalogue()) catalogued.insert(e.letter);
    for (char c = 'A'; c <= 'Z'; ++c) {
        const bool read = first_pass_reader(c) || second_pass_reader(c);
        EXPECT_EQ(read, catalogued.count(c) == 1) << c;
    }
}

// F, G, K, P and W tell a number they do not know in the log; every number
// with an entry must pass without that warning, every other one give it.
TEST(DataSetCatalogue, EveryNumberTheReaderKnowsHasAnEntry)
{
    int known = 0;
    for (char letter : {'F', 'G', 'K', 'P', 'W'}) {
        int highest = 0;
        for (const DataSetEntry& e : data_set_catalogue())
            if (e.letter == letter) highest = std::max(highest, e.number);
        for (int n = -2; n <= highest + 10; ++n) {
            const DataSetEntry* e = find_data_set(letter, n);
            const bool catalogued = e && e->number == n;
            const Outcome o = read(test::control_with(std::string(1, letter) + " " + std::to_string(n) + "\n", X, Y, Z, L));
            EXPECT_EQ(contains(o.log, Unknown), !catalogued) << letter << " " << n << (catalogued ? " has an entry but the reader does not know it"
                                                                                                       : " is read but has no entry");
            known += catalogued;
        }
    }
    // Spot check that the loop saw the common ones.
    EXPECT_GT(known, 150);
}

// Q: codes without a term are passed over without a word; those in the
// catalogue add a term (or, code 0, name a component).
TEST(DataSetCatalogue, EveryWaterQualityCodeTheReaderKnowsHasAnEntry)
{
    std::vector<int> codes;
    for (int c = 0; c <= 20; ++c) codes.push_back(c);
    for (int c = 995; c <= 1020; ++c) codes.push_back(c);
    for (int c = 1995; c <= 2010; ++c) codes.push_back(c);
    codes.push_back(3001);
    codes.push_back(10000);
    for (int code : codes) {
        const DataSetEntry* e = find_data_set('Q', code);
        const bool catalogued = e && e->number == code;
        test::CaseFolder folder;
        test::read_control(test::control_with("Q " + std::to_string(code) + " 0 0 0 1 1\n", X, Y, Z, L));
        const bool read = code == 0 ? QualityName[0][0] != 0 : NoTerms == 1;
        EXPECT_EQ(read, catalogued) << "Q " << code;
    }
}

// Every example is accepted whole: no unknown data set, no stop.
TEST(DataSetCatalogue, EveryExampleIsAccepted)
{
    for (const DataSetEntry& e : data_set_catalogue()) {
        const std::string example = data_set_example(e);
        const std::string name = std::string(1, e.letter) + " " + std::to_string(e.number);
        if (e.letter == 'F' && e.number == 45) {
            // Refused whatever it holds: the reader ends the run with its own message.
            const Outcome o = read(with_grid(e, "F 45"));
            EXPECT_EQ(o.status, std::optional<int>(1));
            EXPECT_TRUE(contains(o.log, e.error)) << o.log;
            continue;
        }
        ASSERT_FALSE(example.empty()) << name;
        const std::vector<std::string> own = words(example.substr(example.rfind('\n') == std::string::npos ? 0 : example.rfind('\n') + 1));
        ASSERT_FALSE(own.empty()) << name;
        EXPECT_EQ(own[0], std::string(1, e.letter)) << name << ": the example's last line is another data set";
        if (e.number >= 0) {
            EXPECT_TRUE(own.size() > 1 && own[1] == std::to_string(e.number)) << name << ": the example's last line is another data set";
        }
        const Outcome o = read(with_grid(e, example));
        EXPECT_FALSE(contains(o.log, Unknown)) << name << ": " << example;
        EXPECT_FALSE(o.status.has_value()) << name << ": [" << example << "] ends the reader: " << o.log.substr(o.log.size() > 300 ? o.log.size() - 300 : 0);
    }
}

// ---- limits ----

// A bound of a limit: a number, or a grid size with an offset.
std::optional<double> bound(const std::string& text)
{
    static const std::regex form(R"(^([xyzl])([+-]\d+)?$|^(-?[0-9.]+(e[+-]?\d+)?)$)");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return std::nullopt;
    if (m[3].matched) return std::stod(m[3]);
    const char s = m[1].str()[0];
    const double size = s == 'x' ? X : s == 'y' ? Y : s == 'z' ? Z : L;
    return size + (m[2].matched ? std::stod(m[2]) : 0.0);
}

struct Part {
    enum Kind { Range, AtLeast, Above, AtMost, Below, Either } kind;
    double a, b;
    bool holds(double v) const
    {
        switch (kind) {
        case Range: return v >= a && v <= b;
        case AtLeast: return v >= a;
        case Above: return v > a;
        case AtMost: return v <= a;
        case Below: return v < a;
        case Either: return v == a || v == b;
        }
        return false;
    }
};

std::optional<Part> part(const std::string& text)
{
    std::smatch m;
    static const std::regex range(R"(^(\S+) to (\S+)$)"), either(R"(^(\S+) or (\S+)$)"), compare(R"(^(>=|>|<=|<) (\S+)$)");
    if (std::regex_match(text, m, range) || std::regex_match(text, m, either)) {
        auto a = bound(m[1]), b = bound(m[2]);
        if (!a || !b) return std::nullopt;
        return Part{contains(text, " or ") ? Part::Either : Part::Range, *a, *b};
    }
    if (std::regex_match(text, m, compare)) {
        auto a = bound(m[2]);
        if (!a) return std::nullopt;
        const std::string op = m[1];
        return Part{op == ">=" ? Part::AtLeast : op == ">" ? Part::Above : op == "<=" ? Part::AtMost : Part::Below, *a, 0.0};
    }
    return std::nullopt;
}

// The parts of a machine-readable limit; empty when the limit is words.
std::vector<Part> parse_limits(const std::string& text)
{
    std::vector<Part> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(" and ", start);
        auto p = part(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (!p) return {};
        parts.push_back(*p);
        if (at == std::string::npos) return parts;
        start = at + 5;
    }
}

// Values just inside and just outside: the bounds themselves and a step
// beyond them (1 for whole numbers, a millionth for others).
void probe_values(const std::vector<Part>& parts, bool whole, std::vector<double>& inside, std::vector<double>& outside)
{
    auto step = [whole](double v) { return whole ? 1.0 : (v != 0.0 ? std::fabs(v) * 1e-6 : 1e-6); };
    std::set<double> candidates;
    for (const Part& p : parts) {
        const bool two_bounds = p.kind == Part::Range || p.kind == Part::Either;
        for (double v : two_bounds ? std::vector<double>{p.a, p.b} : std::vector<double>{p.a})
            candidates.insert({v, v - step(v), v + step(v)});
    }
    for (double v : candidates) {
        bool all = true;
        for (const Part& p : parts) all = all && p.holds(v);
        (all ? inside : outside).push_back(v);
    }
}

std::string number_text(double v, bool whole)
{
    char text[40];
    if (whole)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(std::llround(v)));
    else
        std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

struct Probe {
    std::string field;
    std::size_t token;  // position in the data set's line
    std::string limits;
    bool whole;
};

// The fields of an entry that stand at a fixed place in its line.
std::vector<Probe> probes(const DataSetEntry& e)
{
    std::vector<Probe> out;
    if (const FieldEntry* n = number_field(e)) out.push_back({n->name, 1, n->limits, true});
    if (e.number == NoNumber) return out;
    for (std::size_t f = 0; f < e.fields.size(); ++f) {
        if (field_repeats(e, f)) break;  // what follows has no fixed place
        const FieldKind kind = field_kind(e, f);
        if (kind == FieldKind::Letter || kind == FieldKind::Text) continue;
        out.push_back({e.fields[f].name, 2 + f, e.fields[f].limits, kind == FieldKind::Whole});
    }
    return out;
}

TEST(DataSetCatalogue, ValuesJustOutsideTheLimitsAreRefusedAndJustInsideAccepted)
{
    int probed = 0;
    for (const DataSetEntry& e : data_set_catalogue()) {
        const std::string example = data_set_example(e);
        if (example.empty()) continue;
        const std::size_t cut = example.rfind('\n');
        const std::string before = cut == std::string::npos ? "" : example.substr(0, cut + 1);
        const std::vector<std::string> tokens = words(example.substr(cut == std::string::npos ? 0 : cut + 1));
        for (const Probe& p : probes(e)) {
            const std::vector<Part> parts = parse_limits(p.limits);
            if (parts.empty()) continue;
            ASSERT_LT(p.token, tokens.size()) << e.letter << " " << e.number << ": the example lacks " << p.field;
            std::vector<double> inside, outside;
            probe_values(parts, p.whole, inside, outside);
            for (bool in : {true, false})
                for (double v : in ? inside : outside) {
                    std::vector<std::string> changed = tokens;
                    changed[p.token] = number_text(v, p.whole);
                    std::string line;
                    for (const std::string& t : changed) line += (line.empty() ? "" : " ") + t;
                    const Outcome o = read(with_grid(e, before + line));
                    const std::string shown = line + " (" + p.field + ", limits " + p.limits + ")";
                    if (in) {
                        EXPECT_FALSE(contains(o.log, e.error)) << shown << " is refused: " << o.log.substr(o.log.size() > 200 ? o.log.size() - 200 : 0);
                    } else {
                        EXPECT_TRUE(o.status.has_value() && contains(o.log, e.error)) << shown << " is not refused with \"" << e.error << "\"";
                    }
                    ++probed;
                }
        }
    }
    EXPECT_GT(probed, 300);
}

// ---- run letters and plot codes ----

char observed_letter = 0;

TEST(DataSetCatalogue, RunLettersAreThoseTheDriverExecutes)
{
    std::set<char> catalogued;
    for (const RunLetterEntry& r : run_letter_catalogue()) catalogued.insert(r.letter);
    std::string all;
    for (char c = 'A'; c <= 'Z'; ++c) all += c;
    for (char c = 'a'; c <= 'z'; ++c) all += c;
    for (char c : all) {
        test::CaseFolder folder;
        observed_letter = 0;
        run_letter_observer = [](char letter, int) {
            observed_letter = letter;
            end_run(77);  // the letter is about to run: enough
        };
        const int status = test::run_case(test::control_with(std::string("W 1 35 1.0 1.0\nF 2 ") + c + "\n", X, Y, Z, L));
        run_letter_observer = nullptr;
        EXPECT_EQ(observed_letter == c, catalogued.count(c) == 1) << "run letter " << c << " (status " << status << ")";
    }
}

TEST(DataSetCatalogue, PlotCodesAreThoseThePlotWriterNames)
{
    // Codes whose value the writer computes but whose title it lacks: the
    // plot file calls them "Error".
    const std::set<char> untitled = {'I', 'J'};
    std::string codes;
    for (const PlotCodeEntry& p : plot_code_catalogue()) codes += p.code;
    const std::string others = "BCGMNOQSTUXYZjno";
    const std::string listed = codes + others;
    std::string g24 = "G 24 " + std::to_string(listed.size());
    for (char c : listed) g24 += std::string(" ") + c + " 0 0";
    test::CaseFolder folder;
    test::run_case(test::control_with("W 1 35 1.0 1.0\nF 48 8\n" + g24 + "\nF 2 M\n", X, Y, Z, L));
    const std::string plot = test::read_file("tecplot3.dat");
    const std::size_t at = plot.find("VARIABLES=");
    ASSERT_NE(at, std::string::npos) << test::log_tail();
    std::vector<std::string> names;
    static const std::regex quoted("\"([^\"]*)\"");
    const std::string line = plot.substr(at, plot.find('\n', at) - at);
    for (std::sregex_iterator m(line.begin(), line.end(), quoted), end; m != end; ++m) names.push_back((*m)[1]);
    ASSERT_EQ(names.size(), 6 + listed.size()) << line;
    for (std::size_t n = 0; n < listed.size(); ++n) {
        const char c = listed[n];
        const bool catalogued = n < codes.size();
        const bool titled = names[6 + n] != "Error";
        if (catalogued && untitled.count(c))
            EXPECT_FALSE(titled) << c << " now has a title: take it off the list of untitled codes";
        else
            EXPECT_EQ(titled, catalogued) << "G 24 code " << c << ": " << names[6 + n];
    }
}

}  // namespace
}  // namespace zefra
