/*
 * Finds out whether a file can be written by trying it, and words a refusal for the console. An
 * existing file is only opened, while a free name is tested by creating a file and removing it
 * again. The answer holds for the moment of asking, so the later write can still fail.
 */
#include "view/ScreenshotTarget.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder part of path as the user wrote it; empty for a bare name.
std::string folderOf(const std::string &path)
{
    // "out/a.png" gives "out". For "/a.png" the cut would be empty and pass for a bare name, hence
    // the special case of the root.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string folderText(const std::string &path)
{
    const std::string folder = folderOf(path);
    return folder.empty() ? std::string("the working folder") : "the folder '" + folder + "'";
}

// The system's own texts follow the user's language; the console's do not.
std::string openFailure(int error, const std::string &path)
{
    switch (error) {
    case ENOENT:
        return folderText(path) + " does not exist";
    case ENOTDIR:
        return "a part of its folder '" + folderOf(path) + "' is not a folder";
    case EACCES:
    case EPERM:
        return "writing in " + folderText(path) + " is not permitted";
    case EROFS:
        return folderText(path) + " is on a read-only file system";
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case ENAMETOOLONG:
        return "the name is too long";
    case EISDIR:
        return "it is a folder";
    default:
        return "the file cannot be created (system error " + std::to_string(error) + ")";
    }
}

} // namespace

std::string ScreenshotTarget::problem(const std::string &path, bool replace)
{
    if (path.empty())
        return "the name is empty";
    struct stat status;
    // A failed stat need not mean that the name is free; whatever the cause, the trial open below
    // meets it and reports it.
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return "it is a folder";
        if (!replace)
            return "the file exists";
        // Without O_TRUNC the existing picture keeps its contents. The file's own permissions
        // count here, not those of its folder.
        const int existing = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (existing < 0)
            return errno == EACCES || errno == EPERM ? "the file exists and is not writable"
                                                     : openFailure(errno, path);
        ::close(existing);
        return std::string();
    }
    // A trial file, made and removed at once, asks every question the
    // picture library's own open would.
    const int trial = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // O_EXCL ensures that the file removed below is the one created here, not one that appeared
    // since stat.
    if (trial < 0)
        return openFailure(errno, path);
    ::close(trial);
    ::unlink(path.c_str());
    return std::string();
}

// The full stop is added here, so the reasons carry none.
std::string ScreenshotTarget::failureLine(const std::string &path, const std::string &reason)
{
    return "+ Cannot write the screenshot '" + path + "': " + reason + ".";
}
