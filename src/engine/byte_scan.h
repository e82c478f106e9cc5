// Scanning bytes: the searches that run over every byte of both files and of
// diff's output.
//
// A call of memchr per short line costs more than the scan itself, so they are
// written out, sixteen bytes at a time where SSE2 is available, and inline, so
// that every module that reads lines gets them compiled into its own loops.
#pragma once

#include <cstddef>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// A byte that keeps a line from being its own display form: a control
// character (0 to 31, 127) or a byte of 128 and above. The newline is one.
inline bool is_special(unsigned char c) { return c < 0x20 || c >= 0x7f; }

// The first newline in [p, end), or end.
inline const char* find_newline(const char* p, const char* end) {
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, newline))) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && *p != '\n') ++p;
    return p;
}

// The first special byte in [p, end), or end.
inline const char* find_special(const char* p, const char* end) {
#ifdef __SSE2__
    // Signed compare: bytes of 128 and above count as negative, so one
    // "less than 0x20" catches them together with the control characters.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7f);
    for (; end - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del));
        if (int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && !is_special(static_cast<unsigned char>(*p))) ++p;
    return p;
}

inline long long count_newlines(const char* p, const char* end) {
    long long count = 0;
#ifdef __SSE2__
    // Per-byte counters (a match is -1, so subtracting counts up), summed
    // before any of them can pass 255.
    const __m128i newline = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        __m128i counters = _mm_setzero_si128();
        for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(v, newline));
        }
        __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; p < end; ++p) count += *p == '\n';
    return count;
}

// True when the display form of the bytes is the bytes themselves.
inline bool is_plain(const char* text, size_t len) { return find_special(text, text + len) == text + len; }

// White space as C's isspace sees it in the "C" locale.
inline bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
