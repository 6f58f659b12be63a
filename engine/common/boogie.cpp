/*
 * Writes the run's log, or in a dry run appends the formatted text to the held log. A Boogie opens
 * the file in its constructor or, for OnFirstPrint, at its first print(); each print is flushed
 * and the destructor closes the file. A failed open puts LogOpenFailure into mc_message and sets
 * LogUnwritable, which end_of_run_line reads. log_append and log_and_end open, write and close the
 * file on each call.
 */
#include "engine/common/boogie.h"

#include <cstdarg>
#include <string>

#include "engine/common/dry_run.h"
#include "engine/common/run_exit.h"
#include "engine/common/status.h"

namespace zefra {

namespace {

// In a dry run the log lines are kept in memory.
void hold(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // vsnprintf with a null buffer only measures the text but uses up the va_list, so it works on
    // a copy and args stays fresh for the real write.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return;
    // One byte more for the NUL that vsnprintf writes; pop_back drops it again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    held_log() += text;
}

}  // namespace

Boogie::Boogie(Mode mode)
{
    if (mode == Mode::OnFirstPrint)
        deferred_ = true;
    else
        open(mode);
}

Boogie::Boogie(Mode mode, int status) : Boogie(mode)
{
    required_ = true;
    status_ = status;
}

void Boogie::open(Mode mode)
{
    // "w" would truncate the file, so a fresh dry-run log empties the held text too.
    if (DryRun && mode == Mode::Fresh) held_log().clear();
    fp_ = open_for_writing(LogFileName, mode == Mode::Fresh ? "w" : "a");
    if (!fp_) {
        set_status(mc_message, LogOpenFailure);
        LogUnwritable = true;
    }
}

Boogie::~Boogie()
{
    close();
}

void Boogie::close()
{
    if (fp_) std::fclose(fp_);
    fp_ = nullptr;
    deferred_ = false;
}

void Boogie::print(const char* format, ...)
{
    if (deferred_) {
        deferred_ = false;
        open(Mode::Append);
        // deferred_ is cleared first, so the open is tried once; later prints on a failed log
        // return quietly.
        if (!fp_ && required_) end_run(status_);
    }
    if (!fp_) return;
    va_list args;
    va_start(args, format);
    // In a dry run fp_ is the /dev/null stream from open_for_writing, so only the held log
    // receives the text.
    if (DryRun)
        hold(format, args);
    else
        std::vfprintf(fp_, format, args);
    va_end(args);
    // Written at once, so that messages of a routine that ends the run while
    // its log is open stand in the order they were made.
    std::fflush(fp_);
}

void Boogie::require(int status) const
{
    if (!fp_) end_run(status);
}

bool log_append(const char* format, ...)
{
    if (DryRun) {
        va_list args;
        va_start(args, format);
        hold(format, args);
        va_end(args);
        return true;
    }
    std::FILE* fp = std::fopen(LogFileName, "a");
    if (!fp) {
        set_status(mc_message, LogOpenFailure);
        LogUnwritable = true;
        return false;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(fp, format, args);
    va_end(args);
    std::fclose(fp);
    return true;
}

void log_and_end(int status, const char* format, ...)
{
    if (DryRun) {
        va_list args;
        va_start(args, format);
        hold(format, args);
        va_end(args);
        end_run(status);
    }
    if (std::FILE* fp = std::fopen(LogFileName, "a")) {
        va_list args;
        va_start(args, format);
        std::vfprintf(fp, format, args);
        va_end(args);
        std::fclose(fp);
    } else {
        set_status(mc_message, LogOpenFailure);
        LogUnwritable = true;
    }
    end_run(status);
}

}  // namespace zefra
