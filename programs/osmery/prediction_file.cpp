/*
 * Formats each sample's name and class as one line and passes the lines through a batch to a newly
 * created file, stopping at the first failure.
 */
#include "prediction_file.h"

#include "file_descriptor.h"
#include "output_file.h"

ErrorCode writePredictionFile(const char* path, char* const* sampleNames, const int* classes,
                              int sampleCount)
{
    FileDescriptor file(createOutputFile(path));
    if (file.get() <= 0)
        return kOutputFileNotOpened;
    LineBatch batch(file.get());
    LineBuffer& line = batch.line();
    for (int j = 0; j < sampleCount; ++j) {
        if (!line.append("%s\t%d\n", sampleNames[j], classes[j])) {
            // Memory ran out: the whole lines built so far still go out.
            batch.flushWholeLines();
            return kOutOfMemory;
        }
        if (ErrorCode code = batch.endLine())
            return code;
    }
    // The last lines may still be waiting in the batch, so success is known only once this flush
    // returns.
    return batch.flush();
}
