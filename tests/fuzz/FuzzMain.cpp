// The libFuzzer entry of one target, chosen by KF_TARGET when it is compiled.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    try {
        kf::KF_TARGET(Data, Size);
    } catch (const kf::TFuzzFailure &e) {
        std::fprintf(stderr, "fuzz property broken: %s\n", e.what());
        std::abort();
    }
    return 0;
}
