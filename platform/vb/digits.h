// Decimal digit strings shared by Round and Format.
#pragma once

#include <string>

namespace vb::detail {

// Adds one in the last place of a digit string, carrying; a carry out of the first digit
// prepends "1" and moves the decimal point one place right.
inline void IncrementDigits(std::string& kept, int& pointPos)
{
    int k = int(kept.size()) - 1;
    while (k >= 0 && kept[size_t(k)] == '9')
        kept[size_t(k--)] = '0';
    if (k >= 0)
        ++kept[size_t(k)];
    else {
        kept.insert(kept.begin(), '1');
        ++pointPos;
    }
}

} // namespace vb::detail
