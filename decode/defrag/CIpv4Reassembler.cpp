/*
 * Collects fragments in reusable slots, one per datagram key, and hands out a datagram once its
 * last fragment has come and no hole is left. Adding a fragment first releases the datagram handed
 * out before, then gives up those too old, then finds or opens a slot; the overlap check, the copy
 * and the hole update follow in that order. The fragment's own extent is recorded after them, so
 * that it is compared with earlier fragments only. The held byte count spans all slots and must
 * follow every change of a buffer's size.
 */
#include "defrag/CIpv4Reassembler.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t kNoEnd = std::numeric_limits<std::uint32_t>::max();
// Hole and extent lists longer than this give their storage back when a datagram is done.
constexpr std::size_t kKeptListCapacity = 64;

template <class T> void ClearKeeping(std::vector<T>& list, std::size_t keep)
{
    // clear() leaves the capacity as it was, so a large buffer is freed by swapping in a small
    // one.
    list.clear();
    if (list.capacity() > keep) {
        std::vector<T> smaller;
        smaller.reserve(keep);
        list.swap(smaller);
    }
}

} // namespace

CIpv4DatagramKey CIpv4DatagramKey::Of(const CIpv4Packet& fragment)
{
    CIpv4DatagramKey key;
    key.m_source = fragment.m_source;
    key.m_destination = fragment.m_destination;
    key.m_identification = fragment.m_identification;
    key.m_protocol = fragment.m_protocol;
    return key;
}

bool CIpv4DatagramKey::operator==(const CIpv4DatagramKey& other) const
{
    // The same inner addresses can occur in different tunnels, so the tunnel fields take part too.
    return m_source == other.m_source && m_destination == other.m_destination &&
           m_identification == other.m_identification && m_protocol == other.m_protocol &&
           m_inTunnel == other.m_inTunnel && m_hasGreKey == other.m_hasGreKey && m_greKey == other.m_greKey &&
           m_tunnelSource == other.m_tunnelSource && m_tunnelDestination == other.m_tunnelDestination;
}

CIpv4Reassembler::CDatagram* CIpv4Reassembler::Find(const CIpv4DatagramKey& key)
{
    for (CDatagram& datagram : m_vecDatagrams)
        if (datagram.m_bOpen && datagram.m_key == key)
            return &datagram;
    return nullptr;
}

CIpv4Reassembler::CDatagram* CIpv4Reassembler::Oldest(const CDatagram* spare)
{
    CDatagram* oldest = nullptr;
    for (CDatagram& datagram : m_vecDatagrams)
        if (datagram.m_bOpen && &datagram != spare &&
            (oldest == nullptr || datagram.m_firstFrame < oldest->m_firstFrame))
            oldest = &datagram;
    return oldest;
}

void CIpv4Reassembler::Release(CDatagram& datagram)
{
    // Must come before the buffer is cleared, since its size is what was counted.
    m_heldBytes -= datagram.m_vecData.size();
    ClearKeeping(datagram.m_vecData, CIpv4ReassemblyBounds::kKeptCapacity);
    ClearKeeping(datagram.m_vecHoles, kKeptListCapacity);
    ClearKeeping(datagram.m_vecExtents, kKeptListCapacity);
    datagram.m_frames.Clear();
    datagram.m_bOpen = false;
    datagram.m_bComplete = false;
    datagram.m_hasEnd = false;
    datagram.m_end = 0;
}

void CIpv4Reassembler::GiveUp(CDatagram& datagram, FOutcomeSink onOutcome)
{
    // There is one outcome per recorded extent, so this must run before Release empties the list.
    for (std::size_t i = 0; i < datagram.m_vecExtents.size(); ++i)
        onOutcome(EDecodeOutcome::kIpv4FragmentIncomplete);
    Release(datagram);
}

void CIpv4Reassembler::GiveUpOld(std::uint64_t frame, FOutcomeSink onOutcome)
{
    // The difference is unsigned, so frame numbers must not run backwards. A datagram begun in
    // frame 1 is still held at frame 10001 and given up at 10002.
    for (CDatagram& datagram : m_vecDatagrams)
        if (datagram.m_bOpen && frame - datagram.m_firstFrame > CIpv4ReassemblyBounds::kMaxAgeFrames)
            GiveUp(datagram, onOutcome);
}

