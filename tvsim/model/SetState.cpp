/*
 * Walks, queries and edits two channel lists, analogue and digital, each of which remembers its
 * own current position while one of them is the current list. Stepping, choosing a program, the
 * first service and going back all end in select(), which clamps the position and records the
 * channel being left as history. Switching the input source and position() change the state
 * without touching that history. Positions and history are plain indexes, so the operations here
 * that reorder or shorten a list correct the positions afterwards and forget the history. Queries
 * hand out copies, while the find functions hand out pointers into the lists.
 */
#include "SetState.h"

#include <algorithm>
#include <functional>

namespace tvsim {

SystemState::SystemState() {
    // Every source exists except the range markers (CVBS_MAX, SVIDEO_MAX, YPBPR_MAX,
    // SCART_MAX, HDMI_MAX, DVI_MAX) and NONE.
    for (int s = 0; s < source::kTableSize; ++s) sourceList[s] = 1;
    for (int marker : {10, 15, 19, 22, 27, 33, 37}) sourceList[marker] = 0;
    tvType = {0, 0, 0, 0, 0, 1};
    routePath = {1, 2, 128, 0};  // DVB-T, DVB-C, DTMB, none
}

SetState::SetState() = default;

// The range test has to come first because src indexes the source table. A refused source leaves
// both the input source and the current list as they were. Sources other than the two TV ones
// leave mCurrentList alone, so the last TV list stays current behind them.
bool SetState::setInputSource(int32_t src) {
    if (src < 0 || src >= source::kTableSize || system.sourceList[src] == 0) return false;
    mInputSource = src;
    if (src == source::kAtv) mCurrentList = List::kAnalogue;
    if (src == source::kDtv) mCurrentList = List::kDigital;
    return true;
}

bool SetState::signalStable(int32_t src) const {
    if (src != source::kAtv && src != source::kDtv) return unstableSources.count(src) == 0;
    const std::vector<Channel>& list = channels(src == source::kAtv ? List::kAnalogue : List::kDigital);
    // Each TV source is judged by its own list's position, whichever list is current. With an
    // empty list the position is 0 and the size test fails, so the signal counts as not stable.
    const int index = mCurrent[src == source::kAtv ? 0 : 1];
    return index < int(list.size()) && list[index].signalStable;
}

void SetState::select(List list, int index) {
    const int size = int(channels(list).size());
    // An empty list cannot become current this way; the call changes nothing.
    if (size == 0) return;
    index = std::clamp(index, 0, size - 1);
    // History is written only on a real change, so choosing the current channel again keeps the
    // earlier history. It must be saved before the assignments below overwrite it: going from
    // digital position 0 to analogue position 1 stores the digital list and 0.
    if (list != mCurrentList || index != mCurrent[int(list)]) {
        mPreviousList = mCurrentList;
        mPrevious = mCurrent[int(mCurrentList)];
    }
    mCurrentList = list;
    mCurrent[int(list)] = index;
}

void SetState::position(List list, int index) {
    // The inner max keeps the upper bound at 0 for an empty list, because std::clamp requires that
    // its low bound not exceed its high one.
    mCurrent[int(list)] = std::clamp(index, 0, std::max(0, int(channels(list).size()) - 1));
}

std::optional<ProgramView> SetState::current(List which) const {
    const std::vector<Channel>& list = channels(which);
    const int index = mCurrent[int(which)];
    if (index >= int(list.size())) return std::nullopt;
    return ProgramView{list[index], index};
}

int32_t SetState::programCount(int32_t countType) const {
    const auto& atv = channels(List::kAnalogue);
    const auto& dtv = channels(List::kDigital);
    // Types are counted in the digital list alone, and flags such as hidden or deleted do not
    // exclude a channel.
    auto ofType = [&](int16_t type) {
        return int32_t(
            std::count_if(dtv.begin(), dtv.end(), [&](const Channel& c) { return c.serviceType == type; }));
    };
    switch (countType) {
        case kCountAtvDtv:
            return int32_t(atv.size() + dtv.size());
        case kCountAtv:
            return int32_t(atv.size());
        case kCountDtv:
            return int32_t(dtv.size());
        case kCountDtvTv:
            return ofType(kServiceDtv);
        case kCountDtvRadio:
            return ofType(kServiceRadio);
        case kCountDtvData:
            return ofType(kServiceData);
        default:
            return 0;
    }
}

// Moves from the chosen list's own remembered position to the next channel that passes the filter.
// Looping over a list that is not current therefore continues from where that list was left, and
// select() then makes it current.
void SetState::step(int32_t loopType, int direction) {
    if (channelChange == ChannelChange::kNever) return;
    List list = mCurrentList;
    std::function<bool(const Channel&)> wanted = [](const Channel&) { return true; };
    auto ofType = [](int16_t type) { return [type](const Channel& c) { return c.serviceType == type; }; };
    bool cycle = true;
    switch (loopType) {
        case kLoopAllNoCycle:
            cycle = false;
            [[fallthrough]];
        case kLoopAll:
            break;
        case kLoopAtvNoCycle:
            cycle = false;
            [[fallthrough]];
        case kLoopAtv:
            list = List::kAnalogue;
            break;
        case kLoopDtvNoCycle:
            cycle = false;
            [[fallthrough]];
        case kLoopDtv:
            list = List::kDigital;
            break;
        case kLoopDtvTv:
            list = List::kDigital;
            wanted = ofType(kServiceDtv);
            break;
        case kLoopDtvRadio:
            list = List::kDigital;
            wanted = ofType(kServiceRadio);
            break;
        case kLoopDtvData:
            list = List::kDigital;
            wanted = ofType(kServiceData);
            break;
        default:
            return;
    }
    const std::vector<Channel>& v = channels(list);
    const int size = int(v.size());
    if (size == 0) return;
    int index = std::min(mCurrent[int(list)], size - 1);
    // At most size tries, so a filter that matches nothing ends without a move. When cycling, the
    // last try is the starting channel itself.
    for (int n = 0; n < size; ++n) {
        index += direction;
        if (index < 0 || index >= size) {
            if (!cycle) return;
            // Adding size first keeps the operand of % from being negative: with 4 channels, -1
            // becomes 3 and 4 becomes 0.
            index = (index + size) % size;
        }
        if (wanted(v[index])) {
            select(list, index);
            return;
        }
    }
}

// Going back passes through select(), which records the channel being left, so calling this
// repeatedly alternates between two channels. The bounds are checked here because select() would
// clamp the -1 that means "no history" to channel 0.
void SetState::returnToPreviousProgram() {
    if (mPrevious < 0 || mPrevious >= int(channels(mPreviousList).size())) return;
    select(mPreviousList, mPrevious);
}

bool SetState::changeToFirstService(int32_t inputType) {
    List list;
    switch (inputType) {
        case kFirstAll:
            // The enum values are 0 and 1, so 1 minus the current one names the other list. It is
            // taken only when the current list is empty; if both are empty the call fails below.
            list = channels(mCurrentList).empty() ? List(1 - int(mCurrentList)) : mCurrentList;
            break;
        case kFirstDtv:
            list = List::kDigital;
            break;
        case kFirstAtv:
            list = List::kAnalogue;
            break;
        default:
            return false;
    }
    if (channels(list).empty()) return false;
    select(list, 0);
    return true;
}

std::optional<ProgramView> SetState::programInfo(int32_t number, int32_t queryIndex, int16_t serviceType,
                                                 int32_t infoType) const {
    const std::vector<Channel>& currentList = channels(mCurrentList);
    // The current, previous and next queries use the current list and ignore the other arguments;
    // the remaining ones search the list that serviceType picks.
    const std::vector<Channel>& typed = listFor(serviceType);
    auto at = [](const std::vector<Channel>& list, int index) -> std::optional<ProgramView> {
        if (index < 0 || index >= int(list.size())) return std::nullopt;
        return ProgramView{list[index], index};
    };
    // The stored channel of `typed` whose number is nearest below (-1) or above (+1) `number`.
    auto byNumber = [&](int direction) -> std::optional<ProgramView> {
        // Stays -1 when no number qualifies, which at() turns into an empty result. Only the list
        // is chosen by service type, so a TV channel's neighbour by number may be a radio channel.
        // Among equal numbers the first stored wins.
        int best = -1;
        for (int i = 0; i < int(typed.size()); ++i) {
            const int32_t n = typed[i].number;
            if ((direction < 0 ? n < number : n > number) &&
                (best < 0 || (direction < 0 ? n > typed[best].number : n < typed[best].number)))
                best = i;
        }
        return at(typed, best);
    };
    const int size = int(currentList.size());
    const int index = mCurrent[int(mCurrentList)];
    switch (infoType) {
        case kInfoCurrent:
            return current();
        case kInfoPrevious:
            // The empty list is handled first to avoid a modulo by zero. Both neighbours wrap:
            // position 0 of 4 gives (0 + 3) % 4 = 3.
            return size == 0 ? std::nullopt : at(currentList, (index + size - 1) % size);
        case kInfoNext:
            return size == 0 ? std::nullopt : at(currentList, (index + 1) % size);
        case kInfoDatabaseIndex:
            return at(typed, queryIndex);
        case kInfoProgramNumber:
            for (int i = 0; i < int(typed.size()); ++i)
                if (typed[i].number == number &&
                    (serviceType == kServiceAtv || typed[i].serviceType == serviceType))
                    return at(typed, i);
            return std::nullopt;
        case kInfoPreviousByNumber:
            return byNumber(-1);
        case kInfoNextByNumber:
            return byNumber(+1);
        default:
            return std::nullopt;
    }
}

std::optional<ProgramView> SetState::programAt(int32_t queryIndex) const {
    const std::vector<Channel>& list = channels(mCurrentList);
    if (queryIndex < 0 || queryIndex >= int(list.size())) return std::nullopt;
    return ProgramView{list[queryIndex], queryIndex};
}

// The result points into the list itself, so it must not be kept across a call that adds, removes
// or reorders channels.
Channel* SetState::findProgram(int32_t number, int16_t serviceType) {
    std::vector<Channel>& list = channels(serviceType == kServiceAtv ? List::kAnalogue : List::kDigital);
    for (Channel& c : list)
        if (c.number == number && (serviceType == kServiceAtv || c.serviceType == serviceType)) return &c;
    return nullptr;
}

Channel* SetState::findByMajorMinor(uint16_t major, uint16_t minor) {
    for (Channel& c : channels(List::kDigital))
        if (c.majorNum == major && c.minorNum == minor) return &c;
    return nullptr;
}

bool SetState::selectProgram(int32_t number, int16_t serviceType) {
    Channel* c = findProgram(number, serviceType);
    if (c == nullptr) return false;
    const List list = serviceType == kServiceAtv ? List::kAnalogue : List::kDigital;
    // The pointer's distance from the start of the vector is the index. This holds only while the
    // list chosen here is the one findProgram() searched.
    select(list, int(c - channels(list).data()));
    return true;
}

bool SetState::selectByMajorMinor(uint16_t major, uint16_t minor) {
    Channel* c = findByMajorMinor(major, minor);
    if (c == nullptr) return false;
    select(List::kDigital, int(c - channels(List::kDigital).data()));
    return true;
}

void SetState::moveProgram(int32_t from, int32_t to) {
    std::vector<Channel>& list = channels(mCurrentList);
    const int size = int(list.size());
    if (from < 0 || from >= size || to < 0 || to >= size || from == to) return;
    int& cur = mCurrent[int(mCurrentList)];
    // Both rotations shift the channels in between by one place. In a list 1, 2, 3, 4, moving 1 to
    // 3 gives 1, 3, 4, 2, and moving 3 to 1 gives 1, 4, 2, 3.
    if (from < to) {
        std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
    } else {
        std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
    }
    // The position follows its channel. Moving 1 to 3, a current position of 1 becomes 3 and one
    // of 2 becomes 1; outside the moved span it stays.
    if (cur == from) {
        cur = to;
    } else if (from < cur && cur <= to) {
        --cur;
    } else if (to <= cur && cur < from) {
        ++cur;
    }
    // The saved index may now name a different channel, so it is dropped.
    mPrevious = -1;
}

void SetState::switchPrograms(int32_t progIdA, int32_t progIdB) {
    std::vector<Channel>& list = channels(mCurrentList);
    // Gives the list's size when no channel has the id, which the test below takes as "not found".
    auto find = [&](int32_t id) {
        return int(std::find_if(list.begin(), list.end(), [&](const Channel& c) { return c.progId == id; }) -
                   list.begin());
    };
    const int a = find(progIdA), b = find(progIdB);
    if (a >= int(list.size()) || b >= int(list.size()) || a == b) return;
    std::swap(list[a], list[b]);
    int& cur = mCurrent[int(mCurrentList)];
    if (cur == a) {
        cur = b;
    } else if (cur == b) {
        cur = a;
    }
    mPrevious = -1;
}

// An unknown attribute reads as false, the same as a flag that is not set.
bool SetState::attribute(int32_t attr, const Channel& c) const {
    switch (attr) {
        case kAttrDelete:
            return c.deleted;
        case kAttrLock:
            return c.locked;
        case kAttrSkip:
            return c.skipped;
        case kAttrHide:
            return c.hidden;
        case kAttrScramble:
            return c.scrambled;
        case kAttrVisible:
            return c.visible;
        default:
            return false;
    }
}

// Only flags change. Setting kAttrDelete marks the channel but leaves it in its list, still
// counted and still reachable by stepping.
void SetState::setAttribute(int32_t attr, Channel& c, bool value) {
    switch (attr) {
        case kAttrDelete:
            c.deleted = value;
            break;
        case kAttrLock:
            c.locked = value;
            break;
        case kAttrSkip:
            c.skipped = value;
            break;
        case kAttrHide:
            c.hidden = value;
            break;
        case kAttrScramble:
            c.scrambled = value;
            break;
        case kAttrVisible:
            c.visible = value;
            break;
        default:
            break;
    }
}

void SetState::deleteList(List list) {
    channels(list).clear();
    // mCurrentList is not switched, so after emptying the current list current() returns nothing
    // until another list is selected.
    clampCurrent();
}

bool SetState::deleteByRf(int16_t rfChannel) {
    std::vector<Channel>& list = channels(List::kDigital);
    // Taken before erasing, since the difference in size is how the result tells whether anything
    // matched.
    const size_t before = list.size();
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const Channel& c) { return c.rfChannel == rfChannel; }),
        list.end());
    clampCurrent();
    return list.size() != before;
}

// Must follow each removal so that positions stay inside their lists: position 3 in a list cut to
// 2 channels becomes 1, and in an empty list 0. History is forgotten even when it was still in
// range, because its index may name another channel.
void SetState::clampCurrent() {
    for (int l = 0; l < 2; ++l)
        mCurrent[l] = std::clamp(mCurrent[l], 0, std::max(0, int(mChannels[l].size()) - 1));
    mPrevious = -1;
}

}  // namespace tvsim
