// What every data set of `control` means, in the user's words: its fields in
// order with their units, defaults and limits, and the message a bad value
// gives.  The data-set reference (docs/data_sets.md) is generated from this
// catalogue, and `zefra --check` describes each line of a control file with it.
// Reads and writes no model state.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zefra {

struct FieldEntry {
    const char* name;           // short, as it reads in a sentence: "discharge"
    const char* unit;           // "m3/s", "m^(1/3)/s"; "" for counts, indices and flags
    const char* default_value;  // "" when the field must be given
    const char* limits;         // "> 0", "0 to 1", ""; the reader refuses values outside
};

struct DataSetEntry {
    char letter;
    int number;
    const char* meaning;  // one sentence
    std::vector<FieldEntry> fields;
    const char* error;    // the message a value outside its limits gives
};

// Every data set the reader accepts, in order of letter and number.
const std::vector<DataSetEntry>& data_set_catalogue();

// The entry of a data set, or nullptr when the reader has none.  For the
// letters whose number is an index (B, H, I, L, N, S) the letter's one entry
// is found for every number; T (the title) is found whatever the number.
const DataSetEntry* find_data_set(char letter, int number);

// `number` of an entry whose number behind the letter is an index the user
// chooses: S 2 is grain size 2, N 1 bed sample 1, B 1 the bed of sample 1.
// Its fields are those after the number.
constexpr int AnyNumber = -1;
// `number` of the title, T, which has no number.
constexpr int NoNumber = -2;

// How a field is written: a whole number ("%d"), a number ("%lf"), a single
// letter, or text (a word, or the rest of the line).
enum class FieldKind { Whole, Number, Letter, Text };

// The kind of field `field` of an entry of the catalogue.
FieldKind field_kind(const DataSetEntry& entry, std::size_t field);

// Whether field `field` stands for a list of values (one per grid line, per
// sediment size or as many as a count before it says) rather than one value.
bool field_repeats(const DataSetEntry& entry, std::size_t field);

// What the number behind the letter is, for an entry of AnyNumber (the
// sample of B, the size of S); nullptr for the others.
const FieldEntry* number_field(const DataSetEntry& entry);

// A line of `control` with this data set that the reader accepts, for the
// grid of G 1 12 8 5 1; where a data set needs others, they come first, one a
// line, and the data set itself is the last line.
const char* data_set_example(const DataSetEntry& entry);

// A run letter of F 2 and what it does.
struct RunLetterEntry {
    char letter;
    const char* meaning;
};
const std::vector<RunLetterEntry>& run_letter_catalogue();

// A plot variable of G 24: its code letter, what it shows, and what the two
// whole numbers behind the letter select ("" where they are not used).
struct PlotCodeEntry {
    char code;
    const char* meaning;
    const char* level;  // what the first number selects
    const char* size;   // what the second number selects
};
const std::vector<PlotCodeEntry>& plot_code_catalogue();

// The whole data-set reference as markdown (docs/data_sets.md is this text).
std::string data_set_reference();

}  // namespace zefra
