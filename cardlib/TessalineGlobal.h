#pragma once

#include <stdexcept>
#include <string>

#if defined(TESSALINE_BUILD)
#define TESSALINE_EXPORT __attribute__((visibility("default")))
#else
#define TESSALINE_EXPORT
#endif

// Malformed input (a hex pair that is not hex, a number or date text that is not one, a key too
// short for its cipher) ends the call with this error; reader and card failures never raise.
class TESSALINE_EXPORT CardLibraryError : public std::runtime_error
{
public:
    explicit CardLibraryError(const std::string &message) : std::runtime_error(message) {}
};
