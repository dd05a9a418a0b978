/*
 * Turns a sample name into a case folder name, creates that folder, and checks that the statistics
 * file would not land in or on one. The check builds its names with the same function as the
 * cases, so both agree on how blanks are replaced.
 */
#include "case_folder.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>
#include <string>

#include "same_file.h"
#include "zeroed_array.h"

ErrorCode makeCaseFolderName(const char* sampleName, char** folderName)
{
    static const char prefix[] = "LeaveOut_";
    const size_t prefixLength = sizeof prefix - 1;
    const size_t nameLength = std::strlen(sampleName);
    // The extra byte is the terminating NUL: the copies below leave it out and rely on the zero
    // fill. For the sample "S1 a" this is 9 + 4 + 1 = 14 bytes, and the result is "LeaveOut_S1_a".
    char* name = allocateZeroed<char>(static_cast<long long>(prefixLength + nameLength + 1));
    *folderName = name;
    if (name == nullptr)
        return kOutOfMemory;
    std::memcpy(name, prefix, prefixLength);
    std::memcpy(name + prefixLength, sampleName, nameLength);
    for (char* c = name; *c != '\0'; ++c) {
        if (*c == ' ')
            *c = '_';
    }
    return kSuccess;
}

ErrorCode createCaseFolder(const char* folderName)
{
    if (std::strchr(folderName, '/') != nullptr)
        return kOutputFolderNotCreated;
    if (mkdir(folderName, 0700) != 0)
        return kOutputFolderNotCreated;
    return kSuccess;
}

ErrorCode checkStatFileOutsideCaseFolders(const char* statFile, char* const* sampleNames,
                                          int sampleCount)
{
    // The file that the statistics will be written into, and its folder.
    std::string target = statFile;
    if (target.empty() || !followDanglingLinks(&target))
        return kSuccess;  // nothing can be written there: its creation says so
    const std::size_t slash = target.rfind('/');
    // A bare "stat.txt" lies in ".", "/stat.txt" in "/", and "out/stat.txt" in "out".
    const std::string folder = slash == std::string::npos ? "." :
                               slash == 0                 ? "/" :
                                                            target.substr(0, slash);
    for (int k = 0; k < sampleCount; ++k) {
        char* caseFolder = nullptr;
        const ErrorCode code = makeCaseFolderName(sampleNames[k], &caseFolder);
        if (code != kSuccess)
            return code;
        const bool clash = std::strchr(caseFolder, '/') == nullptr &&
                           (sameFile(folder.c_str(), caseFolder) ||
                            sameFile(target.c_str(), caseFolder));
        // Released before the verdict is acted on, so neither the early return nor the next round
        // leaks the name.
        releaseBuffer(&caseFolder);
        if (clash)
            return kRunReplacesNamedFile;
    }
    return kSuccess;
}
