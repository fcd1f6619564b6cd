// Safe file replacement in a private folder under the temporary folder.
#include "plugin/export_folder.h"

#if JUCE_WINDOWS

namespace vk {

namespace {

// One plain name inside its folder: no separator, no drive or stream colon, not the
// folder itself nor its parent.
bool plainName(const juce::String& name) {
    return name.isNotEmpty() && !name.containsAnyOf("/\\:") && name != "." && name != "..";
}

}  // namespace

// The user's temporary folder is private on Windows; a replacement through a
// temporary file still keeps a reader from seeing half a file.
juce::String writeFileWhole(const juce::File& parent, const juce::String& folderName,
                            const juce::String& fileName, const juce::MemoryBlock& bytes) {
    if (!plainName(fileName) || !plainName(folderName)) return {};
    const juce::File folder = parent.getChildFile(folderName);
    if (!folder.createDirectory()) return {};
    const juce::File target = folder.getChildFile(fileName);
    if (target.isDirectory() && !target.deleteFile()) return {};
    juce::TemporaryFile temp(target);
    {
        juce::FileOutputStream out(temp.getFile());
        if (!out.openedOk() || !out.write(bytes.getData(), bytes.getSize())) return {};
        out.flush();
        if (out.getStatus().failed()) return {};
    }
    if (!temp.overwriteTargetFileWithTemporary()) return {};
    return target.getFullPathName();
}

}  // namespace vk

#else

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {
namespace {

// Closes the descriptor when the scope ends.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

bool ownedByUs(const struct stat& st) { return st.st_uid == ::geteuid(); }

// Opens the folder without following a link in its last component, creating it
// owner-only when missing; -1 when it is no folder of ours.
int openPrivateFolder(int parentFd, const char* name) {
    if (::mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) return -1;
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || !ownedByUs(st)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What stands at the target's name may be replaced only when it is our own file,
// or our own empty folder (removed here, as a rename cannot replace a folder).
bool targetReplaceable(int dirFd, const char* name) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode) || !ownedByUs(st)) return false;
    if (S_ISDIR(st.st_mode)) return ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0;
    return S_ISREG(st.st_mode);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Creates a new file beside the target (never one that exists, never through a link)
// and fills it; returns its name, or an empty string.
juce::String writeTemporary(int dirFd, const juce::String& fileName, const juce::MemoryBlock& bytes) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const juce::String name = "." + fileName + "." + juce::String(static_cast<int>(::getpid())) + "-" +
                                  juce::String(attempt) + ".part";
        const int fd = ::openat(dirFd, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        const bool written = writeAll(fd, static_cast<const char*>(bytes.getData()), bytes.getSize());
        const bool closed = ::close(fd) == 0;
        if (written && closed) return name;
        ::unlinkat(dirFd, name.toRawUTF8(), 0);
        return {};
    }
    return {};
}

}  // namespace

juce::String writeFileWhole(const juce::File& parent, const juce::String& folderName,
                            const juce::String& fileName, const juce::MemoryBlock& bytes) {
    if (fileName.isEmpty() || fileName.containsChar('/') || folderName.containsChar('/')) return {};
    const Descriptor parentFd(::open(parent.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.fd < 0) return {};
    const Descriptor dir(openPrivateFolder(parentFd.fd, folderName.toRawUTF8()));
    if (dir.fd < 0) return {};
    if (!targetReplaceable(dir.fd, fileName.toRawUTF8())) return {};

    const juce::String temp = writeTemporary(dir.fd, fileName, bytes);
    if (temp.isEmpty()) return {};
    if (::renameat(dir.fd, temp.toRawUTF8(), dir.fd, fileName.toRawUTF8()) != 0) {
        ::unlinkat(dir.fd, temp.toRawUTF8(), 0);
        return {};
    }
    return parent.getChildFile(folderName).getChildFile(fileName).getFullPathName();
}

}  // namespace vk

#endif
