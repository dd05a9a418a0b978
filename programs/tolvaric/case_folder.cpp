#include "case_folder.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>

#include "zeroed_array.h"

ErrorCode makeCaseFolderName(const char* sampleName, char** folderName)
{
    static const char prefix[] = "LeaveOut_";
    const size_t prefixLength = sizeof prefix - 1;
    const size_t nameLength = std::strlen(sampleName);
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
