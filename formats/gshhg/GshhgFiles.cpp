/*
 * Finds and reads the installed map line files. Both the check for what is installed and the
 * loading take the file name from path(), which joins the folder, the kind's prefix and the
 * detail's letter, so they look at the same file.
 */
#include "formats/gshhg/GshhgFiles.h"

#include "formats/gshhg/GshhgFile.h"

#include <cstdlib>
#include <sys/stat.h>

std::string GshhgFiles::folder()
{
    // A variable that is set but empty counts as unset.
    const char *chosen = std::getenv("ONDREVO_GSHHG_DIR");
    return chosen && *chosen ? std::string(chosen) : std::string("/usr/share/gmt-gshhg");
}

std::string GshhgFiles::path(Kind kind, Detail detail)
{
    return folder() + (kind == Kind::Coastlines ? "/binned_GSHHS_" : "/binned_border_") + letter(detail) + ".nc";
}

unsigned GshhgFiles::installedDetails(Kind kind) const
{
    // Bit d stands for detail d: crude and low alone give binary 00011, that is 3.
    unsigned details = 0;
    for (int d = 0; d < detailCount; ++d) {
        struct stat status;
        if (stat(path(kind, Detail(d)).c_str(), &status) == 0 && S_ISREG(status.st_mode))
            details |= 1u << d;
    }
    return details;
}

bool GshhgFiles::load(Kind kind, Detail detail, MapLines &lines, std::string &error) const
{
    const std::string file = path(kind, detail);
    if (!GshhgFile::read(file, kind == Kind::Coastlines ? GshhgFile::Kind::Shorelines : GshhgFile::Kind::Borders,
                         lines, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}
