#include "engine/common/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/common/boogie.h"
#include "engine/common/dry_run.h"
#include "engine/common/interrupt.h"
#include "engine/common/run_exit.h"
#include "engine/common/status.h"

namespace zefra {

OutputFile::OutputFile(std::string name) : name_(std::move(name)), temporary_(name_ + ".tmp")
{
    // A name taken by something that is not a file (a folder) cannot be written.
    struct stat info;
    if (::stat(name_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return;
    fp_ = open_for_writing(temporary_.c_str(), "w");
}

OutputFile::~OutputFile()
{
    if (!fp_) return;
    std::fclose(fp_);
    if (!DryRun) std::remove(temporary_.c_str());
}

namespace {

[[noreturn]] void write_failed(const std::string& name, int error)
{
    log_append("Error writing file '%s': %s\n", name.c_str(), std::strerror(error));
    set_statusf(mc_message, "cannot write file '%s' ", name.c_str());
    end_run(-3);
}

}  // namespace

void close_appended(std::FILE* fp, const char* name)
{
    if (!fp) return;
    int error = std::ferror(fp) != 0 ? (errno != 0 ? errno : EIO) : 0;
    errno = 0;
    if (std::fclose(fp) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error != 0) write_failed(name, error);
}

void OutputFile::commit()
{
    if (!fp_) return;
    const bool write_error = std::ferror(fp_) != 0;
    int error = write_error ? (errno != 0 ? errno : EIO) : 0;
    std::FILE* fp = fp_;
    fp_ = nullptr;
    errno = 0;
    if (std::fclose(fp) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (DryRun) return;  // nothing was written that could be renamed
    // A run asked to stop keeps the files of before the signal: one finished
    // after it belongs to the stopped computation and is dropped.
    if (interrupt_requested()) {
        std::remove(temporary_.c_str());
        return;
    }
    if (error == 0 && std::rename(temporary_.c_str(), name_.c_str()) != 0) error = errno != 0 ? errno : EIO;
    if (error == 0) return;
    std::remove(temporary_.c_str());
    write_failed(name_, error);
}

}  // namespace zefra
