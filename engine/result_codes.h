#pragma once

// The results that the engine's operations return and the exit statuses of
// the failures that end the process inside it.  They share their numbers
// with the message table of the programs (the toolkit's error_messages.h
// takes these very names), so that a code the engine hands up prints the
// message that describes it.

#include <cstdint>

constexpr std::int32_t kSuccess = 0;
constexpr std::int32_t kOutOfMemory = 14;
constexpr std::int32_t kWriteFailed = 16;
constexpr std::int32_t kInternalError = 17;  // an unknown option, a training without kernel
constexpr std::int32_t kInputFileNotOpened = 18;
constexpr std::int32_t kOutputFileNotOpened = 19;
constexpr std::int32_t kDataFileCorrupted = 20;
constexpr std::int32_t kNoConvergence = 22;
constexpr std::int32_t kEmptyModel = 23;
constexpr std::int32_t kUnknownKernelType = 24;
