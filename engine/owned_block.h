#pragma once

// A block from malloc or calloc with one owner, freed when the owner goes:
// the owning pointer for such blocks in the engine and in the toolkit alike.

#include <cstdlib>
#include <memory>

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;
