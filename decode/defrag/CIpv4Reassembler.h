// Puts IPv4 datagrams back together from their fragments (RFC 791, with the
// hole list of RFC 815 telling when a datagram is whole). Where fragments
// overlap, each byte comes from the fragment with the lowest offset that holds
// it, the first to arrive among equal offsets: what tshark's reassembly shows.
// Memory is bounded by the rows of CIpv4ReassemblyBounds; when a bound is
// reached the oldest datagram gives way, and its fragments are counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "DecodeOutcome.h"
#include "FunctionRef.h"
#include "SourceFrames.h"
#include "ipv4/Ipv4.h"

// The reassembler's bounds, one row each; README "IPv4 reassembly" gives what each costs.
struct CIpv4ReassemblyBounds {
    static constexpr std::size_t kMaxDatagrams = 256;             // datagrams held open at once
    static constexpr std::size_t kMaxHeldBytes = 4 * 1024 * 1024; // payload bytes of every open datagram together
    static constexpr std::uint64_t kMaxAgeFrames = 10000;         // frames since a datagram's first fragment
    static constexpr std::size_t kMaxFragments = 256;             // fragments of one datagram
    static constexpr std::size_t kKeptCapacity = 4096;            // bytes a finished datagram's buffer keeps
};

// What tells one datagram's fragments from another's: RFC 791's (source, destination, protocol,
// identification), and for a datagram inside a tunnel the tunnel it came through.
struct CIpv4DatagramKey {
    std::uint32_t m_source = 0;
    std::uint32_t m_destination = 0;
    std::uint16_t m_identification = 0;
    std::uint8_t m_protocol = 0;
    bool m_inTunnel = false;
    bool m_hasGreKey = false;
    std::uint32_t m_greKey = 0;
    std::uint32_t m_tunnelSource = 0; // the outer addresses
    std::uint32_t m_tunnelDestination = 0;

    // The key of a packet's own fields, outside any tunnel.
    static CIpv4DatagramKey Of(const CIpv4Packet& fragment);
    bool operator==(const CIpv4DatagramKey& other) const;
};

class CIpv4Reassembler {
public:
    // Fragments overlapping others (kIpv4FragmentOverlap) and fragments given up (kIpv4FragmentIncomplete, one
    // call per fragment), as outer outcomes: the caller names those of inner datagrams.
    using FOutcomeSink = CFunctionRef<void(EDecodeOutcome)>;

    // Adds a fragment (DecodeIpv4's kIpv4Fragment, every byte captured) that came in `frames`, the last of
    // them the current frame. True when it completes its datagram: `datagram` is then the whole packet
    // (kOk) and `datagramFrames` the frames of all its fragments, both valid until the next call.
    bool Add(const CIpv4DatagramKey& key, const CIpv4Packet& fragment, const CSourceFrames& frames,
             FOutcomeSink onOutcome, CIpv4Packet& datagram, const CSourceFrames*& datagramFrames);
    // Gives up every datagram still open (at the end of a capture).
    void Finish(FOutcomeSink onOutcome);

    std::size_t OpenDatagrams() const;
    std::size_t HeldBytes() const { return m_heldBytes; }

private:
    // RFC 815's hole descriptor: the bytes [m_first, m_last] are missing.
    struct CHole {
        std::uint32_t m_first;
        std::uint32_t m_last;
    };
    // The bytes [m_offset, m_end) one fragment brought.
    struct CExtent {
        std::uint32_t m_offset;
        std::uint32_t m_end;
    };
    struct CDatagram {
        bool m_bOpen = false;
        bool m_bComplete = false; // handed out by the latest Add, released by the next call
        CIpv4DatagramKey m_key;
        std::uint64_t m_firstFrame = 0;
        bool m_hasEnd = false; // the last fragment came: m_end is the payload's length
        std::uint32_t m_end = 0;
        std::vector<std::uint8_t> m_vecData; // the payload so far, as long as the highest byte held
        std::vector<CHole> m_vecHoles;
        std::vector<CExtent> m_vecExtents;
        CSourceFrames m_frames;
    };

    CDatagram* Find(const CIpv4DatagramKey& key);
    CDatagram& Open(const CIpv4DatagramKey& key, std::uint64_t frame, FOutcomeSink onOutcome);
    CDatagram* Oldest(const CDatagram* spare);
    void GiveUpOld(std::uint64_t frame, FOutcomeSink onOutcome);
    void GiveUp(CDatagram& datagram, FOutcomeSink onOutcome);
    void Release(CDatagram& datagram);
    // Makes room for `growth` more bytes, the oldest datagrams other than `growing` giving way.
    void MakeRoom(std::size_t growth, const CDatagram& growing, FOutcomeSink onOutcome);
    static void FillHoles(CDatagram& datagram, std::uint32_t first, std::uint32_t end, bool more);

    std::vector<CDatagram> m_vecDatagrams; // up to kMaxDatagrams slots, reused
    CDatagram* m_pCompleted = nullptr;
    std::size_t m_heldBytes = 0;
};
