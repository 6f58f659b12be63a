/*
 * Sends dry-run writes to /dev/null and keeps the held log in one static string.
 */
#include "engine/common/dry_run.h"

namespace zefra {

std::FILE* open_for_writing(const char* name, const char* mode)
{
    return std::fopen(DryRun ? "/dev/null" : name, mode);
}

std::string& held_log()
{
    static std::string log;
    return log;
}

}  // namespace zefra
