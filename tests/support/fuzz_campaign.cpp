#include "tests/support/fuzz_campaign.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/case_folder.h"

namespace zefra::test {

namespace {

namespace fs = std::filesystem;

// The small grid every case runs on: 8 x 6 node lines, 5 levels.
constexpr int X = 8, Y = 6, Z = 5;

// Lines every control gets last, after its mutations, so that no case runs
// longer than a few outer iterations on the small grid.
const char* const Limits = "\nK 1 2 1000\nF 20 1\nF 59 10\n";

// A transient control keeps its time step with two inner iterations.
std::string transient_limit(const std::string& control)
{
    const std::size_t at = control.rfind("F 33");
    if (at == std::string::npos) return "";
    double step = 0.0;
    if (std::sscanf(control.c_str() + at + 4, "%lf", &step) != 1 || !(step >= 1e-20 && step < 1e30)) return "";
    char line[64];
    std::snprintf(line, sizeof line, "F 33 %g 2\n", step);
    return line;
}

std::string small_grid()
{
    std::string text;
    char line[100];
    for (int i = 1; i <= X; ++i)
        for (int j = 1; j <= Y; ++j) {
            std::snprintf(line, sizeof line, "%d %d %d %d %.4f\n", i, j, 10 * (i - 1), 2 * (j - 1), 0.002 * (X - i));
            text += line;
        }
    return text;
}

std::string read_whole(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_whole(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

// The control files of the test cases and the examples, made to start on
// the small grid: their own G 1 gives way to the small grid's (with their
// number of sizes), and the data sets that name places of their own grid
// (G 3 levels, W 2 sections, G 6 reference node, G 7 openings, G 17 boxes,
// W 3 blocks) are
// taken out, since they would stop nearly every case at the reader before a
// mutation could count.  A control without a run string computes the flow.
std::vector<std::string> seed_controls()
{
    std::vector<std::string> seeds;
    const std::string source = ZEFRA_SOURCE_DIR;
    std::vector<fs::path> files;
    for (const char* dir : {"/tests/cases", "/examples"})
        for (const auto& entry : fs::recursive_directory_iterator(source + dir))
            if (entry.path().filename() == "control") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        std::istringstream in(read_whole(p.string()));
        std::string kept;
        int sizes = 2;
        bool run_string = false;
        for (std::string line; std::getline(in, line);) {
            const std::size_t start = line.find_first_not_of(" \t");
            if (start != std::string::npos && line.size() > start + 1 && line[start + 1] == ' ') {
                const char letter = line[start];
                std::istringstream words(line.substr(start + 2));
                int number = 0;
                if (words >> number) {
                    if (letter == 'G' && number == 1) {
                        int x, y, z;
                        if (words >> x >> y >> z >> sizes) sizes = std::clamp(sizes, 1, 10);
                        continue;
                    }
                    if ((letter == 'G' && (number == 3 || number == 6 || number == 7 || number == 17)) || (letter == 'W' && (number == 2 || number == 3)))
                        continue;
                    run_string = run_string || (letter == 'F' && number == 2);
                }
            }
            kept += line + "\n";
        }
        if (!run_string) kept += "F 2 W\n";
        seeds.push_back("G 1 " + std::to_string(X) + " " + std::to_string(Y) + " " + std::to_string(Z) + " " + std::to_string(sizes) + "\n" + kept);
    }
    return seeds;
}

// Values that reach the ends of the accepted ranges and beyond them.
std::vector<std::string> edge_values()
{
    std::vector<std::string> v = {"0", "-1", "1", "2", "3", "-2", "2147483647", "-2147483648", "99999999999", "1e300", "-1e300", "1e-300",
                                  "nan", "inf", "-inf", "0x10", "", "abc", "0.5", "-0.5", "100", "101", "1000000"};
    for (int size : {X, Y, Z})
        for (int d : {-1, 0, 1, 2, 3, 4, 5}) v.push_back(std::to_string(size + d));
    return v;
}

// One data set with random fields, for insertion.
std::string random_data_set(std::mt19937& random, const std::vector<std::string>& values)
{
    const char letters[] = "FGKWSNBIPQLHT";
    std::string text(1, letters[random() % (sizeof letters - 1)]);
    text += " " + std::to_string(random() % 60 + (random() % 4 == 0 ? random() % 200 : 0));
    const int fields = static_cast<int>(random() % 9);
    for (int n = 0; n < fields; ++n) text += " " + values[random() % values.size()];
    return text + "\n";
}

// Structure-aware mutations of the data sets of a control file: inserted
// data sets, fields at edge values, scaled or missing, repeated data sets
// and truncation.
std::string mutate_data_sets(const std::string& base, std::mt19937& random, const std::vector<std::string>& values)
{
    std::vector<std::string> lines;
    std::istringstream in(base);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int s = 0; s < steps; ++s) {
        const int kind = static_cast<int>(random() % 8);
        if (kind == 0 || lines.empty()) {
            lines.insert(lines.begin() + (lines.empty() ? 0 : random() % (lines.size() + 1)), random_data_set(random, values));
            continue;
        }
        std::string& line = lines[random() % lines.size()];
        std::vector<std::string> words;
        std::istringstream split(line);
        for (std::string w; split >> w;) words.push_back(w);
        if (words.size() < 2) continue;
        switch (kind) {
        case 1:
        case 2: {  // one field at an edge value
            const std::size_t at = 2 + random() % std::max<std::size_t>(words.size() - 1, 1);
            if (at < words.size())
                words[at] = values[random() % values.size()];
            else
                words.push_back(values[random() % values.size()]);
            break;
        }
        case 3: words.resize(2 + random() % (words.size() - 1)); break;  // missing fields
        case 4: lines.push_back(line); break;                              // the data set again, last
        case 5: {  // every field at an edge value
            for (std::size_t n = 2; n < words.size(); ++n) words[n] = values[random() % values.size()];
            break;
        }
        default: {  // one number of another magnitude or sign, or a hair off
            const std::size_t at = 2 + random() % std::max<std::size_t>(words.size() - 2, 1);
            if (at >= words.size()) break;
            const double factors[] = {0.0, -1.0, 10.0, 0.1, 1e3, 1e-3, 1.0001, 2.0};
            char scaled[40];
            std::snprintf(scaled, sizeof scaled, "%.9g", std::atof(words[at].c_str()) * factors[random() % 8]);
            words[at] = scaled;
            break;
        }
        }
        if (kind == 4) continue;
        line.clear();
        for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    if (random() % 5 == 0) text.resize(random() % (text.size() + 1));  // a truncated file
    return text;
}

// Byte mutations: changed, removed, inserted and repeated bytes, truncation.
std::string mutate_bytes(std::string text, std::mt19937& random)
{
    const int steps = 1 + static_cast<int>(random() % 8);
    for (int n = 0; n < steps && !text.empty(); ++n) {
        const std::size_t at = random() % text.size();
        switch (random() % 6) {
        case 0: text[at] = static_cast<char>(random() % 256); break;
        case 1: text.erase(at, 1 + random() % 16); break;
        case 2: text.insert(at, 1, "0123456789-+.eE \n\t"[random() % 18]); break;
        case 3: text.insert(at, std::string(1 + random() % 4, static_cast<char>(random() % 256))); break;
        case 4: text.resize(at); break;
        case 5: {
            const std::string piece(text, random() % text.size(), 1 + random() % 60);
            text.insert(at, piece);
            break;
        }
        }
    }
    return text;
}

// Mutations of a file of records, one record a line: numbers set to edge
// values or scaled (to 0, negated, a thousand times larger or smaller, a
// hair off), records removed, repeated or swapped, the file cut short, and
// now and then the byte mutations as well.  The first `indices` words of a
// record (its letter and cell indices) are hit in one case of four, the
// numbers behind them otherwise.
std::string mutate_records(const std::string& base, std::mt19937& random, const std::vector<std::string>& values, std::size_t indices = 0)
{
    std::vector<std::string> lines;
    std::istringstream in(base);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const int steps = 1 + static_cast<int>(random() % 3);
    for (int s = 0; s < steps && !lines.empty(); ++s) {
        const std::size_t at = random() % lines.size();
        switch (random() % 7) {
        case 0:
        case 1:
        case 2: {  // one number at an edge value or scaled
            std::vector<std::string> words;
            std::istringstream split(lines[at]);
            for (std::string w; split >> w;) words.push_back(w);
            if (words.empty()) break;
            const bool index = indices == 0 || words.size() <= indices || random() % 4 == 0;
            std::string& word = index ? words[random() % words.size()] : words[indices + random() % (words.size() - indices)];
            if (random() % 2) {
                word = values[random() % values.size()];
            } else {
                const double factors[] = {0.0, -1.0, 1e3, 1e-3, 1.0001, 0.9999, 2.0, 0.5};
                char scaled[40];
                std::snprintf(scaled, sizeof scaled, "%.9g", std::atof(word.c_str()) * factors[random() % 8]);
                word = scaled;
            }
            lines[at].clear();
            for (const std::string& w : words) lines[at] += (lines[at].empty() ? "" : " ") + w;
            break;
        }
        case 3: lines.erase(lines.begin() + static_cast<long>(at)); break;
        case 4: lines.insert(lines.begin() + static_cast<long>(random() % (lines.size() + 1)), lines[at]); break;
        case 5: std::swap(lines[at], lines[random() % lines.size()]); break;
        case 6: lines.resize(at); break;
        }
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return random() % 5 == 0 ? mutate_bytes(text, random) : text;
}

struct Case {
    std::string kind, folder;
};

// Starts zefra in the case's folder; the status comes from finish().
std::FILE* start(const Case& c, int seconds)
{
    const std::string command = "cd '" + c.folder + "' && timeout -k 2 " + std::to_string(seconds) +
                                " env ASAN_OPTIONS=exitcode=86:allocator_may_return_null=1:detect_leaks=0 UBSAN_OPTIONS=exitcode=87:halt_on_error=1 " +
                                ZEFRA_EXE + " >/dev/null 2>stderr";
    return popen(command.c_str(), "r");
}

// Whether a file the run wrote holds a number that is no number: "nan" or
// "inf" as a word of its own.
bool holds_no_number(const std::string& text)
{
    for (const char* word : {"nan", "inf", "NaN", "Inf", "NAN", "INF"}) {
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            const bool starts = at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '-';
            const std::size_t end = at + 3;
            const bool ends = end >= text.size() || std::isspace(static_cast<unsigned char>(text[end])) || text.compare(end, 5, "inity") == 0;
            if (starts && ends) return true;
        }
    }
    return false;
}

// The files a case is given (and the log and standard error).
bool case_input(const std::string& name)
{
    static const char* const inputs[] = {"control", "koordina", "result", "stderr",  "boogie",   "timei",   "conres",   "fracres",
                                         "compres", "loggfil.pre", "innflow", "bedrough", "koomin", "porosity", "vegdata", "interpol", "rating"};
    return std::find(std::begin(inputs), std::end(inputs), name) != std::end(inputs);
}

// The files a run writes for its user (not the inputs it was given).
bool output_with_no_number(const Case& c)
{
    for (const auto& entry : fs::directory_iterator(c.folder)) {
        const std::string name = entry.path().filename().string();
        if (case_input(name)) continue;
        std::string text = read_whole(entry.path().string());
        // The title of a plot file is the user's text of the control file.
        if (entry.path().extension() == ".vtk") {
            const std::size_t second = text.find('\n', text.find('\n') + 1);
            text = second == std::string::npos ? "" : text.substr(second);
        } else if (text.rfind("TITLE", 0) == 0) {
            const std::size_t first = text.find('\n');
            text = first == std::string::npos ? "" : text.substr(first);
        }
        if (holds_no_number(text)) return true;
    }
    // A result the run wrote itself (the result-bytes cases read a given one).
    return c.kind != "result bytes" && holds_no_number(read_whole(c.folder + "/result"));
}

// The status of a run that ended: its exit status, or 128 + the signal.
int status_of(int raw)
{
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

void finish(std::FILE* pipe, const Case& c, CampaignResult& result)
{
    int code = status_of(pclose(pipe));
    // Over its time limit: a large grid (G 1 8 6 5000) or thousands of
    // sediment passes take that long under the sanitizers.  The case runs
    // once more from its inputs with twelve times the limit; only a run
    // that still does not end is a hang.
    if (code == 124 || code == 137) {
        ++result.slow;
        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(c.folder)) {
            const std::string name = entry.path().filename().string();
            const bool given = case_input(name) && name != "boogie" && (name != "result" || c.kind == "result bytes");
            if (!given) written.push_back(entry.path());
        }
        for (const fs::path& p : written) fs::remove_all(p);
        code = status_of(pclose(start(c, 120)));
    }
    ++result.cases;
    ++result.cases_of_kind[c.kind];
    ++result.status_of_kind[c.kind][code];
    if (read_whole(c.folder + "/boogie").find("\nIter: ") != std::string::npos) ++result.reached_solver_of_kind[c.kind];
    std::string outcome;
    if (code == 124 || code == 137)
        outcome = "hang";
    else if (code == 86 || code == 87)
        outcome = "sanitizer";
    else if (code > 128 && code < 160)
        outcome = "signal " + std::to_string(code - 128);
    else if (code == 1 && output_with_no_number(c))
        outcome = "NaN in an output with the normal status";
    if (outcome.empty()) {
        fs::remove_all(c.folder);
        return;
    }
    // A finding is kept outside the test's own folder, for a look afterwards.
    const std::string kept = fs::temp_directory_path().string() + "/zefra-fuzz-findings/" + fs::path(c.folder).filename().string();
    std::error_code ignored;
    fs::remove_all(kept, ignored);
    fs::create_directories(kept, ignored);
    fs::copy(c.folder, kept, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
    result.findings.push_back({c.kind, outcome, kept});
}

}  // namespace

CampaignResult run_campaign(unsigned seed, int cases, const std::string& root, int seconds)
{
    CampaignResult result;
    const std::vector<std::string> seeds = seed_controls();
    const std::vector<std::string> values = edge_values();
    const std::string grid = small_grid();
    const std::string head = "G 1 " + std::to_string(X) + " " + std::to_string(Y) + " " + std::to_string(Z) + " 2\n";

    // A result file of the small grid, for the cases that read one.
    const std::string made = root + "/made";
    fs::create_directories(made);
    write_whole(made + "/koordina", grid);
    write_whole(made + "/control", head + "W 1 35 2.0 1.0\nF 2 WM\n" + Limits);
    pclose(start({"", made}, 60));
    const std::string result_file = read_whole(made + "/result");

    // Restart files of the small grid, for the cases that mutate them.
    const std::string sediment = "W 1 35 2.0 1.0\nS 1 0.0005 0.07\nS 2 0.0002 0.025\nN 1 1 0.5\nN 1 2 0.5\nB 1 1 8 1 6\nI 1 0.1\nI 2 0.1\nF 2 WISB\n";
    const std::string restarts = root + "/restarts";
    fs::create_directories(restarts);
    write_whole(restarts + "/koordina", grid);
    write_whole(restarts + "/control", head + sediment + Limits);
    pclose(start({"", restarts}, 60));
    const std::string conres_file = read_whole(restarts + "/conres.new"), fracres_file = read_whole(restarts + "/fracres.new");

    // A time series of the small grid: a flood through it and its timeo lines.
    const std::string series_control = "W 1 35 2.0 1.0\nF 33 2 2\nF 36 1\nF 81 100\nF 2 W\n";
    std::string series;
    for (int t = 0; t <= 40; t += 4) series += "I " + std::to_string(t) + " " + std::to_string(2.0 + 0.1 * t) + " 0 0 1.0\n";
    series += "O 0 2\nf 4 3 2\nz 4 3 5\n";

    // Bed changes of a steady sediment run, for the cases that read them back.
    const std::string bed_logg = read_whole(restarts + "/loggfil");

    // Components of a quality run, for the cases that mutate `compres`.
    const std::string quality = "W 1 35 2.0 1.0\nF 50 1\nG 17 2 7 2 5 2 4 0 2.0\nF 2 WQ\n";
    const std::string components = root + "/components";
    fs::create_directories(components);
    write_whole(components + "/koordina", grid);
    write_whole(components + "/control", head + quality + Limits);
    pclose(start({"", components}, 60));
    const std::string compres_file = read_whole(components + "/compres.new");

    // The optional files of single columns and cells, whole and in range.
    std::string innflow, bedrough, koomin, porosity, vegdata;
    char line[160];
    for (int j = 2; j <= Y; ++j)
        for (int k = 2; k <= Z; ++k) {
            std::snprintf(line, sizeof line, "%s %d %d 0.2 0.0 0.0%s\n", k % 2 ? "E" : "D", j, k, k % 2 ? "" : " 0.001 0.0005");
            innflow += line;
        }
    for (int i = 2; i <= X; ++i)
        for (int j = 2; j <= Y; ++j) {
            std::snprintf(line, sizeof line, "B %d %d %.3f\n", i, j, 0.02 + 0.01 * (i % 3));
            bedrough += line;
            std::snprintf(line, sizeof line, "P %d %d -0.5 -0.1 0.1 0.3 0.4 0.4 0.4 0.4\n", i, j);
            porosity += line;
            std::snprintf(line, sizeof line, "V %d %d -0.5 0.0 0.5 1.5 200 0.01 1.0 1.33\n", i, j);
            vegdata += line;
        }
    for (int i = 1; i <= X; ++i)
        for (int j = 1; j <= Y; ++j) {
            std::snprintf(line, sizeof line, "%d %d %d %d %.4f\n", i, j, 10 * (i - 1), 2 * (j - 1), 0.002 * (X - i) - 0.5);
            koomin += line;
        }
    const std::string interpol = "M 5 3\nM 20 5.5\nT 0 30 4\nM 69 1\n", rating = "R 0.5 0\nR 1.0 2.0\nR 1.5 6.0\nR 3.0 20.0\n";
    const std::string flow = "W 1 35 2.0 1.0\nF 2 W\n";

    // Input kinds and their shares of the cases.
    const std::pair<const char*, int> kinds[] = {
        {"control data sets", 8}, {"control bytes", 3}, {"koordina records", 2}, {"koordina bytes", 1}, {"result bytes", 2},
        {"timei", 2},             {"restart files", 2}, {"compres", 1},          {"loggfil.pre", 1},    {"innflow", 1},
        {"bedrough", 1},          {"koomin", 1},        {"porosity", 1},         {"vegdata", 1},        {"interpol", 1},
        {"rating", 1},
    };
    int total = 0;
    for (const auto& kind : kinds) total += kind.second;

    std::mt19937 random(seed);
    std::vector<std::pair<std::FILE*, Case>> running;
    for (int n = 0; n < cases; ++n) {
        Case c;
        c.folder = root + "/case" + std::to_string(n);
        fs::create_directories(c.folder);
        const std::string& base = seeds[random() % seeds.size()];
        std::string control = base, koordina = grid;
        int pick = static_cast<int>(random() % total);
        for (const auto& kind : kinds)
            if ((pick -= kind.second) < 0) {
                c.kind = kind.first;
                break;
            }
        const std::string& k = c.kind;
        const auto put = [&c](const char* name, const std::string& text) { write_whole(c.folder + "/" + name, text); };
        if (k == "control data sets") {
            control = mutate_data_sets(base, random, values);
        } else if (k == "control bytes") {
            control = mutate_bytes(base, random);
        } else if (k == "koordina records") {
            control = flow;
            koordina = mutate_records(grid, random, values, 2);
        } else if (k == "koordina bytes") {
            koordina = mutate_bytes(grid, random);
        } else if (k == "result bytes") {
            control = "W 1 35 2.0 1.0\nF 2 RWM\n";
            put("result", mutate_bytes(result_file, random));
        } else if (k == "timei") {
            control = series_control;
            put("timei", mutate_records(series, random, values));
        } else if (k == "restart files") {
            control = sediment;
            const bool both = random() % 3 == 0;
            const bool first = random() % 2;
            put("conres", both || first ? mutate_records(conres_file, random, values) : conres_file);
            put("fracres", both || !first ? mutate_records(fracres_file, random, values) : fracres_file);
        } else if (k == "compres") {
            control = quality;
            put("compres", mutate_records(compres_file, random, values));
        } else if (k == "loggfil.pre") {
            control = sediment;
            put("loggfil.pre", mutate_records(bed_logg, random, values));
        } else if (k == "innflow") {
            control = flow;
            put("innflow", mutate_records(innflow, random, values, 3));
        } else if (k == "bedrough") {
            control = flow;
            put("bedrough", mutate_records(bedrough, random, values, 3));
        } else if (k == "koomin") {
            control = sediment;
            put("koomin", mutate_records(koomin, random, values, 2));
        } else if (k == "porosity") {
            control = "F 7 P\n" + flow;
            put("porosity", mutate_records(porosity, random, values, 3));
        } else if (k == "vegdata") {
            control = "F 115 1\n" + flow;
            put("vegdata", mutate_records(vegdata, random, values, 3));
        } else if (k == "interpol") {
            control = "F 48 " + std::to_string(1 + random() % 4) + "\n" + flow;
            put("interpol", mutate_records(interpol, random, values, 1));
        } else {
            control = series_control + "F 209 3\n";
            put("timei", series);
            put("rating", mutate_records(rating, random, values, 1));
        }
        const bool own_head = c.kind != "control data sets" && c.kind != "control bytes" && c.kind != "koordina bytes";
        write_whole(c.folder + "/control", (own_head ? head : std::string()) + control + Limits + transient_limit(control));
        write_whole(c.folder + "/koordina", koordina);
        running.push_back({start(c, seconds), c});
        if (running.size() == 2 || n + 1 == cases) {
            for (auto& [pipe, done] : running) finish(pipe, done, result);
            running.clear();
        }
    }
    return result;
}

std::string campaign_report(const CampaignResult& result)
{
    std::string text = std::to_string(result.cases) + " cases, " + std::to_string(result.findings.size()) + " findings (" +
                       std::to_string(result.slow) + " over the time limit ran again with a longer one)\n";
    for (const auto& [kind, count] : result.cases_of_kind) {
        const auto reached = result.reached_solver_of_kind.find(kind);
        const int solver = reached == result.reached_solver_of_kind.end() ? 0 : reached->second;
        text += "  " + kind + ": " + std::to_string(count) + " cases, " + std::to_string(solver) + " reached the flow solver; exit statuses";
        for (const auto& [status, n] : result.status_of_kind.at(kind)) {
            char entry[40];
            std::snprintf(entry, sizeof entry, " %d:%d", status, n);
            text += entry;
        }
        text += "\n";
    }
    for (const Finding& f : result.findings) text += "  finding: " + f.kind + ", " + f.outcome + ", " + f.folder + "\n";
    return text;
}

}  // namespace zefra::test
