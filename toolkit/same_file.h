#pragma once

// Whether two paths name one file, however each is written ("./a", "x/../a",
// a hard link, a symbolic link).

#include <string>

// True when `a` and `b` name the same existing file (same device and inode),
// or when neither exists yet and both would be created as the same name in
// the same folder: a symbolic link that points nowhere counts as the path it
// points to, since opening it for writing creates that.  A path that exists
// and one that does not are never the same file, and neither is a path
// that could not be created (its folder is missing or unreadable).
bool sameFile(const char* a, const char* b);

// True when `path` names an existing file (a link is followed).
bool fileExists(const char* path);

// Follows the symbolic links that `path` names, one after the other, to the
// path that opening it for writing opens or creates: a link's relative
// target is read from the link's own folder, as the system reads it.  A path
// that is no link, or does not exist, stays as it is.  False when a path on
// the way cannot be looked at (for another reason than that it does not
// exist), a link cannot be read, or the chain is longer than the system
// itself follows.
bool followDanglingLinks(std::string* path);
