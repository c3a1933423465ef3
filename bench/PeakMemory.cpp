#include "bench/PeakMemory.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

// A field of a process's status file in KiB ("VmHWM", "VmRSS"); -1 when the
// file or the field cannot be read (a process that has ended).
long statusKib(const std::string &process, const char *field)
{
    const std::string path = "/proc/" + process + "/status";
    const size_t length = std::strlen(field);
    long kib = -1;
    if (std::FILE *file = std::fopen(path.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file)) {
            if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
                std::sscanf(line + length + 1, "%ld", &kib);
                break;
            }
        }
        std::fclose(file);
    }
    return kib;
}

} // namespace

void PeakMemory::reset()
{
    if (std::FILE *file = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", file);
        std::fclose(file);
    }
}

double PeakMemory::peakMiB()
{
    const long kib = statusKib("self", "VmHWM");
    if (kib >= 0)
        return double(kib) / 1024.0;
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;     // kibibytes on Linux
}

double PeakMemory::residentMiB()
{
    const long kib = statusKib("self", "VmRSS");
    return kib >= 0 ? double(kib) / 1024.0 : 0.0;
}

long long PeakMemory::peakBytesOf(int pid)
{
    const long kib = statusKib(std::to_string(pid), "VmHWM");
    return kib >= 0 ? static_cast<long long>(kib) * 1024 : 0;
}
