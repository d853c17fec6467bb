// The model of the set: channel walking, counts, source switching, byte stores.
#include "model/Scenario.h"
#include "model/SetState.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tvsim {
namespace {

// The built-in set: 3 analogue channels; digital 1-3 TV and 4 radio; source DTV.
class TvsimSet : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture anew for each test, so edits made in one test do not reach
    // the next.
    SetState set = defaultScenario().set;

    // The type is part of the result because the two lists share numbers: 2 is both an analogue
    // and a digital channel. With no current channel both halves are -1.
    std::pair<int16_t, int32_t> typeAndNumber() const {
        auto c = set.current();
        return c ? std::make_pair(c->channel.serviceType, c->channel.number)
                 : std::make_pair(int16_t(-1), -1);
    }
};

TEST_F(TvsimSet, ProgramUpWalksEveryChannelOnceAndWrapsToTheFirst) {
    for (int32_t source : {source::kDtv, source::kAtv}) {
        ASSERT_TRUE(set.setInputSource(source));
        // kLoopAll walks the whole current list, so the digital count has to include the radio
        // channel.
        const int count = set.programCount(source == source::kDtv ? kCountDtv : kCountAtv);
        const auto start = typeAndNumber();
        std::vector<int32_t> numbers;
        for (int i = 0; i < count; ++i) {
            const auto before = typeAndNumber();
            set.programUp(kLoopAll);
            // Checked at each step because a walk that stood still throughout would also end where
            // it started.
            EXPECT_NE(typeAndNumber(), before) << "step " << i << " of source " << source;
            numbers.push_back(typeAndNumber().second);
        }
        EXPECT_EQ(typeAndNumber(), start) << "a full walk ends where it began";
        const std::vector<int32_t> expected =
            source == source::kDtv ? std::vector<int32_t>{2, 3, 4, 1} : std::vector<int32_t>{2, 3, 1};
        EXPECT_EQ(numbers, expected);
    }
}

TEST_F(TvsimSet, ProgramDownWrapsFromTheFirstToTheLast) {
    // Position 0 steps to -1, which wraps to 3, the radio channel.
    set.programDown(kLoopAll);
    EXPECT_EQ(typeAndNumber(), std::make_pair(int16_t(kServiceRadio), 4));
}

TEST_F(TvsimSet, LoopTypesChooseTheListTheTypeAndWhetherToWrap) {
    // Positions 1 and 2 are tried and passed over because they hold TV channels.
    set.programUp(kLoopDtvRadio);  // from TV 1 to the only radio channel
    EXPECT_EQ(typeAndNumber(), std::make_pair(int16_t(kServiceRadio), 4));
    set.programUp(kLoopDtvNoCycle);  // last of the list: stays
    EXPECT_EQ(typeAndNumber().second, 4);
    // The analogue list is still at its own position 0, so one step up lands on number 2 whatever
    // the digital position was.
    set.programUp(kLoopAtv);  // the analogue list becomes current
    EXPECT_EQ(set.currentList(), List::kAnalogue);
    EXPECT_EQ(typeAndNumber(), std::make_pair(int16_t(kServiceAtv), 2));
    set.programUp(99);  // unknown loop type: nothing moves
    EXPECT_EQ(typeAndNumber().second, 2);
}

TEST_F(TvsimSet, ProgramCountByCountType) {
    // The last two types, 6 and -1, lie just outside the known range and must count as 0.
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {kCountAtvDtv, 7},   {kCountAtv, 3},     {kCountDtv, 4}, {kCountDtvTv, 3},
        {kCountDtvRadio, 1}, {kCountDtvData, 0}, {6, 0},         {-1, 0},
    };
    for (auto [type, expected] : cases) EXPECT_EQ(set.programCount(type), expected) << "count type " << type;
}

