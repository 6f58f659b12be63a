// Buffered character reading and the data-set conversions of the text input
// files.  The buffer keeps a few characters of look-ahead so that a number is
// taken exactly as far as it is valid ("1.5e" leaves the "e" unread).
#include "engine/input/text_scanner.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/common/boogie.h"
#include "engine/grid/ranks.h"

namespace zefra {

namespace {

// Sixty-four kilobytes are read from the file at a time; fill() reads more only once fewer
// characters are left than a look-ahead needs.
constexpr std::size_t BufferSize = 1 << 16;
constexpr std::size_t TokenLimit = 4096;  // digits kept of one real; later fraction digits cannot matter

}  // namespace

bool readable_file(const char* name)
{
    return input_readable(name);
}

// pos_ and end_ start at 0, so the first get() or peek() goes through fill() before any character
// is returned.
TextScanner::TextScanner(const char* path) : path_(path), fp_(open_input(path, "rb", bytes_)), buffer_(BufferSize) {}

TextScanner::~TextScanner()
{
    if (fp_) std::fclose(fp_);
}

// Moves the unread characters, plus the one taken last, to the front of the buffer, then reads
// until `wanted` characters lie ahead, the file ends or the buffer is full. Example: pos_ 100 and
// end_ 120 give from 99, so 21 characters move, taken_before_ grows by 99 and pos_ becomes 1;
// taken() keeps its value.
bool TextScanner::fill(std::size_t wanted)
{
    if (end_ - pos_ >= wanted) return true;
    if (eof_ || !fp_) return false;
    // The character taken last stays in front, for previous().
    const std::size_t from = pos_ > 0 ? pos_ - 1 : 0;
    const std::size_t left = end_ - from;
    for (std::size_t n = 0; n < left; ++n) buffer_[n] = buffer_[from + n];
    taken_before_ += static_cast<long long>(from);
    pos_ -= from;
    end_ = left;
    while (end_ - pos_ < wanted && !eof_ && end_ < buffer_.size()) {
        std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, fp_);
        if (got == 0) eof_ = true;
        end_ += got;
    }
    return end_ - pos_ >= wanted;
}

int TextScanner::get()
{
    if (pos_ >= end_ && !fill(1)) return EOF;
    // The cast to unsigned char keeps bytes above 127 positive, so no byte of the file can equal
    // EOF.
    return static_cast<unsigned char>(buffer_[pos_++]);
}

int TextScanner::peek(int ahead)
{
    std::size_t wanted = static_cast<std::size_t>(ahead) + 1;
    if (end_ - pos_ < wanted && !fill(wanted)) return EOF;
    return static_cast<unsigned char>(buffer_[pos_ + ahead]);
}

void TextScanner::skip(long n)
{
    for (; n > 0; --n)
        if (get() == EOF) return;
}

// Advancing pos_ directly is enough here, because the peek() that saw white space has already made
// sure the character is in the buffer.
void TextScanner::skip_space()
{
    while (is_space(peek())) ++pos_;
}

void TextScanner::skip_line()
{
    for (int c = get(); c != EOF && c != '\n'; c = get()) {
    }
}

// Nothing is taken when no digit follows the optional sign, so "+x" or "-" leaves the input where
// it was, apart from the white space already taken.
bool TextScanner::read_integer(long long& value, long long low, long long high)
{
    skip_space();
    int c = peek();
    int first_digit = (c == '+' || c == '-') ? peek(1) : c;
    if (!is_digit(first_digit)) return false;
    bool negative = c == '-';
    if (c == '+' || c == '-') get();
    // Accumulate towards the limit of the sign; hold there when the digits run past it.
    long long v = 0;
    long long limit = negative ? -low : high;
    while (is_digit(peek())) {
        int d = get() - '0';
        // The test checks whether v * 10 + d would exceed the limit, without overflowing. Example:
        // for an int, "99999999999" stays at 2147483647, and the remaining digits are still taken.
        if (v > (limit - d) / 10)
            v = limit;
        else
            v = v * 10 + d;
    }
    value = negative ? -v : v;
    return true;
}

bool TextScanner::read(int& value)
{
    long long v;
    // The low bound is INT_MIN + 1 so that -low fits as the limit of a negative number;
    // "-2147483648" gives -2147483647.
    if (!read_integer(v, INT_MIN + 1LL, INT_MAX)) return false;
    value = static_cast<int>(v);
    return true;
}

bool TextScanner::read(long& value)
{
    long long v;
    if (!read_integer(v, LONG_MIN + 1LL, LONG_MAX)) return false;
    value = static_cast<long>(v);
    return true;
}

