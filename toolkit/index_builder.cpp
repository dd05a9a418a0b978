/*
 * Turns two lists of samples, or one ready list of labels, into an index file. buildIndexFile
 * reads the lists, merges them into one label array in sample order and passes that array to
 * writeIndexList. In the array 0 means no label: the merge uses it to detect a sample listed
 * again, and the writer leaves such entries out, so the file can have fewer lines than there are
 * samples.
 */
#include "index_builder.h"

#include "file_descriptor.h"
#include "integer_list.h"
#include "output_file.h"
#include "whole_file.h"
#include "zeroed_array.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Reads one list of the given kind into an owned array.
ErrorCode readList(int listKind, const char* path, char** sampleNames, int sampleCount,
                   Owned<int>& entries, int& count)
{
    int* values = nullptr;
    // readIntegerList refuses a count that is not 0 on entry.
    count = 0;
    ErrorCode code = listKind == kIndexListNames
                         ? readNameList(path, sampleNames, sampleCount, &values, &count)
                         : readIntegerList(path, &values, &count);
    // A reader can fail with the array already handed out, so ownership is taken before the code
    // is returned; otherwise that array would leak.
    entries.reset(values);
    return code;
}

// Must pass before a list entry is used as an index into the labels; sampleCount itself is already
// outside.
bool isSample(int position, int sampleCount)
{
    return position >= 0 && position < sampleCount;
}

}  // namespace

ErrorCode readNameList(const char* path, char** names, int nameCount, int** indices,
                       int* count)
{
    if (path == nullptr || indices == nullptr || count == nullptr)
        return kInternalError;
    *count = 0;

    WholeFile file;
    if (ErrorCode code = file.read(path))
        return code;
    char* const begin = file.begin();
    char* const end = file.end();

    // Lines are counted and split as the integer lists are.
    const int lines = splitLines(begin, end, nullptr);
    *count = lines;

    *indices = static_cast<int*>(std::calloc(lines, sizeof(int)));
    if (*indices == nullptr)
        return kOutOfMemory;

    const char* text = begin;
    for (int k = 0; k < lines; ++k) {
        // A line of NUL bytes only is counted but gives the walk no text of its own, so the walk
        // can reach the end early.
        if (text >= end)
            return kIndexFileCorrupted;
        // The search runs on after a match, so the last equal name wins: with names A, B, A the
        // line A gives 2.
        if (names != nullptr)
            for (int j = 0; j < nameCount; ++j)
                if (names[j] != nullptr && std::strcmp(names[j], text) == 0)
                    (*indices)[k] = j;
        text = nextLine(text, end);
    }
    return kSuccess;
}

ErrorCode writeIndexList(const char* path, const int* values, int count)
{
    FileDescriptor file(createOutputFile(path));
    if (file.get() <= 0)
        return kOutputFileNotOpened;
    for (int i = 0; i < count; ++i) {
        if (values[i] == 0)
            continue;
        if (ErrorCode code = writeFormattedLine(file.get(), "%d\n", values[i]))
            return code;
    }
    return kSuccess;
}

ErrorCode buildIndexFile(const char* outputBase, const char* positiveList,
                         const char* negativeList, char** sampleNames, int sampleCount,
                         int listKind)
{
    if (listKind != kIndexListPositions && listKind != kIndexListNames &&
        listKind != kIndexListLabels)
        return kIndexFileCorrupted;

    Owned<int> negative;
    Owned<int> positive;
    int negativeCount = 0;
    int positiveCount = 0;
    // A label list needs no negative list: that path is not read and its count stays 0, so the
    // check below compares the number of labels alone with sampleCount.
    if (listKind != kIndexListLabels) {
        if (ErrorCode code = readList(listKind, negativeList, sampleNames, sampleCount,
                                      negative, negativeCount))
            return code;
    }
    if (ErrorCode code = readList(listKind, positiveList, sampleNames, sampleCount, positive,
                                  positiveCount))
        return code;
    if (static_cast<long long>(negativeCount) + positiveCount != sampleCount)
        return kIndexFileCorrupted;

    Owned<int> labels;
    if (listKind == kIndexListLabels) {
        // The count check has shown that this array holds exactly sampleCount entries, so it
        // serves as the label array without a copy.
        labels = std::move(positive);
    } else {
        labels.reset(allocateZeroed<int>(sampleCount));
        if (!labels)
            return kOutOfMemory;
        for (int k = 0; k < positiveCount; ++k) {
            int sample = positive.get()[k];
            if (!isSample(sample, sampleCount))
                return kIndexFileCorrupted;
            labels.get()[sample] = 1;
        }
        // Runs after the positive labels are set, since it finds overlaps by them: with 4 samples,
        // positives 0 and 2 and negatives 1 and 2, entry 2 already holds 1 and the lists are
        // refused.
        for (int k = 0; k < negativeCount; ++k) {
            int sample = negative.get()[k];
            // A sample already labelled is listed as positive as well, or
            // twice as negative.
            if (!isSample(sample, sampleCount) || labels.get()[sample] != 0)
                return kIndexFileCorrupted;
            labels.get()[sample] = -1;
        }
    }

    // Clearing has to follow the merge, where a 0 would pass for a sample not yet labelled.
    if (sampleNames != nullptr)
        for (int i = 0; i < sampleCount; ++i)
            if (sampleNames[i] == nullptr)
                labels.get()[i] = 0;

    if (outputBase == nullptr)
        return kInternalError;
    static const char kSuffix[] = ".idx";
    std::size_t baseLength = std::strlen(outputBase);
    // sizeof kSuffix includes the NUL, so a base of 3 characters gets 3 + 5 = 8 bytes and the
    // second copy ends the string.
    Owned<char> outputName(static_cast<char*>(std::malloc(baseLength + sizeof kSuffix)));
    if (!outputName)
        return kOutOfMemory;
    std::memcpy(outputName.get(), outputBase, baseLength);
    std::memcpy(outputName.get() + baseLength, kSuffix, sizeof kSuffix);

    return writeIndexList(outputName.get(), labels.get(), sampleCount);
}