TEST_F(TvsimSet, InputSourceSwitchesOnlyToSourcesTheSetHas) {
    EXPECT_TRUE(set.setInputSource(source::kHdmi));
    EXPECT_EQ(set.inputSource(), source::kHdmi);
    // The first three are inside the table but marked absent; the last two must be refused by
    // range before the table is read.
    for (int32_t absent : {10, 27, source::kNone, source::kTableSize, -1}) {
        EXPECT_FALSE(set.setInputSource(absent)) << absent;
        EXPECT_EQ(set.inputSource(), source::kHdmi) << absent;
    }
    // The table is consulted on each call, so a source removed at run time is refused from then
    // on.
    set.system.sourceList[source::kAtv] = 0;
    EXPECT_FALSE(set.setInputSource(source::kAtv));
}

TEST_F(TvsimSet, TheTvSourceChoosesTheChannelListAndItsSignal) {
    ASSERT_TRUE(set.setInputSource(source::kAtv));
    EXPECT_EQ(set.current()->channel.serviceType, kServiceAtv);
    set.channels(List::kAnalogue)[0].signalStable = false;
    EXPECT_FALSE(set.signalStable(source::kAtv));
    EXPECT_TRUE(set.signalStable(source::kDtv));
    EXPECT_TRUE(set.signalStable(source::kHdmi));
    // Listing the analogue source here must have no effect, since its signal comes from its
    // current channel.
    set.unstableSources = {source::kHdmi, source::kAtv};
    EXPECT_FALSE(set.signalStable(source::kHdmi));
    // This source is not in the set of unstable ones, so it reads as stable.
    EXPECT_TRUE(set.signalStable(source::kHdmi + 1));
    EXPECT_FALSE(set.signalStable(source::kAtv)) << "still the channel's";
    set.channels(List::kAnalogue)[0].signalStable = true;
    EXPECT_TRUE(set.signalStable(source::kAtv)) << "the channel's, not the list's";
    // Another source keeps the last TV list.
    ASSERT_TRUE(set.setInputSource(source::kHdmi));
    EXPECT_EQ(set.currentList(), List::kAnalogue);
}

TEST_F(TvsimSet, NeverShowingChannelChangeLeavesTheCurrentChannel) {
    set.channelChange = ChannelChange::kNever;
    const auto before = typeAndNumber();
    set.programUp(kLoopAll);
    set.programDown(kLoopAll);
    EXPECT_EQ(typeAndNumber(), before);
}

TEST_F(TvsimSet, ProgramInfoQueries) {
    set.programUp(kLoopAll);  // TV 2 is current
    // The zeros are fillers: a query for the current channel ignores number, index and type.
    auto current = set.programInfo(0, 0, 0, kInfoCurrent);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->channel.number, 2);
    EXPECT_EQ(current->channel.name, "TV Two");
    EXPECT_EQ(current->channel.frequency, 474000);
    EXPECT_EQ(current->queryIndex, 1);
    EXPECT_EQ(set.programInfo(0, 0, 0, kInfoNext)->channel.number, 3);
    EXPECT_EQ(set.programInfo(0, 0, 0, kInfoPrevious)->channel.number, 1);
    EXPECT_EQ(set.current()->channel.number, 2) << "queries do not move";
    EXPECT_EQ(set.programInfo(4, 0, kServiceRadio, kInfoProgramNumber)->channel.name, "Radio One");
    EXPECT_FALSE(set.programInfo(4, 0, kServiceDtv, kInfoProgramNumber)) << "number 4 is not a TV channel";
    EXPECT_EQ(set.programInfo(2, 0, kServiceAtv, kInfoProgramNumber)->channel.name, "ATV 2");
    // Database indexes count from 0, so index 2 is the third digital channel.
    EXPECT_EQ(set.programInfo(0, 2, kServiceDtv, kInfoDatabaseIndex)->channel.number, 3);
    // The result is the radio channel although a TV type was passed, because the type only picks
    // the digital list.
    EXPECT_EQ(set.programInfo(3, 0, kServiceDtv, kInfoNextByNumber)->channel.number, 4);
    EXPECT_EQ(set.programInfo(3, 0, kServiceDtv, kInfoPreviousByNumber)->channel.number, 2);
    EXPECT_FALSE(set.programInfo(0, 0, 0, 7));
}

