// The sections of the `zefra --check` report.  Each returns its text, ending
// with a line end, or "" when it has nothing to say.
#include "engine/driver/check_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/common/arith.h"
#include "engine/common/run_account.h"
#include "engine/input/data_set_catalogue.h"
#include "engine/input/grid_file.h"
#include "engine/input/result_file.h"
#include "engine/input/text_scanner.h"
#include "engine/input/xcyc_file.h"
#include "engine/output/point_report.h"
#include "engine/output/section_table.h"
#include "engine/startup/bed_logg.h"
#include "engine/state/fields.h"
#include "engine/state/state_flow.h"
#include "engine/state/state_grid.h"
#include "engine/state/state_output.h"
#include "engine/state/state_plugins.h"
#include "engine/state/state_porous.h"
#include "engine/state/state_surface.h"
#include "engine/state/state_tables.h"

namespace zefra {

namespace {

// At most 30 skipped lines are quoted one by one; any further ones are only counted in a closing
// "... and N more" line.
constexpr int SkippedLinesShown = 30;
// Quoted texts longer than 60 characters are cut there and end in "...".
constexpr std::size_t QuotedCharacters = 60;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A text of more than 511 characters is cut by vsnprintf, which still ends it with a NUL.
std::string format(const char* fmt, ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// Offsets at which the lines of `text` start; line n (from 1) starts at [n-1].
std::vector<long long> line_starts(const std::string& text)
{
    std::vector<long long> starts{0};
    for (std::size_t n = 0; n < text.size(); ++n)
        if (text[n] == '\n') starts.push_back(static_cast<long long>(n) + 1);
    return starts;
}

long line_of(const std::vector<long long>& starts, long long offset)
{
    // upper_bound counts the starts at or before offset, which is the line number from 1: with
    // starts {0, 5, 12}, offset 4 gives 1 and offset 5 gives 2.
    return static_cast<long>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

std::string quoted(const std::string& text)
{
    std::string t = trimmed(text);
    if (t.size() > QuotedCharacters) t = t.substr(0, QuotedCharacters) + "...";
    return "\"" + t + "\"";
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool is_integer(const std::string& word)
{
    // Only a leading number is needed: strtol stops after the digits, so "12abc" counts as an
    // integer and "abc" or "+" does not.
    if (word.empty()) return false;
    char* end = nullptr;
    std::strtol(word.c_str(), &end, 10);
    return end != word.c_str();
}

// A data set as the report shows it: the reader's notes of both passes merged
// (the second pass takes B, and the fields of W 5 that the first passed over).
// A data set whose reader ended the run is `failed`; its values are the rest
// of its line.
struct DataSet {
    char letter = 0;
    int pass = 1;
    // Offsets into control: begin is the letter itself, its values start one character later, and
    // end lies one past the last character read.
    long long begin = 0, end = 0;
    bool known = true;
    bool failed = false;
    int number = 0;
    std::vector<std::string> values;
    std::string title;  // T
};

std::vector<DataSet> data_sets(const std::string& control, const std::vector<DataSetTaken>& taken)
{
    std::vector<DataSet> sets;
    auto add = [&sets](const DataSetTaken& t) {
        DataSet d;
        d.letter = t.letter;
        d.pass = t.pass;
        d.begin = t.begin;
        d.end = t.end;
        d.known = t.known;
        d.failed = !t.done;
        sets.push_back(d);
    };
    for (std::size_t n = 0; n < taken.size(); ++n) {
        const DataSetTaken& t = taken[n];
        // The note before a reader runs stands only for a reader that ended the run.
        if (!t.done && n + 1 < taken.size()) continue;
        // Only the last note can get here unfinished; with no end recorded, its data set is taken
        // to run to the end of the letter's line.
        if (!t.done) {
            const std::size_t line_end = control.find('\n', static_cast<std::size_t>(t.begin));
            DataSetTaken rest = t;
            rest.end = line_end == std::string::npos ? static_cast<long long>(control.size()) : static_cast<long long>(line_end);
            bool second_look = false;  // W 5 of the second pass: the data set of the first
            // A first-pass set at the same offset (W 5 read again in the second pass) is marked
            // failed and widened, so no second entry appears.
            for (DataSet& d : sets)
                if (d.begin == t.begin) {
                    d.failed = true;
                    d.end = std::max(d.end, rest.end);
                    second_look = true;
                }
            if (!second_look) add(rest);
            continue;
        }
        // First-pass notes and every B note make data sets; any other second-pass note only widens
        // the set starting at the same offset.
        if (t.pass == 1 || t.letter == 'B') {
            add(t);
            continue;
        }
        for (DataSet& d : sets)
            if (d.begin == t.begin) d.end = std::max(d.end, t.end);
    }
    std::vector<DataSet> read;
    for (DataSet& d : sets) {
        // The text starts after the letter, cut to the end of control; an end before that start
        // gives an empty text, not a negative length.
        const long long from = std::min<long long>(d.begin + 1, static_cast<long long>(control.size()));
        const std::string text = control.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(std::max(d.end - from, 0LL)));
        if (d.letter == 'T') {
            d.title = trimmed(text);
            read.push_back(d);
            continue;
        }
        std::vector<std::string> w = words(text);
        // A letter whose reader found no number behind it started no data set
        // (the S of "Strickler" in a remark).
        if (w.empty() || !is_integer(w.front())) continue;
        // atoi reads only the leading digits, so "3x" gives number 3; the words after the first
        // are the values.
        d.number = std::atoi(w.front().c_str());
        d.values.assign(w.begin() + 1, w.end());
        read.push_back(d);
    }
    // Notes arrive in reading order over two passes, so the sets are put back into their order in
    // control.
    std::sort(read.begin(), read.end(), [](const DataSet& a, const DataSet& b) { return a.begin < b.begin; });
    return read;
}

// The data set whose reader ended the run in the first pass, or nullptr:
// nothing after it was read.
const DataSet* reading_stopped_at(const std::vector<DataSet>& sets)
{
    // The first failed set of the first pass in control's order; a failure in the second pass does
    // not count here.
    for (const DataSet& d : sets)
        if (d.failed && d.pass == 1) return &d;
    return nullptr;
}

std::string described_values(const DataSet& d);

std::string describe(const DataSet& d)
{
    std::string line = described_values(d);
    if (d.failed) line += "  <- the reading stopped here (error below)";
    return line;
}

// One value with its field's name and unit: "discharge 40.0 m3/s".
std::string field_value(const FieldEntry& f, const std::string& value)
{
    // The unit is added only when it is present and not empty.
    return std::string(f.name) + " " + value + (f.unit && *f.unit ? std::string(" ") + f.unit : "");
}

std::string described_values(const DataSet& d)
{
    if (d.letter == 'T') return "T: title " + quoted(d.title);
    std::string line = format("%c %d", d.letter, d.number);
    const DataSetEntry* entry = find_data_set(d.letter, d.number);
    // A letter and number the catalogue does not know show their raw values, or "no values".
    if (!entry) {
        line += ":";
        for (const std::string& v : d.values) line += " " + v;
        if (d.values.empty()) line += " no values";
        return line;
    }
    line += ": ";
    std::vector<std::string> parts;
    // When the data set's number is itself one of its fields, that field comes first with the
    // number as its value.
    if (const FieldEntry* index = number_field(*entry)) parts.push_back(field_value(*index, std::to_string(d.number)));
    // The fields before the first that repeats take one value each; the
    // fields from it on form a group that takes the rest in turn (the
    // levels of G 3, the sections of W 2, the variables of G 24); a text
    // field takes the rest of the line.
    std::size_t group = entry->fields.size();
    for (std::size_t n = 0; n < entry->fields.size(); ++n)
        if (field_repeats(*entry, n)) {
            group = n;
            break;
        }
    std::size_t v = 0;
    for (std::size_t n = 0; n < group; ++n) {
        const FieldEntry& f = entry->fields[n];
        // With fewer values than single fields, each field left over is shown as "not given" and
        // takes no value.
        if (v >= d.values.size()) {
            parts.push_back(std::string(f.name) + " not given");
            continue;
        }
        // A text field takes the rest of the line only as the last field; elsewhere it takes one
        // word like any other.
        if (field_kind(*entry, n) == FieldKind::Text && n + 1 == entry->fields.size()) {
            std::string rest;
            for (; v < d.values.size(); ++v) rest += (rest.empty() ? "" : " ") + d.values[v];
            parts.push_back(field_value(f, quoted(rest)));
            continue;
        }
        parts.push_back(field_value(f, d.values[v++]));
    }
    if (group < entry->fields.size()) {
        const std::size_t width = entry->fields.size() - group;
        // A group of one field shows all remaining values as one list, or "none" when no values
        // are left.
        if (width == 1) {
            std::string list;
            for (; v < d.values.size(); ++v) list += (list.empty() ? "" : " ") + d.values[v];
            if (list.empty()) list = "none";
            parts.push_back(field_value(entry->fields[group], list));
        } else {
            // Several repeating fields take the values in tuples of that width; an incomplete last
            // tuple shows what is there, so width 2 with 5 values gives tuples of 2, 2 and 1.
            for (; v < d.values.size(); v += width) {
                std::string tuple;
                for (std::size_t m = 0; m < width && v + m < d.values.size(); ++m)
                    tuple += (m ? ", " : "") + field_value(entry->fields[group + m], d.values[v + m]);
                parts.push_back(tuple);
            }
        }
    } else if (v < d.values.size()) {
        std::string rest;
        for (; v < d.values.size(); ++v) rest += " " + d.values[v];
        parts.push_back("further values" + rest);
    }
    // Single fields are set apart by commas, groups of several by semicolons.
    for (std::size_t n = 0; n < parts.size(); ++n) {
        // A part holding ", " is a tuple; it and the part after it are joined with "; ", so parts
        // A, "B, C", D give "A; B, C; D".
        const bool tuple = parts[n].find(", ") != std::string::npos || (n > 0 && parts[n - 1].find(", ") != std::string::npos);
        line += (n == 0 ? "" : tuple ? "; " : ", ") + parts[n];
    }
    return line;
}

// Points of `koordina`: lines beginning with two integers and three numbers.
struct GridFilePoints {
    bool readable = false;
    long points = 0;
    int i = 0, j = 0;
};

GridFilePoints grid_file_points()
{
    GridFilePoints g;
    std::ifstream in(GridFileName);
    if (!in) return g;
    g.readable = true;
    for (std::string line; std::getline(in, line);) {
        int i, j;
        double x, y, z;
        // Lines that do not start with two integers and three numbers are passed over; i and j
        // keep the largest indices seen, starting from 0.
        if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &i, &j, &x, &y, &z) != 5) continue;
        ++g.points;
        g.i = std::max(g.i, i);
        g.j = std::max(g.j, j);
    }
    return g;
}

// The run letters executed in the first pass, up to and including A.
std::string run_letters()
{
    std::string letters;
    for (int n = 0; n < RunLettersExecuted; ++n) {
        const char c = run[n];
        // Characters outside A to X are passed over, and the letters after the first A are not
        // taken.
        if (c < 'A' || c > 'X') continue;
        letters += c;
        if (c == 'A') break;
    }
    return letters;
}

bool has(const std::string& letters, char c)
{
    return letters.find(c) != std::string::npos;
}

bool transient()
{
    return TimeStep > TransientTimeStepLimit;
}

// The file a write of results gives, as F 48 and P 10 choose it.
std::string results_file()
{
    // With PrintRes set, a numbered series is shown by its first name and "...". An F 48 value
    // without a case (6, above 12, negative) gives an empty name, which note() drops.
    const bool series = PrintRes != 0;
    switch (FlagInterpolVal) {
    case 0:
    case 5: return ResultFileName;
    case 1:
    case 2:
    case 3:
    case 4: return PointReportName;
    case 7: return "tecplot";
    case 8:
    case 12: return series ? "tec3_00000.dat ..." : "tecplot3.dat";
    case 9: return series ? "tec2_00000.dat ..." : "tecplot2.dat";
    // Side blocks (MBNo > 0) each get a file of their own besides the main one.
    case 10: return std::string(series ? "pav3_00000.vtk ..." : "ParaView3.vtk") + (MBNo > 0 ? " and one file per side block" : "");
    case 11: return std::string(series ? "pav2_00000.vtk ..." : "ParaView2.vtk") + (MBNo > 0 ? " and one file per side block" : "");
    default: return "";
    }
}

struct FileNote {
    std::string name, why;
};

void note(std::vector<FileNote>& files, const std::string& name, const std::string& why)
{
    // Each name is listed once, at its first note; a repeated note adds its reason after "; ".
    if (name.empty()) return;
    for (FileNote& file : files)
        if (file.name == name) {
            file.why += file.why.empty() ? why : "; " + why;
            return;
        }
    files.push_back({name, why});
}

std::string file_lines(const std::vector<FileNote>& files)
{
    std::string text;
    // One indented line per file, with its reasons in parentheses when there are any.
    for (const FileNote& file : files) text += "    " + file.name + (file.why.empty() ? "" : " (" + file.why + ")") + "\n";
    return text;
}

}  // namespace

GridExtent grid_extent()
{
    GridExtent e;
    // Without the coordinate arrays or without node lines the extent comes back with known false.
    if (!xval || !yval || !zval || xnumber < 1 || ynumber < 1) return e;
    e.known = true;
    // Bounds start at ±1e300 so that the first node sets each of them.
    e.xmin = e.ymin = e.bed_min = 1e300;
    e.xmax = e.ymax = e.bed_max = -1e300;
    // Node indices run from 1; the bed is level 1 of zval.
    for (int i = 1; i <= xnumber; ++i)
        for (int j = 1; j <= ynumber; ++j) {
            e.xmin = std::min(e.xmin, xval[i][j]);
            e.xmax = std::max(e.xmax, xval[i][j]);
            e.ymin = std::min(e.ymin, yval[i][j]);
            e.ymax = std::max(e.ymax, yval[i][j]);
            e.bed_min = std::min(e.bed_min, zval[i][j][1]);
            e.bed_max = std::max(e.bed_max, zval[i][j][1]);
        }
    return e;
}

std::string data_set_section(const std::string& control, const std::vector<DataSetTaken>& taken)
{
    const std::vector<long long> starts = line_starts(control);
    std::string text;
    for (const DataSet& d : data_sets(control, taken)) {
        // Data sets this engine does not know are reported in the skipped-lines section instead.
        if (!d.known) continue;
        text += format("  line %-4ld ", line_of(starts, d.begin)) + describe(d) + "\n";
    }
    return text.empty() ? "" : "Data sets of 'control':\n" + text;
}

std::string skipped_lines_section(const std::string& control, const std::vector<DataSetTaken>& taken)
{
    const std::vector<long long> starts = line_starts(control);
    const std::vector<DataSet> sets = data_sets(control, taken);
    // Indexed by line number from 1, so slot 0 is unused and the size is one more than the number
    // of line starts.
    std::vector<bool> covered(starts.size() + 1, false);
    std::string text;
    const DataSet* stop = reading_stopped_at(sets);
    const long stop_line = stop ? line_of(starts, stop->begin) : 0;
    // Every line after the one where reading stopped counts as covered: those lines are reported
    // once as "not reached", not as skipped lines.
    if (stop && stop_line < static_cast<long>(starts.size()))
        for (std::size_t n = static_cast<std::size_t>(stop_line) + 1; n < covered.size(); ++n) covered[n] = true;
    for (const DataSet& d : sets) {
        // end lies one past the set, hence end - 1; taking the larger with begin keeps an empty
        // set on its own line.
        const long first = line_of(starts, d.begin), last = line_of(starts, std::max(d.begin, d.end - 1));
        for (long n = first; n <= last && n < static_cast<long>(covered.size()); ++n) covered[static_cast<std::size_t>(n)] = true;
        if (!d.known)
            text += format("  line %-4ld %c %d is no data set of this engine: ignored\n", first, d.letter, d.number);
    }
    int shown = 0, more = 0;
    for (std::size_t n = 0; n < starts.size(); ++n) {
        const std::size_t from = static_cast<std::size_t>(starts[n]);
        const std::size_t to = n + 1 < starts.size() ? static_cast<std::size_t>(starts[n + 1]) : control.size();
        const std::string line = control.substr(from, to - from);
        // n counts lines from 0 and covered from 1; blank lines are never reported.
        if (covered[n + 1] || trimmed(line).empty()) continue;
        if (shown < SkippedLinesShown) {
            text += format("  line %-4ld skipped, no data set starts on it: ", static_cast<long>(n + 1)) + quoted(line) + "\n";
            ++shown;
        } else {
            ++more;
        }
    }
    if (more > 0) text += format("  ... and %d more lines skipped\n", more);
    const std::size_t last_text = control.find_last_not_of(" \t\r\n\f\v");
    // The last line holding text other than whitespace; 0 for a control of blanks only.
    const long last_line = last_text == std::string::npos ? 0 : line_of(starts, static_cast<long long>(last_text));
    if (stop && last_line > stop_line)
        text += format("  lines %ld to %ld not reached: the reading stopped at line %ld\n", stop_line + 1, last_line, stop_line);
    return text.empty() ? "" : "Lines of 'control' not read:\n" + text;
}

std::string grid_section(const GridExtent& extent)
{
    std::string text = "Grid:\n";
    text += format("  G 1: %d x %d node lines, %d levels, %d grain size%s\n", xnumber, ynumber, znumber, lnumber, lnumber == 1 ? "" : "s");
    const GridFilePoints file = grid_file_points();
    if (file.readable) {
        text += format("  koordina: %ld bed points, node lines up to i = %d, j = %d", file.points, file.i, file.j);
        // The points of koordina are checked against the node-line counts of G 1.
        if (file.i != xnumber || file.j != ynumber) text += " (not the sizes of G 1)";
        text += "\n";
    }
    if (extent.known) {
        text += format("  x from %.6g to %.6g m, y from %.6g to %.6g m\n", extent.xmin, extent.xmax, extent.ymin, extent.ymax);
        text += format("  bed levels from %.6g to %.6g m\n", extent.bed_min, extent.bed_max);
    }
    return text;
}

std::string startup_section()
{
    // At least two node lines each way are needed for an inflow and an outflow section.
    if (!zval || xnumber < 2 || ynumber < 2) return "";
    std::string text = "Start-up:\n";
    if (FlagRoof == 0) {
        text += "  closed conduit (K 2): no water surface\n";
        return text;
    }
    // The middle node line: ynumber 5 gives 3, and ynumber 4 gives 3 as well.
    const int jm = ynumber / 2 + 1;
    for (int i : {1, xnumber}) {
        // The depth is the top level at the middle line minus the lowest bed node across the
        // section.
        double bed = zval[i][1][1];
        for (int j = 2; j <= ynumber; ++j) bed = std::min(bed, zval[i][j][1]);
        const double surface = zval[i][jm][znumber];
        text += format("  %s section (i = %d): water level %.6g m, depth %.4g m\n", i == 1 ? "inflow" : "outflow", i, surface, surface - bed);
    }
    const BedLowering& b = StartupLowering;
    // Nothing about lowering is said when no bed nodes were looked at.
    if (b.nodes > 0) {
        if (b.lowered == 0)
            text += format("  minimum depth %.3f m: no bed node lowered\n", b.min_depth);
        else
            text += format("  minimum depth %.3f m: %d of %d bed nodes lowered to give their columns that depth, the most by %.3f m at node (%d,%d)\n",
                           b.min_depth, b.lowered, b.nodes, b.most, b.at_i, b.at_j);
    }
    return text;
}

std::string files_section()
{
    const std::string letters = run_letters();
    std::vector<FileNote> read, missing, written;

    note(read, "control", "");
    note(read, GridFileName, "");
    // Optional input files are listed only when readable, never as missing.
    for (const char* optional : {"koomin", StoredBedChangeFile, "bedrough", "innflow"})
        if (readable_file(optional)) note(read, optional, "");
    if (transient()) {
        if (readable_file("timei"))
            note(read, "timei", "the time series");
        else
            note(missing, "timei", "a transient run without time series keeps the values of the start-up");
        if (DownstreamEnd == 3) note(read, "rating", "F 209 3");
    }
    // A needed file goes under read when readable, otherwise under needed but not in the folder.
    auto needed = [&](const char* name, const std::string& why) { note(readable_file(name) ? read : missing, name, why); };
    if (has(letters, 'R')) needed(ResultFileName, "letter R; without it a run ends there with status -3");
    // Restart files are listed only when present; their absence is not reported.
    if (has(letters, 'I'))
        for (const char* restart : {"conres", "fracres"})
            if (readable_file(restart)) note(read, restart, "letter I");
    if (has(letters, 'X')) {
        needed(NodeFileName, "letter X");
        needed(SurfaceFileName, "letter X");
    }
    if (FlagInterpolVal >= 1 && FlagInterpolVal <= 4) needed(PointFileName, "F 48 1 ... 4: the points of the point report");
    if (FlagBedPoros == 1) needed("porosity", "F 7 P");
    if (FlagDragDLL == 1) needed("vegdata", "F 115 1");

    note(written, "boogie", "the log");
    // Files already noted in the run account were written by the start-up that the check ran.
    for (const std::string& name : account_files()) note(written, name, "at the start-up");
    // results can be empty (an F 48 value without a file), and then note() adds nothing.
    const std::string results = results_file();
    const std::string f48 = format("F 48 %d", FlagInterpolVal);
    const bool flow = has(letters, 'W') || has(letters, 'D');
    if (flow) {
        note(written, results, f48 + ", at the result writes of letter W");
        if (FlagTFS >= 1 && FlagTFS <= 3) {
            note(written, SurfaceFileName, "F 36: the grid of the free surface");
            note(written, NodeFileName, "F 36: the grid of the free surface");
        }
        // A steady run logs forces only with OutBlockNo > 0, a transient one only with F 36 1.
        if ((!transient() && OutBlockNo > 0) || (transient() && FlagTFS == 1)) note(written, "forcelog", "pressure forces");
        if (transient() && FlagTFS == 1) note(written, "surflog", "the surface moves");
        if (transient() && TimePrintNo > 0) note(written, "timeo", "the print points of timei");
    }
    if (flow || (!transient() && (has(letters, 'S') || has(letters, 'B'))))
        note(written, SectionTableFile, "the section table of letters W, D, S and B");
    if (has(letters, 'M')) note(written, results, f48 + ", letter M");
    if (has(letters, 'B') && !transient()) {
        note(written, "koordina.new", "letter B");
        note(written, "loggfil", "letter B");
        if (FlagTFS == 1) note(written, SurfaceFileName, "letter B with F 36 1");
    }
    if (has(letters, 'I'))
        for (const char* restart : {"conres.new", "fracres.new", "compres.new"}) note(written, restart, "letter I");

    std::string text = "Files:\n  read:\n" + file_lines(read);
    if (!missing.empty()) text += "  needed but not in the folder:\n" + file_lines(missing);
    // IterF2 gives the number of passes, with "pass" or "passes" to match.
    text += format("  written by a run (run letters \"%s\", %d pass%s):\n", letters.c_str(), IterF2, IterF2 == 1 ? "" : "es");
    text += file_lines(written);
    return text;
}

std::string warnings_section()
{
    std::string text;
    for (const std::string& w : account_warnings()) text += "  warning: " + w + "\n";
    return text.empty() ? "" : "Warnings:\n" + text;
}

std::string error_message(const std::string& log)
{
    // Up to the last six lines with text are searched for the error message.
    constexpr std::size_t MostLines = 6;
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (!trimmed(line).empty()) lines.push_back(trimmed(line));
    if (lines.empty()) return "";
    std::size_t from = lines.size() - 1;
    // Scans from the last line back over at most six; "rror" matches both "Error" and "error".
    // With 10 lines and matches at indices 6 and 8, the text runs from 8 to the end; with no
    // match, only the last line is returned.
    for (std::size_t n = lines.size(); n-- > 0 && lines.size() - n <= MostLines;)
        if (lines[n].find("rror") != std::string::npos || lines[n].find("cannot") != std::string::npos) {
            from = n;
            break;
        }
    std::string text;
    for (std::size_t n = from; n < lines.size(); ++n) text += lines[n] + "\n";
    return text;
}

}  // namespace zefra
