// Small integer helpers of the line-number fields and scroll bars.
#pragma once

inline int imax(int a, int b) { return b >= a ? b : a; }
inline int imin(int a, int b) { return b <= a ? b : a; }

// Number of decimal digits of n; 1 for anything up to 9.
inline int digit_count(long long n) {
    int count = 1;
    while (n > 9) {
        n /= 10;
        ++count;
    }
    return count;
}
