#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

#include "tests/fuzz/FuzzTargets.h"

namespace kf {
// Test names and messages show the target's name.
void PrintTo(const TFuzzTargetInfo &Info, std::ostream *Out)
{
    *Out << Info.Name;
}
}  // namespace kf

namespace {

namespace fs = std::filesystem;

class FuzzInputs : public ::testing::TestWithParam<kf::TFuzzTargetInfo> {};

// Every seed and every input a fuzzer once failed on goes through its target again, in
// the normal build, so that a fixed fault stays fixed.
TEST_P(FuzzInputs, EverySeedAndFindingHolds)
{
    const kf::TFuzzTargetInfo target = GetParam();
    std::vector<fs::path> inputs;
    for (const char *kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(KELVANE_FUZZ_DATA) / kind / target.Name;
        if (fs::is_directory(folder))
            for (const auto &entry : fs::directory_iterator(folder))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "no seeds for " << target.Name;
    for (const fs::path &input : inputs) {
        SCOPED_TRACE(input.string());
        std::ifstream in(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            target.Run(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(kf::FuzzTargets),
                         [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
