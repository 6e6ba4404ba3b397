// Which tags a write touches: the setting, its words and the plan (model/TagWritePlan.h).
// Apart from the write itself, so that a program that only reads files links no tag writer.
#include <array>
#include <atomic>

#include "model/TagWritePlan.h"

namespace {

std::atomic<TTagWrite> TagWrite{TTagWrite::Existing};

// The words of the setting and the CLI, in the order of TTagWrite.
constexpr std::array<const char *, 4> Words = {"existing", "v1", "v2", "both"};

}  // namespace

void SetTagWrite(TTagWrite Choice)
{
    TagWrite = Choice;
}

TTagWrite GetTagWrite()
{
    return TagWrite;
}

bool ParseTagWrite(std::string_view Word, TTagWrite &Choice)
{
    for (std::size_t i = 0; i < Words.size(); ++i)
        if (Word == Words[i]) {
            Choice = static_cast<TTagWrite>(i);
            return true;
        }
    return false;
}

const char *TagWriteWord(TTagWrite Choice)
{
    const auto i = static_cast<std::size_t>(Choice);
    return i < Words.size() ? Words[i] : Words[0];
}

TTagWritePlan PlanTagWrite(TTagsPresent Has, TTagWrite Choice, TTagWriteFor For)
{
    TTagWritePlan plan;
    // Filling ID3v1 from ID3v2 is a write of the ID3v1 tag, whatever the setting.
    if (For == TTagWriteFor::Id3v1Copy) {
        plan.V1 = true;
        return plan;
    }
    switch (Choice) {
    case TTagWrite::Existing:
        // A file without a tag gets the pair most programs read; one with only an
        // ID3v2 tag keeps to it.
        plan.V1 = Has.V1 || !Has.V2;
        plan.V2 = Has.V2 || !Has.V1;
        break;
    case TTagWrite::V1: plan.V1 = true; break;
    case TTagWrite::V2: plan.V2 = true; break;
    case TTagWrite::Both:
        plan.V1 = true;
        plan.V2 = true;
        break;
    }
    plan.CreateV2 = plan.V2 && !Has.V2;
    return plan;
}
