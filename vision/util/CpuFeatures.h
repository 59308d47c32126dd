#pragma once

namespace quorva::util {

// Whether the processor runs AVX2 instructions, asked once. The pixel loops that have an AVX2
// form choose it at run time, so that one build runs on every x86-64 processor.
inline bool cpuHasAvx2()
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

} // namespace quorva::util
