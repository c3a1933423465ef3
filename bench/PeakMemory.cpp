#include "bench/PeakMemory.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

void PeakMemory::reset()
{
    if (std::FILE *file = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", file);
        std::fclose(file);
    }
}

double PeakMemory::peakMiB()
{
    if (std::FILE *file = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kib = -1;
        while (std::fgets(line, sizeof line, file)) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                std::sscanf(line + 6, "%ld", &kib);
                break;
            }
        }
        std::fclose(file);
        if (kib >= 0)
            return double(kib) / 1024.0;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;     // kibibytes on Linux
}

double PeakMemory::residentMiB()
{
    double resident = 0.0;
    if (std::FILE *file = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kib = -1;
        while (std::fgets(line, sizeof line, file)) {
            if (std::strncmp(line, "VmRSS:", 6) == 0 && std::sscanf(line + 6, "%ld", &kib) == 1)
                resident = double(kib) / 1024.0;
        }
        std::fclose(file);
    }
    return resident;
}