bool TextScanner::read(double& value)
{
    skip_space();
    // A number needs a digit before or right after the decimal point.
    int at = (peek() == '+' || peek() == '-') ? 1 : 0;
    bool starts = is_digit(peek(at)) || (peek(at) == '.' && is_digit(peek(at + 1)));
    if (!starts) return false;

    // The token is rebuilt in a normalised form before strtod. Example: "000123.50e2" becomes
    // "123.50e2", and ".5" becomes "0.5".
    std::string token;
    if (at == 1) token.push_back(static_cast<char>(get()));
    bool significant = false;   // a non-zero digit has been kept in the integer part
    long dropped_integer_digits = 0;
    while (is_digit(peek())) {
        char d = static_cast<char>(get());
        if (!significant && d == '0') continue;  // leading zeros carry no value
        significant = true;
        if (token.size() < TokenLimit)
            token.push_back(d);
        else
            ++dropped_integer_digits;
    }
    // A number whose integer part is only zeros, or empty, still needs a digit before the point.
    if (!significant) token.push_back('0');
    if (peek() == '.') {
        get();
        token.push_back('.');
        while (is_digit(peek())) {
            char d = static_cast<char>(get());
            if (token.size() < TokenLimit) token.push_back(d);
        }
    }
    long exponent = 0;
    // An exponent is taken only when a digit follows the 'e' and its optional sign. Otherwise the
    // 'e' stays unread for whatever reads next.
    int e_sign = (peek(1) == '+' || peek(1) == '-') ? 1 : 0;
    if ((peek() == 'e' || peek() == 'E') && is_digit(peek(1 + e_sign))) {
        get();
        bool negative = e_sign && get() == '-';
        while (is_digit(peek())) {
            int d = get() - '0';
            if (exponent < 100000) exponent = exponent * 10 + d;
        }
        if (negative) exponent = -exponent;
    }
    // Integer digits dropped past TokenLimit still count towards the size of the number. Example:
    // 5000 digits keep 4096 and add 904 to the exponent.
    exponent += dropped_integer_digits;
    if (exponent != 0) {
        token.push_back('e');
        token.append(std::to_string(exponent));
    }

    errno = 0;
    const double v = std::strtod(token.c_str(), nullptr);
    const double magnitude = std::fabs(v);
    // The negated comparison also catches the infinity that strtod returns on overflow;
    // refuse_number ends the run and does not return.
    if (!(magnitude <= LargestInputMagnitude) || (magnitude > 0.0 && magnitude < SmallestInputMagnitude)) refuse_number(token);
    value = v;
    return true;
}

// Counts line ends among the characters before the last one taken. A line end taken last therefore
// still belongs to the line it closes. When the file cannot be opened again, the result is 1.
long TextScanner::line() const
{
    long n = 1;
    std::string bytes;
    if (std::FILE* again = open_input(path_.c_str(), "rb", bytes)) {
        const long long at = taken();
        long long read = 0;
        for (int c = std::fgetc(again); c != EOF && read + 1 < at; c = std::fgetc(again), ++read)
            if (c == '\n') ++n;
        std::fclose(again);
    }
    return n;
}

void TextScanner::refuse_number(const std::string& number) const
{
    // The line of the number, and its text, counted afresh from the start.
    long line = 1;
    std::string text, bytes;
    if (std::FILE* again = open_input(path_.c_str(), "rb", bytes)) {
        const long long at = taken();
        long long n = 0;
        // Keeps at most 80 characters of the current line, without '\r', for the message; each
        // line end starts the text afresh.
        for (int c = std::fgetc(again); c != EOF && n < at; c = std::fgetc(again), ++n) {
            if (c == '\n') {
                ++line;
                text.clear();
            } else if (text.size() < 80 && c != '\r') {
                text.push_back(static_cast<char>(c));
            }
        }
        std::fclose(again);
    }
    // The assertion keeps the limits written in the message in step with the constants.
    static_assert(LargestInputMagnitude == 1e300 && SmallestInputMagnitude == 1e-300, "the message names the limits");
    log_and_end(1, "Error in file '%s', line %ld (\"%s\"): the number %s lies beyond the magnitudes the engine computes with (0 or 1e-300 to 1e300)\n",
                path_.c_str(), line, text.c_str(), number.c_str());
}

bool TextScanner::read(char& value)
{
    skip_space();
    return read_raw(value);
}

bool TextScanner::read_raw(char& value)
{
    int c = get();
    if (c == EOF) return false;
    value = static_cast<char>(c);
    return true;
}

// Returns false only when the input ends before a word starts. Example: capacity 4 and the word
// "abcdef" store "abc" and take all six characters.
bool TextScanner::read_word(char* buffer, std::size_t capacity)
{
    skip_space();
    int c = peek();
    if (c == EOF) return false;
    std::size_t n = 0;
    while (c != EOF && !is_space(c)) {
        get();
        if (n + 1 < capacity) buffer[n++] = static_cast<char>(c);
        c = peek();
    }
    if (capacity > 0) buffer[n] = '\0';
    return true;
}

// `targets` and `kinds` come from scan() and each end in a null entry, so kinds[converted] being 0
// marks the last value.
int TextScanner::scan_targets(const char* format, void* const* targets, const char* kinds)
{
    int converted = 0;
    for (const char* p = format; *p; ++p) {
        if (is_space(static_cast<unsigned char>(*p))) {
            skip_space();
            continue;
        }
        // A literal character that does not match is left unread, and the values converted so far
        // are counted.
        if (*p != '%') {
            if (peek() != static_cast<unsigned char>(*p)) return converted;
            get();
            continue;
        }
        char want;
        ++p;
        if (*p == 'd') {
            want = 'd';
        } else if (*p == 'c') {
            want = 'c';
        } else if (*p == 'l' && p[1] == 'd') {
            want = 'L';
            ++p;
        } else if (*p == 'l' && p[1] == 'f') {
            want = 'f';
            ++p;
        } else {
            throw std::logic_error(std::string("unsupported conversion in format: ") + format);
        }
        // A format whose conversions do not match the types of the pointers passed is a fault in
        // the calling code, not in the input, so it throws instead of returning a count.
        if (kinds[converted] != want) throw std::logic_error(std::string("format does not match its values: ") + format);
        void* target = targets[converted];
        bool ok = false;
        switch (want) {
        case 'd': ok = read(*static_cast<int*>(target)); break;
        case 'L': ok = read(*static_cast<long*>(target)); break;
        case 'f': ok = read(*static_cast<double*>(target)); break;
        case 'c': ok = read_raw(*static_cast<char*>(target)); break;
        }
        if (!ok) return converted;
        ++converted;
    }
    // Every pointer passed must have had a conversion in the format.
    if (kinds[converted] != 0) throw std::logic_error(std::string("more values than conversions: ") + format);
    return converted;
}

}  // namespace zefra
