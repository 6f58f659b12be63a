#include "engine/common/run_account.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/common/boogie.h"
#include "engine/common/dry_run.h"
#include "engine/common/interrupt.h"
#include "engine/common/status.h"

namespace zefra {

namespace {

std::vector<std::string> steps, files, warnings;
std::string interrupted;  // where a signal stopped the run, empty when none did
bool letter_a = false;

std::string formatted(const char* format, va_list args)
{
    char text[400];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

// The last 4096 bytes of the log (in a dry run, of the log held in memory).
std::string log_end()
{
    constexpr std::size_t Bytes = 4096;
    if (DryRun) {
        const std::string& log = held_log();
        return log.substr(log.size() > Bytes ? log.size() - Bytes : 0);
    }
    std::FILE* fp = std::fopen(LogFileName, "rb");
    if (!fp) return "";
    std::string tail;
    if (std::fseek(fp, 0, SEEK_END) == 0) {
        const long size = std::ftell(fp);
        const long from = size > static_cast<long>(Bytes) ? size - static_cast<long>(Bytes) : 0;
        std::fseek(fp, from, SEEK_SET);
        char buffer[Bytes];
        tail.assign(buffer, std::fread(buffer, 1, Bytes, fp));
    }
    std::fclose(fp);
    return tail;
}

// The last line of the log with text in it, without its line end.
std::string last_log_line()
{
    std::string tail = log_end();
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ' || tail.back() == '\t')) tail.pop_back();
    const std::size_t start = tail.find_last_of('\n');
    std::string line = start == std::string::npos ? tail : tail.substr(start + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.erase(line.begin());
    return line;
}

std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const std::string& p : parts) {
        if (!text.empty()) text += separator;
        text += p;
    }
    return text;
}

}  // namespace

void account_step(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    steps.push_back(formatted(format, args));
    va_end(args);
}

void account_file(const char* name)
{
    // A file finished after the signal is not kept (OutputFile::commit).
    if (interrupt_requested()) return;
    for (const std::string& f : files)
        if (f == name) return;
    files.push_back(name);
}

void account_warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatted(format, args);
    va_end(args);
    // A warning of a repeated run letter is said once.
    for (const std::string& w : warnings)
        if (w == text) return;
    warnings.push_back(std::move(text));
}

const std::vector<std::string>& account_warnings()
{
    return warnings;
}

const std::vector<std::string>& account_files()
{
    return files;
}

void account_interrupt(const char* where)
{
    interrupted = where;
}

void account_letter_a()
{
    letter_a = true;
}

bool ended_by_letter_a()
{
    return letter_a;
}

void reset_account()
{
    letter_a = false;
    interrupted.clear();
    LogUnwritable = false;
    steps.clear();
    files.clear();
    warnings.clear();
}

std::string end_of_run_line(int status, bool error)
{
    std::string line = "zefra: ";
    if (!interrupted.empty()) {
        line += "interrupted " + interrupted + "; ";
        line += files.empty() ? std::string("no file written before") : "the files written before: " + joined(files, ", ");
    } else if (error) {
        // A log this run could not write ends with an earlier run's lines.
        std::string message = LogUnwritable ? std::string(mc_message) : last_log_line();
        while (!message.empty() && message.back() == ' ') message.pop_back();
        if (message.empty()) message = mc_message;
        if (message.empty()) message = "stopped";
        line += message;
        char code[80];
        if (status < 0)
            std::snprintf(code, sizeof code, " (exit status %d, seen by the shell as %d)", status, status & 0xff);
        else
            std::snprintf(code, sizeof code, " (exit status %d)", status);
        line += code;
        // A log that could not be written has nothing to look at.
        if (!LogUnwritable) line += "; see boogie";
    } else {
        std::string done = joined(steps, "; ");
        if (status == 0) done += done.empty() ? "ended by run letter A" : "; ended by run letter A";
        if (done.empty()) done = "run ended, nothing computed";
        line += done;
        if (!files.empty()) line += "; wrote " + joined(files, ", ");
    }
    if (!warnings.empty()) line += "; warning: " + joined(warnings, "; ");
    return line;
}

void report_end_of_run(int status, bool error)
{
    const std::string line = end_of_run_line(status, error);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // A message that ends a run without a line end keeps a line of its own.
    bool line_end = true;
    if (DryRun) {
        line_end = held_log().empty() || held_log().back() == '\n';
    } else if (std::FILE* fp = std::fopen(LogFileName, "rb")) {
        if (std::fseek(fp, -1, SEEK_END) == 0) line_end = std::fgetc(fp) == '\n';
        std::fclose(fp);
    }
    log_append("%s%s\n", line_end ? "" : "\n", line.c_str());
}

}  // namespace zefra
