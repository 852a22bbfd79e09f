// The audio thread asks the processor's play head for positions while the host
// hands over new play heads: the wrapper stays the same object and always answers
// from a play head that is still alive.
#include "processor/VennbrookAudioPlayHead.h"

#include "processor_test_support.h"

#include <thread>

using namespace processor_test;

namespace
{
struct FixedPlayHead : juce::AudioPlayHead
{
    explicit FixedPlayHead (juce::int64 samples) { position.setTimeInSamples (samples); }
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

TEST_F (ProcessorTest, PlayHeadSwapsWhileTheAudioThreadReadsPositions)
{
    auto processor = makeProcessor();
    FixedPlayHead first (100), second (200);
    processor->setPlayHead (&first);
    auto* wrapper = processor->getPlayHead();

    std::atomic<bool> done { false };
    std::atomic<int> unexpected { 0 };
    std::thread audio (
        [&]
        {
            while (! done.load())
            {
                const auto position = processor->getPlayHead()->getPosition();

                if (position.hasValue() && *position->getTimeInSamples() != 100 && *position->getTimeInSamples() != 200)
                    ++unexpected;
            }
        });

    for (int i = 0; i < 20000; ++i)
        processor->setPlayHead (i % 3 == 0 ? &first : (i % 3 == 1 ? &second : nullptr));

    done = true;
    audio.join();

    EXPECT_EQ (unexpected.load(), 0);
    EXPECT_EQ (processor->getPlayHead(), wrapper);
}
}   // namespace
