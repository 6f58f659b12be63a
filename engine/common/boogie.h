// The log file `boogie` in the working directory.  The control-file reader
// starts it afresh at the beginning of a run; every other routine opens it for
// appending, writes and closes it again before returning.  A routine that
// writes only sometimes (warnings, reports of some iterations) opens it at
// its first message, so that a call with nothing to say leaves the log alone.
// In a dry run (engine/common/dry_run.h) the log is held in memory instead.
#pragma once

#include <cstdio>

namespace zefra {

constexpr const char* LogFileName = "boogie";
constexpr const char* LogOpenFailure = "cannot open file 'boogie' ";

class Boogie {
public:
    // OnFirstPrint: opened for appending by the first print(); until then
    // is_open() is false.  A log closed by close() stays closed.
    enum class Mode { Append, Fresh, OnFirstPrint };

    explicit Boogie(Mode mode = Mode::Append);

    // OnFirstPrint, and a log that cannot be opened then ends the run with
    // `status` (mc_message says "cannot open file 'boogie' ").
    Boogie(Mode mode, int status);
    ~Boogie();
    Boogie(const Boogie&) = delete;
    Boogie& operator=(const Boogie&) = delete;

    bool is_open() const { return fp_ != nullptr; }
    explicit operator bool() const { return fp_ != nullptr; }

    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void close();

    // Ends the run with `status` when the log could not be opened (mc_message
    // already says "cannot open file 'boogie' ").  Not for OnFirstPrint.
    void require(int status) const;

private:
    void open(Mode mode);

    std::FILE* fp_ = nullptr;
    bool deferred_ = false;  // OnFirstPrint, not printed to yet
    bool required_ = false;  // the run ends with status_ when the deferred open fails
    int status_ = 0;
};

// Appends one formatted message to the log; false when the log cannot be
// opened (mc_message then says so).
bool log_append(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the message to the log and ends the run with `status`.  When the log
// cannot be opened the run still ends with `status`.
[[noreturn]] void log_and_end(int status, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace zefra