TEST_F(TvsimSet, FirstServiceAndPreviousProgram) {
    set.programUp(kLoopAll);
    set.programUp(kLoopAll);
    // Two steps went from position 0 to 1 to 2, leaving 1 as the history, and position 1 holds
    // number 2.
    set.returnToPreviousProgram();
    EXPECT_EQ(typeAndNumber().second, 2);
    ASSERT_TRUE(set.setInputSource(source::kAtv));
    set.programUp(kLoopAll);
    // The analogue list is current at this point, so this also has to switch lists.
    EXPECT_TRUE(set.changeToFirstService(kFirstDtv));
    EXPECT_EQ(typeAndNumber(), std::make_pair(int16_t(kServiceDtv), 1));
    // Emptying the list must not make the analogue one current, which the checks below rely on.
    set.deleteList(List::kDigital);
    EXPECT_FALSE(set.changeToFirstService(kFirstDtv));
    EXPECT_FALSE(set.current()) << "the digital list is current and empty";
    EXPECT_EQ(set.programCount(kCountDtv), 0);
}

TEST_F(TvsimSet, EditingTheListKeepsTheCurrentChannel) {
    set.programUp(kLoopAll);  // TV 2 at position 1
    // The order becomes 1, 3, 4, 2, and the position follows number 2 from 1 to 3.
    set.moveProgram(1, 3);
    EXPECT_EQ(typeAndNumber().second, 2);
    EXPECT_EQ(set.current()->queryIndex, 3);
    // The arguments are ids, not positions. Swapping the two ends gives 2, 3, 4, 1, so the current
    // channel is now at 0.
    set.switchPrograms(2, 1);  // progIds default to the numbers
    EXPECT_EQ(set.current()->queryIndex, 0);
    EXPECT_TRUE(set.deleteByRf(21));
    EXPECT_EQ(set.programCount(kCountDtv), 2);
    // The first call removed every match, so a repeat finds nothing and reports false.
    EXPECT_FALSE(set.deleteByRf(21));
    ASSERT_TRUE(set.current());
}

TEST(TvsimByteStore, ReadsBackWhatWasWrittenAndTheErasedValueElsewhere) {
    ByteStore store(3 * 4096, 0xff);
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    ASSERT_TRUE(store.write(4000, data.data(), data.size()));  // crosses two page boundaries
    // Filled with 0 so that the 0xff expected around the data can only come from the read.
    std::vector<uint8_t> back(5010, 0);
    // Starts 5 bytes before the written range and ends 5 bytes after it, covering 3995 up to 9005.
    ASSERT_TRUE(store.read(3995, back.data(), back.size()));
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(back[i], 0xff);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin() + 5));
    for (size_t i = 5005; i < back.size(); ++i) EXPECT_EQ(back[i], 0xff);
}

TEST(TvsimByteStore, RangesPastTheEndFailAndTouchNothing) {
    ByteStore store(100, 0xff);
    uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // 96 + 8 is 104, past the 100 bytes. The buffer must keep its contents even though the first 4
    // bytes were in range.
    EXPECT_FALSE(store.read(96, buffer, 8));
    EXPECT_EQ(buffer[0], 1);
    // In 64 bits this offset plus 8 wraps around to 5, which a plain comparison of the sum with
    // the size would accept.
    EXPECT_FALSE(store.write(UINT64_MAX - 2, buffer, 8));  // no wrap-around
    // Ends exactly at byte 100, the last range of this length that fits.
    EXPECT_TRUE(store.write(92, buffer, 8));
    // An empty range at the very end is still valid.
    EXPECT_TRUE(store.read(100, buffer, 0));
}

}  // namespace
}  // namespace tvsim
