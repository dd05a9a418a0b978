#pragma once

// The readers' cell conversions, with the C library's formatted-input
// meaning.  `text` is a NUL-terminated cell.

// As sscanf(text, "%lf", value): true and *value set when a number was
// converted, false and *value untouched otherwise.  Plain decimal numbers
// take a fast path that gives the same double as the C library; its values
// are all finite, so NaN and the infinities always come from the library.
bool scanDouble(const char* text, double* value);

// Writes value as printf's "%lf" writes it in the "C" locale (six digits
// after the point, ties rounded to even, "-0.000000" for small negatives,
// "nan" and "inf" as the library spells them) at `out`, NUL-terminated, and
// returns its length.  `out` needs kFixedSixBufferSize bytes.  Values below
// 2^52 in magnitude are converted exactly without the C library.
constexpr int kFixedSixBufferSize = 400;
int formatFixedSix(double value, char* out);

// As sscanf(text, "%d", value), except that a number beyond the 32-bit range
// is clamped to INT_MIN or INT_MAX: true and *value set when a number was
// converted, false and *value untouched otherwise.
bool scanInt(const char* text, int* value);
