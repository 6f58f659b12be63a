// Dispatch of the control-file letters to their data-set readers.  Adding a
// letter is one entry in one of the two tables below.
#include "engine/input/data_sets.h"

#include "engine/common/boogie.h"
#include "engine/common/run_account.h"
#include "engine/state/state_run.h"

namespace zefra {

namespace {

// Pairs a control-file letter with the reader the dispatcher calls for it; both tables are
// searched by exact match on the letter.
struct LetterEntry {
    char letter;
    DataSetReader read;
};

// B is absent here and is read only in the second pass, because its reader needs the field arrays
// that exist only after the first pass.
const LetterEntry first_pass_letters[] = {
    {'F', read_F}, {'G', read_G}, {'H', read_H}, {'I', read_I}, {'K', read_K}, {'L', read_L},
    {'N', read_N}, {'P', read_P}, {'Q', read_Q}, {'S', read_S}, {'T', read_T}, {'W', read_W},
};

// F and T appear again only so that their free text is taken as text and not scanned for letters.
// W has a reader of its own in each pass.
const LetterEntry second_pass_letters[] = {
    {'F', skip_F_second_pass},
    {'T', skip_T_second_pass},
    {'B', read_B},
    {'W', read_W_second_pass},
};

// The search is linear and the first entry with the letter wins. The letter is an int, so EOF or
// any character without an entry gives nullptr.
template <std::size_t N>
DataSetReader find(const LetterEntry (&table)[N], int letter)
{
    for (const LetterEntry& e : table)
        if (e.letter == letter) return e.read;
    return nullptr;
}

}  // namespace

DataSetReader first_pass_reader(int letter)
{
    return find(first_pass_letters, letter);
}

DataSetReader second_pass_reader(int letter)
{
    return find(second_pass_letters, letter);
}

bool read_data_set_number(TextScanner& s, int& number)
{
    return s.read(number);
}

void unknown_data_set(const TextScanner& s, char letter, int number)
{
    ++UnknownDataSets;
    // The line is read once, so that the log and the run account name the same line of `control`.
    const long line = s.line();
    log_append("Warning: line %ld of 'control': %c %d is no data set of this engine; it is ignored\n", line, letter, number);
    account_warning("'control' line %ld: %c %d is no data set, ignored", line, letter, number);
}

void input_error(const char* message)
{
    log_and_end(1, "%s", message);
}

}  // namespace zefra
