/*
 * Tests ParamList, a fixed-size table of owned parameters. Out-of-range writes are refused and the
 * object is handed back. Reading an empty or out-of-range slot gives the shared invalid parameter.
 * Default snap lists are built only up to the first empty slot. Change bits can be set on every
 * entry or only on rate-dependent ones.
 */
#include "params/parameters/ParamList.h"
#include "params/parameters/ParameterTypes.h"

#include <gtest/gtest.h>

namespace
{
// Makes a -18..18 dB parameter with default 0, using the id as both id and name.
std::unique_ptr<Parameter> gain (const char* id, uint32_t flags = 0)
{
    return std::make_unique<DecibelParameter> (id, id, "dB", -18, 18, 0, "", flags);
}
}

TEST (ParamList, BadIndicesReachTheInvalidParameter)
{
    ParamList list (2);
    EXPECT_NE (list.setParam (-1, gain ("a")), nullptr) << "refused objects are handed back";
    EXPECT_NE (list.setParam (2, gain ("b")), nullptr);
    EXPECT_TRUE (list.getParam (0).isInvalid()) << "an empty entry";
    EXPECT_TRUE (list.getParam (-1).isInvalid());
    EXPECT_TRUE (list.getParam (2).isInvalid());
    EXPECT_FALSE (list.isValidIndex (2));

    EXPECT_EQ (list.setParam (1, gain ("c")), nullptr);
    EXPECT_EQ (list.getParam (1).getID(), "c");
    list.setParam (1, gain ("d"));
    EXPECT_EQ (list.getParam (1).getID(), "d");
}

TEST (ParamList, DefaultSnapsStopAtFirstEmptyEntry)
{
    ParamList list (3);
    list.setParam (0, gain ("a"));
    list.setParam (2, gain ("c"));
    list.buildDefaultSnapValues();
    // Slot 1 is empty, so the lists are not ready. Slot 0 gets 19 snap values, while slot 2, past
    // the gap, gets none.
    EXPECT_FALSE (list.areSnapsReady());
    EXPECT_EQ (list.getParam (0).getSnapValues()->size(), 19u);
    EXPECT_TRUE (list.getParam (2).getSnapValues()->empty());

    list.setParam (1, std::make_unique<BooleanParameter> ("b", "B", "", "Off|On", 0));
    // With slot 1 filled, the rebuild now reaches slot 2 and reports the lists ready.
    list.buildDefaultSnapValues();
    EXPECT_TRUE (list.areSnapsReady());
    EXPECT_TRUE (list.getParam (1).getSnapValues()->empty()) << "stepped parameters get no list";
    EXPECT_EQ (list.getParam (2).getSnapValues()->size(), 19u);
}

TEST (ParamList, MarksChanges)
{
    ParamList list (2);
    list.setParam (0, gain ("a", Parameter::flagRateDependent));
    list.setParam (1, gain ("b"));
    // Only the entry with flagRateDependent gets all sixteen low bits. The unflagged one stays at
    // 0.
    list.markRateDependentChanged();
    EXPECT_EQ (list.getParam (0).getChangeMask(), 0xffffu);
    EXPECT_EQ (list.getParam (1).getChangeMask(), 0u);

    list.markAllChanged (Parameter::changedRange);
    EXPECT_TRUE (list.getParam (1).isChanged (Parameter::changedRange));
    // markAllChanged leaves the shared invalid parameter untouched.
    EXPECT_EQ (Parameter::getInvalid().getChangeMask(), 0u);
}
