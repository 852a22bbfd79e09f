#include "engine/primitives/CompileTimeChoices.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lustre::dsp;

namespace
{
// What a body saw: the constants' values, and that they were compile-time ones.
struct Seen
{
    int first;
    int second;
    bool flag;
};

template <int First, int Second, bool Flag>
Seen fromTemplate() noexcept
{
    return { First, Second, Flag };
}
}   // namespace

// Every combination of two bounded ints and a bool reaches the body once, as the
// template arguments of the same values.
TEST (CompileTimeChoices, EveryCombinationArrivesAsItsOwnConstants)
{
    for (int first = 0; first <= 3; ++first)
        for (int second = 0; second <= 2; ++second)
            for (bool flag : { false, true })
            {
                std::vector<Seen> seen;
                withConstants ([&] (auto a, auto b, auto c) { seen.push_back (fromTemplate<a, b, c>()); },
                               UpTo<3> { first }, UpTo<2> { second }, flag);
                ASSERT_EQ (seen.size(), 1u);
                EXPECT_EQ (seen[0].first, first);
                EXPECT_EQ (seen[0].second, second);
                EXPECT_EQ (seen[0].flag, flag);
            }
}

// A body may leave out the combinations its caller never makes.
TEST (CompileTimeChoices, SkippedCombinationsRunNothing)
{
    int calls = 0;
    for (int count = 0; count <= 3; ++count)
        for (int part = 0; part <= 3; ++part)
            withConstants (
                [&] (auto whole, auto share)
                {
                    if constexpr (share <= whole)
                        ++calls;
                },
                UpTo<3> { count }, UpTo<3> { part });
    EXPECT_EQ (calls, 10);   // 1 + 2 + 3 + 4
}

TEST (CompileTimeChoices, NoChoicesCallsTheBodyOnce)
{
    int calls = 0;
    withConstants ([&] { ++calls; });
    EXPECT_EQ (calls, 1);
}