CIpv4Reassembler::CDatagram& CIpv4Reassembler::Open(const CIpv4DatagramKey& key, std::uint64_t frame,
                                                    FOutcomeSink onOutcome)
{
    if (m_vecDatagrams.empty())
        m_vecDatagrams.reserve(CIpv4ReassemblyBounds::kMaxDatagrams); // slots never move: pointers to them stay good
    // Giving up the oldest frees a slot, so the reserved capacity is never exceeded and
    // emplace_back below cannot move the slots.
    if (OpenDatagrams() >= CIpv4ReassemblyBounds::kMaxDatagrams)
        GiveUp(*Oldest(nullptr), onOutcome);
    CDatagram* slot = nullptr;
    for (CDatagram& datagram : m_vecDatagrams)
        if (!datagram.m_bOpen) {
            slot = &datagram;
            break;
        }
    if (slot == nullptr)
        slot = &m_vecDatagrams.emplace_back();
    slot->m_bOpen = true;
    slot->m_key = key;
    slot->m_firstFrame = frame;
    slot->m_vecHoles.push_back(CHole{0, kNoEnd});
    return *slot;
}

void CIpv4Reassembler::MakeRoom(std::size_t growth, const CDatagram& growing, FOutcomeSink onOutcome)
{
    while (m_heldBytes + growth > CIpv4ReassemblyBounds::kMaxHeldBytes) {
        // The growing datagram is spared because the caller holds a reference to it and is about
        // to write into it. When no other is left, the loop stops even above the bound.
        CDatagram* const oldest = Oldest(&growing);
        if (oldest == nullptr)
            return;
        GiveUp(*oldest, onOutcome);
    }
}

// Needs `end` above `first`. With the single hole [0, kNoEnd], bytes 8 to 15 leave [0, 7] and [16,
// kNoEnd] when more fragments follow, but only [0, 7] when this is the last one.
void CIpv4Reassembler::FillHoles(CDatagram& datagram, std::uint32_t first, std::uint32_t end, bool more)
{
    // RFC 815: every hole the fragment touches is replaced by what is left of it on either side.
    const std::uint32_t last = end - 1;
    std::vector<CHole>& holes = datagram.m_vecHoles;
    const std::size_t count = holes.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, because push_back may move the storage. What it appends lies past `count`, so
        // the loop does not visit it.
        const CHole hole = holes[i];
        if (first > hole.m_last || last < hole.m_first) {
            holes[kept++] = hole;
            continue;
        }
        if (first > hole.m_first)
            holes.push_back(CHole{hole.m_first, first - 1});
        if (last < hole.m_last && more)
            holes.push_back(CHole{end, hole.m_last});
    }
    holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(kept), holes.begin() + static_cast<std::ptrdiff_t>(count));
}

