#pragma once

// What every program does before anything else, so that the files it writes
// are the same however it was started.
//
// A standard descriptor that is closed at start (`program <&-`, `>&-`) would
// be taken by the first file the run opens: output meant for the terminal
// would land in it, or the file would be refused as descriptor 0.  Each of
// descriptors 0, 1 and 2 that is closed gets /dev/null instead.
//
// A write beyond the file-size limit (`ulimit -f`) raises SIGXFSZ, which
// ends the process without a word; ignored, the write fails instead and the
// run ends with its message, as on a full disk.
void prepareProcessStart();
