// What every data set of `control` means, in the user's words: its fields in
// order with their units, defaults and limits, and the message a bad value
// gives.  The data-set reference (docs/data_sets.md) is generated from this
// catalogue, and `zefra --check` describes each line of a control file with it.
// Reads and writes no model state.
#pragma once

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

// The entry of a data set, or nullptr when the reader has none.
const DataSetEntry* find_data_set(char letter, int number);

}  // namespace zefra
