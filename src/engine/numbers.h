// The width of the line-number fields.
#pragma once

// Number of decimal digits of n; 1 for anything up to 9.
inline int digit_count(long long n) {
    int count = 1;
    while (n > 9) {
        n /= 10;
        ++count;
    }
    return count;
}