bool CIpv4Reassembler::Add(const CIpv4DatagramKey& key, const CIpv4Packet& fragment, const CSourceFrames& frames,
                           FOutcomeSink onOutcome, CIpv4Packet& datagram, const CSourceFrames*& datagramFrames)
{
    // Done before Find, so that a new fragment with the same key starts a fresh datagram instead
    // of joining the finished one.
    if (m_pCompleted != nullptr) {
        Release(*m_pCompleted);
        m_pCompleted = nullptr;
    }
    const std::uint64_t frame = frames.Empty() ? 0 : frames.Data()[frames.Size() - 1];
    GiveUpOld(frame, onOutcome);
    CDatagram* found = Find(key);
    CDatagram& held = found != nullptr ? *found : Open(key, frame, onOutcome);
    // The refused fragment has no extent yet, so it is reported separately: 257 outcomes when 256
    // fragments are held.
    if (held.m_vecExtents.size() >= CIpv4ReassemblyBounds::kMaxFragments) {
        GiveUp(held, onOutcome);
        onOutcome(EDecodeOutcome::kIpv4FragmentIncomplete);
        return false;
    }

    const std::uint32_t offset = fragment.m_fragmentOffset;
    const std::uint32_t end = offset + static_cast<std::uint32_t>(fragment.m_payload.Size());
    const bool more = fragment.m_moreFragments;
    bool overlaps = false;
    // The ranges are half-open: [0, 8) and [8, 16) only meet, while an exact duplicate overlaps.
    for (const CExtent& extent : held.m_vecExtents)
        overlaps = overlaps || (offset < extent.m_end && extent.m_offset < end);
    if (!more && !held.m_hasEnd) {
        held.m_hasEnd = true;
        held.m_end = end;
        for (const CExtent& extent : held.m_vecExtents)
            overlaps = overlaps || extent.m_end > end; // bytes held past the end are left out
    } else if (held.m_hasEnd && (end > held.m_end || (!more && end != held.m_end))) {
        overlaps = true; // past the end, or another end: the first last fragment's end holds
    }
    if (overlaps)
        onOutcome(EDecodeOutcome::kIpv4FragmentOverlap);

    // The fragment's bytes go where no fragment of a lower (or, first come, equal) offset put its own.
    std::uint32_t from = offset;
    // With [0, 16) held, a fragment [8, 24) is copied from byte 16 on, skipping 8 bytes of its
    // payload. Held fragments of a higher offset do not move `from`, so their bytes are
    // overwritten.
    for (const CExtent& extent : held.m_vecExtents)
        if (extent.m_offset <= offset)
            from = std::max(from, extent.m_end);
    const std::uint32_t to = held.m_hasEnd ? std::min(end, held.m_end) : end;
    if (to > from) {
        if (to > held.m_vecData.size()) {
            const std::size_t growth = to - held.m_vecData.size();
            MakeRoom(growth, held, onOutcome);
            held.m_vecData.resize(to);
            m_heldBytes += growth;
        }
        std::memcpy(held.m_vecData.data() + from, fragment.m_payload.m_data + (from - offset), to - from);
    }
    // An empty fragment fills no hole, and for one at offset 0 the `end - 1` in FillHoles would
    // wrap.
    if (end > offset)
        FillHoles(held, offset, end, more);
    if (held.m_hasEnd) {
        // Nothing past the end is missing.
        std::vector<CHole>& holes = held.m_vecHoles;
        holes.erase(
            std::remove_if(holes.begin(), holes.end(), [&](const CHole& hole) { return hole.m_first >= held.m_end; }),
            holes.end());
        // The subtraction cannot wrap: with an end of 0, every hole was erased just above.
        for (CHole& hole : holes)
            hole.m_last = std::min(hole.m_last, held.m_end - 1);
    }
    held.m_vecExtents.push_back(CExtent{offset, end});
    held.m_frames.Add(frames);
    if (!held.m_hasEnd || !held.m_vecHoles.empty())
        return false;

    datagram = CIpv4Packet();
    datagram.m_source = key.m_source;
    datagram.m_destination = key.m_destination;
    datagram.m_protocol = key.m_protocol;
    datagram.m_identification = key.m_identification;
    // A view into the slot's buffer, so the slot must stay open until the next call. The buffer
    // can be longer than m_end if bytes past the end arrived first.
    datagram.m_payload = CByteView(held.m_vecData.data(), held.m_end);
    // The whole datagram's length, with a header of the least length (options are not kept).
    constexpr std::size_t kHeaderLength = 20;
    datagram.m_totalLength = static_cast<std::uint16_t>(std::min<std::size_t>(kHeaderLength + held.m_end, UINT16_MAX));
    datagramFrames = &held.m_frames;
    held.m_bComplete = true;
    m_pCompleted = &held;
    return true;
}

void CIpv4Reassembler::Finish(FOutcomeSink onOutcome)
{
    // Released without outcomes, as GiveUp would report its fragments as incomplete.
    if (m_pCompleted != nullptr) {
        Release(*m_pCompleted);
        m_pCompleted = nullptr;
    }
    for (CDatagram& datagram : m_vecDatagrams)
        if (datagram.m_bOpen)
            GiveUp(datagram, onOutcome);
}

std::size_t CIpv4Reassembler::OpenDatagrams() const
{
    std::size_t open = 0;
    // A completed datagram still occupies its slot but no longer counts as open.
    for (const CDatagram& datagram : m_vecDatagrams)
        open += datagram.m_bOpen && !datagram.m_bComplete ? 1 : 0;
    return open;
}
