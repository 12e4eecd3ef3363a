/*
 * Checks the decoder against tshark as an independent reader of the same capture. RunTshark starts
 * tshark through a shell pipe and turns each output line into a row that maps a field name to its
 * occurrences in the frame. The helpers pick one occurrence as a number, text or address, empty
 * when there is none, so that a field missing on both sides counts as agreement.
 * ExpectFrameByFrameAgreement pairs the rows with the decoder's messages by frame number, while
 * ExpectSplitFrameAgreement first joins the two halves of a split PPP frame into one packet for
 * tshark to read.
 */
#include "TsharkAgreement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>

#include <pcap/pcap.h>

#include "gre/Gre.h"
#include "ipv4/Ipv4.h"
#include "link/LinkLayer.h"
#include "sip/Sip.h"

namespace {

// Keeps empty parts, because a part's position tells which field it belongs to. std::getline
// yields nothing after a final separator, so that last empty part is added by hand: "a,b," gives
// "a", "b" and "". An empty text gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// Names passed to tshark and used again as keys of the row. A name looked up below but not listed
// here reads as a field without occurrences, not as an error. The order is free, since the columns
// are mapped back to their names.
const std::vector<std::string> kFields = {
    "frame.number",
    "_ws.col.Info",
    "a11.type",
    "a11.ext.key",
    "gre.key",
    "gre.key.payload_length",
    "gre.key.call_id",
    "ip.src",
    "ip.dst",
    "udp.srcport",
    "udp.dstport",
    "sip.Call-ID",
    "sip.CSeq.seq",
    "sip.CSeq.method",
    "sip.Status-Code",
    "sip.Method",
    "tcp.srcport",
    "tcp.dstport",
    // The frames of a reassembled datagram (those with bytes in conflict with others apart) and of a TCP PDU.
    "ip.fragment",
    "ip.fragment.error",
    "tcp.segment",
    // What the session report reads.
    "ip.len",
    "a11.life",
    "a11.code",
    "a11.ext.msid",
    "sip.from.addr",
    "sip.to.addr",
    "sip.Reason",
};

// A dotted IPv4 address as a number, first octet most significant.
std::int64_t Ipv4Number(const std::string& dotted)
{
    in_addr address{};
    // A text that is no address gives -1, which no address can equal: the 32-bit value is widened
    // to 64 bits and so is not negative.
    if (inet_pton(AF_INET, dotted.c_str(), &address) != 1)
        return -1;
    return static_cast<std::int64_t>(ntohl(address.s_addr));
}

const std::vector<std::string>& Field(const CTsharkRow& row, const std::string& name)
{
    // Static, because a reference to it is returned for a field the row does not have.
    static const std::vector<std::string> none;
    const auto found = row.find(name);
    return found != row.end() ? found->second : none;
}

// The value at a position in the field's list, or nothing past its end. Base 0 takes decimal and
// 0x notation alike, so "0x1f" and "31" are both 31. Text that does not start with a number makes
// std::stoull throw.
std::optional<std::int64_t> Occurrence(const CTsharkRow& row, const std::string& name, std::size_t index)
{
    const std::vector<std::string>& values = Field(row, name);
    if (index >= values.size())
        return std::nullopt;
    return static_cast<std::int64_t>(std::stoull(values[index], nullptr, 0));
}

std::optional<std::string> TextOccurrence(const CTsharkRow& row, const std::string& name, std::size_t index)
{
    const std::vector<std::string>& values = Field(row, name);
    return index < values.size() ? std::optional<std::string>(values[index]) : std::nullopt;
}

// A missing occurrence stays empty, while one that is present but unreadable becomes -1, so the
// two cannot be mistaken for each other.
std::optional<std::int64_t> AddressOccurrence(const CTsharkRow& row, const std::string& name, std::size_t index)
{
    const std::optional<std::string> text = TextOccurrence(row, name, index);
    return text ? std::optional<std::int64_t>(Ipv4Number(*text)) : std::nullopt;
}

// Frames count from 1, so the 0 given for a row without a number stands for no frame.
std::uint64_t FrameNumber(const CTsharkRow& row)
{
    return static_cast<std::uint64_t>(Occurrence(row, "frame.number", 0).value_or(0));
}

// A word the shell passes on unchanged, whatever it holds: single-quoted, each ' as '\''.
// The path may come from the environment (the temporary folder).
std::string ShellQuoted(const std::string& word)
{
    // For example a'b becomes 'a'\''b': the quotes are closed, an escaped quote follows, and they
    // are opened again.
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The Info column is split at commas like any other field, so the words are looked for in each
// piece.
bool IsPppFragment(const CTsharkRow& row)
{
    for (const std::string& part : Field(row, "_ws.col.Info"))
        if (part.find("PPP Fragment") != std::string::npos)
            return true;
    return false;
}

// tshark shows the 4 key bytes of enhanced GRE, and of 3GPP2 packets, as payload length and call ID.
std::optional<std::int64_t> GreKey(const CTsharkRow& row)
{
    if (const auto key = Occurrence(row, "gre.key", 0))
        return key;
    const auto length = Occurrence(row, "gre.key.payload_length", 0);
    const auto callId = Occurrence(row, "gre.key.call_id", 0);
    // One half alone makes no key. With both, the payload length forms the upper 16 bits: length
    // 16 and call ID 2 give 16 * 65536 + 2 = 1048578.
    if (!length || !callId)
        return std::nullopt;
    return *length << 16 | *callId;
}

// No name stays empty, whereas a name without a code gives 0, as the decoder's own function is
// used for both sides.
std::optional<std::int64_t> MethodCode(const std::optional<std::string>& name)
{
    return name ? std::optional<std::int64_t>(SipMethodCode(*name)) : std::nullopt;
}

// The frames tshark reassembled the frame's IPv4 datagram from, ascending; empty for one not reassembled.
std::vector<std::uint64_t> DatagramFrames(const CTsharkRow& row)
{
    std::vector<std::uint64_t> frames;
    for (const char* field : {"ip.fragment", "ip.fragment.error"})
        for (const std::string& frame : Field(row, field))
            frames.push_back(std::stoull(frame));
    // std::unique removes only neighbours that are equal, so sorting has to come first: 3, 1, 3
    // becomes 1, 3.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

// The transport's ports: tshark names UDP's and TCP's apart, the decoder writes both to the same attributes.
std::optional<std::int64_t> Port(const CTsharkRow& row, const char* udp, const char* tcp, std::size_t index)
{
    // The index counts within one protocol's list. TCP is asked only if UDP has no port at that
    // position.
    const auto port = Occurrence(row, udp, index);
    return port ? port : Occurrence(row, tcp, index);
}

// Compares one tshark row with the decoder's messages of that frame; with `innerToo` false only the outer layers.
// `datagramFrames` are the frames the frame's reassembled datagram came from, if any.
void ExpectAgreement(const CTsharkRow& row, const std::vector<const CTestMessage*>& messages, bool innerToo,
                     const std::vector<std::uint64_t>& datagramFrames)
{
    // tshark joins TCP segments into a SIP message; the decoder reads whole messages in one segment only.
    const bool tcpJoined = !Field(row, "tcp.segment").empty();
    // The first address is the outer packet's and the others belong to the packets inside, so
    // three addresses mean two inner packets. The test for more than one also keeps the unsigned
    // subtraction from wrapping when the row has no address.
    const std::size_t innerPackets = Field(row, "ip.src").size() > 1 ? Field(row, "ip.src").size() - 1 : 0;
    if (innerToo) {
        // A frame without inner packets still has one message. A wrong number ends the function
        // here, because the positions used below would no longer match.
        ASSERT_EQ(messages.size(), std::max<std::size_t>(innerPackets, 1));
    }
    // tshark lists status codes and request methods apart, so each needs its own position. For
    // INVITE, 200 and BYE in one frame the methods are INVITE and BYE, and the third message must
    // read position 1, not 2.
    std::size_t requests = 0;
    std::size_t responses = 0;
    for (std::size_t k = 0; k < messages.size(); ++k) {
        const CTestMessage& message = *messages[k];
        SCOPED_TRACE(message.Describe());
        // The outer addresses and the GRE key are read at position 0 for every message, since
        // packets from one frame share them.
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kNwSourceAddress)),
                  AddressOccurrence(row, "ip.src", 0));
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kNwDestAddress)),
                  AddressOccurrence(row, "ip.dst", 0));
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kGreKey)), GreKey(row));
        if (!innerToo)
            continue;
        // Without a tunnel the only address pair serves as both outer and inner. In a tunnel,
        // position 0 is the outer header, so message 0 reads position 1.
        const std::size_t ip = innerPackets == 0 ? 0 : k + 1;
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIpSourceAddress)),
                  AddressOccurrence(row, "ip.src", ip));
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIpDestAddress)),
                  AddressOccurrence(row, "ip.dst", ip));
        // tshark's ip.len is each fragment's own; a reassembled datagram's length is the whole one's.
        if (message.m_sourceFrames.size() <= 1) {
            EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kIpTotalLength)),
                      Occurrence(row, "ip.len", ip));
        }
        // Ports are counted from the message itself, without the shift used for addresses: the
        // outer GRE packet has no ports that would take up position 0.
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kUdpSourcePort)),
                  Port(row, "udp.srcport", "tcp.srcport", k));
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kUdpDestPort)),
                  Port(row, "udp.dstport", "tcp.dstport", k));
        // Compared only where both sides name frames, so a list on one side alone is not reported
        // here.
        if (!datagramFrames.empty() && !message.m_sourceFrames.empty()) {
            EXPECT_EQ(message.m_sourceFrames, datagramFrames);
        }
        // The fields tshark takes from the joined message have no counterpart here, so only the
        // absence of a Call-ID is checked. The counters are not advanced either, which is why the
        // totals at the end are left out for such a row.
        if (tcpJoined) {
            EXPECT_FALSE(message.Has(DecodeAttributeName(EDecodeAttribute::kSipCallId)));
            continue;
        }
        // From here on, fields other than the status code and request method are read at the
        // message's own position. That fits only if the earlier packets of the frame carry the
        // field too.
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kA11MessageType)),
                  Occurrence(row, "a11.type", k));
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kA11Psi)), Occurrence(row, "a11.ext.key", k));
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kA11Lifetime)), Occurrence(row, "a11.life", k));
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kA11ReplyCode)), Occurrence(row, "a11.code", k));
        EXPECT_EQ(message.Text(DecodeAttributeName(EDecodeAttribute::kA11Subscriber)),
                  TextOccurrence(row, "a11.ext.msid", k));
        EXPECT_EQ(message.Text(DecodeAttributeName(EDecodeAttribute::kSipCallId)),
                  TextOccurrence(row, "sip.Call-ID", k));
        EXPECT_EQ(message.Text(DecodeAttributeName(EDecodeAttribute::kSipFrom)),
                  TextOccurrence(row, "sip.from.addr", k));
        EXPECT_EQ(message.Text(DecodeAttributeName(EDecodeAttribute::kSipTo)), TextOccurrence(row, "sip.to.addr", k));
        EXPECT_EQ(message.Text(DecodeAttributeName(EDecodeAttribute::kSipReason)),
                  TextOccurrence(row, "sip.Reason", k));
        EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kSipCSeq)), Occurrence(row, "sip.CSeq.seq", k));
        // A status code marks a response. Its start line names no method, so the expected one
        // comes from CSeq. EXPECT_EQ evaluates its arguments once, so the counter moves by one for
        // each response.
        if (message.Has(DecodeAttributeName(EDecodeAttribute::kSipStatusCode))) {
            EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kSipStatusCode)),
                      Occurrence(row, "sip.Status-Code", responses++));
            EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kSipMethod)),
                      MethodCode(TextOccurrence(row, "sip.CSeq.method", k)));
        } else {
            EXPECT_EQ(message.Number(DecodeAttributeName(EDecodeAttribute::kSipMethod)),
                      MethodCode(TextOccurrence(row, "sip.Method", requests)));
            // Only a message with a method uses up an entry of the request list; one without SIP
            // leaves the position as it is.
            requests += message.Has(DecodeAttributeName(EDecodeAttribute::kSipMethod)) ? 1 : 0;
        }
    }
    if (innerToo && !tcpJoined) {
        // Finds what the loop cannot: a SIP message seen by tshark that no decoded message was
        // matched with.
        EXPECT_EQ(responses, Field(row, "sip.Status-Code").size());
        EXPECT_EQ(requests, Field(row, "sip.Method").size());
    }
}

// The IPv4 header checksum over a header.
std::uint16_t HeaderChecksum(const std::uint8_t* header, std::size_t length)
{
    std::uint32_t sum = 0;
    // Adds the header as 16-bit numbers, high byte first. The length should be even, as a single
    // last byte is left out; the checksum field must be zero beforehand.
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<std::uint32_t>(header[i] << 8 | header[i + 1]);
    // One fold can carry again: 0x2FFFE gives 0xFFFE + 2 = 0x10000, and only the second round
    // brings it to 1.
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// The first frame with the GRE payload of the second appended: one packet holding the whole PPP frame.
Bytes Joined(const Bytes& first, const Bytes& second)
{
    // Finds where the GRE payload starts by pointer distance, which works because the decoded
    // views point into the frame. The frame must therefore be Ethernet with IPv4 and GRE.
    const auto payloadOffset = [](const Bytes& frame) {
        const CLinkFrame link = DecodeLink(kLinkTypeEthernet, View(frame));
        const CGrePacket gre = DecodeGre(DecodeIpv4(link.m_ipv4).m_payload);
        return static_cast<std::size_t>(gre.m_payload.m_data - frame.data());
    };
    Bytes joined = first;
    // Takes everything up to the end of the second frame, so neither frame may have padding behind
    // its IP packet: it would land inside the joined PPP data.
    joined.insert(joined.end(), second.begin() + static_cast<std::ptrdiff_t>(payloadOffset(second)), second.end());
    const std::size_t ip =
        static_cast<std::size_t>(DecodeLink(kLinkTypeEthernet, View(first)).m_ipv4.m_data - first.data());
    // The IP header still states the length of the first half, and tshark would stop there. The
    // new length covers all bytes from the IP header on, high byte first: 300 is written as 0x01,
    // 0x2C.
    const std::size_t totalLength = joined.size() - ip;
    joined[ip + 2] = static_cast<std::uint8_t>(totalLength >> 8);
    joined[ip + 3] = static_cast<std::uint8_t>(totalLength);
    // The old checksum must not count towards the new one. The 20 bytes summed are a header
    // without options.
    joined[ip + 10] = joined[ip + 11] = 0;
    const std::uint16_t checksum = HeaderChecksum(&joined[ip], 20);
    joined[ip + 10] = static_cast<std::uint8_t>(checksum >> 8);
    joined[ip + 11] = static_cast<std::uint8_t>(checksum);
    return joined;
}

// Writes a capture with this one frame. The handle is not a live capture; it only supplies the
// link type and the largest frame size for the file header.
void WritePcap(const std::string& path, const Bytes& frame)
{
    pcap_t* dead = pcap_open_dead(DLT_EN10MB, 65535);
    pcap_dumper_t* dumper = pcap_dump_open(dead, path.c_str());
    ASSERT_NE(dumper, nullptr) << pcap_geterr(dead);
    pcap_pkthdr header{};
    // Both lengths are the frame's size, which marks it as captured in full. The time stays zero.
    header.caplen = header.len = static_cast<bpf_u_int32>(frame.size());
    pcap_dump(reinterpret_cast<u_char*>(dumper), &header, frame.data());
    // Closing writes out what is still buffered, so the file is complete before tshark opens it.
    pcap_dump_close(dumper);
    pcap_close(dead);
}

} // namespace

std::vector<CTsharkRow> RunTshark(const std::string& path, const std::string& options,
                                  const std::vector<std::string>& fields)
{
    // The tab and the comma here must match the two calls of Split below. With occurrence=a a
    // field gives all its values, not just the first. Only the path is quoted: options and field
    // names go to the shell as they are and must hold nothing it would interpret.
    std::string command = std::string(QEL_TSHARK) + " -n " + options +
                          " -T fields -E separator=/t -E occurrence=a -E aggregator=, -r " + ShellQuoted(path);
    for (const std::string& field : fields)
        command += " -e " + field;
    // Error messages are dropped, so a failed tshark shows only as missing rows. Callers have to
    // check the number of rows.
    command += " 2>/dev/null";

    std::vector<CTsharkRow> rows;
    // The pipe is closed with pclose on every way out, which also waits for tshark to end. If it
    // cannot be opened the result is empty, as for a capture without frames.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return rows;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        // A line longer than the buffer arrives in pieces, so they are collected until the line
        // feed. A last line without one is not turned into a row.
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        line.pop_back();
        const std::vector<std::string> columns = Split(line, '\t');
        CTsharkRow row;
        // Empty columns are left out of the row, so a field that is absent has no key and reads as
        // empty everywhere above.
        for (std::size_t i = 0; i < fields.size() && i < columns.size(); ++i)
            if (!columns[i].empty())
                row[fields[i]] = Split(columns[i], ',');
        rows.push_back(row);
        line.clear();
    }
    return rows;
}

// Asks for the fields that ExpectAgreement and the fragment helpers look up.
std::vector<CTsharkRow> RunTshark(const std::string& path)
{
    // The reassembled datagrams are the reference for the decoder's, so tshark reassembles too.
    return RunTshark(path, "-o ppp.fcs_type:16-bit -o ip.defragment:TRUE", kFields);
}

std::vector<CTsharkFrame> RunTsharkFrames(const std::string& path)
{
    // Wireshark's own encapsulation numbers for the link types the decoder reads.
    static constexpr std::pair<int, std::int32_t> kEncapsulations[] = {
        {1, kLinkTypeEthernet},  {15, kLinkTypeNull},       {174, kLinkTypeLoop},
        {25, kLinkTypeLinuxSll}, {210, kLinkTypeLinuxSll2}, {7, kLinkTypeRaw},
    };
    std::vector<CTsharkFrame> frames;
    // -t e: the time column in seconds since the epoch, at the precision of the frame's file or interface.
    for (const CTsharkRow& row : RunTshark(path, "-t e", {"frame.number", "_ws.col.Time", "frame.encap_type"})) {
        CTsharkFrame frame;
        frame.m_number = FrameNumber(row);
        // The time stays text, so no digits are lost to a floating-point number.
        frame.m_time = TextOccurrence(row, "_ws.col.Time", 0).value_or("");
        // A missing type becomes -1, which is not in the table. The frame then keeps its default
        // link type, as it does for a number not listed.
        const int encapsulation = static_cast<int>(Occurrence(row, "frame.encap_type", 0).value_or(-1));
        for (const auto& [wireshark, linkType] : kEncapsulations)
            if (wireshark == encapsulation)
                frame.m_linkType = linkType;
        frames.push_back(frame);
    }
    return frames;
}

std::vector<std::string> AgreementCaptures()
{
    return {ExampleFile("ptt-call.pcap"), ExampleFile("calls.pcap"), DataFile("ptt-call.pcapng"),
            DataFile("gre-variants.pcap"), DataFile("link-raw.pcap"), DataFile("link-null.pcap"),
            DataFile("link-loop.pcap"), DataFile("link-sll.pcap"), DataFile("link-sll2.pcap"),
            DataFile("link-vlan.pcap"), DataFile("mixed-link.pcapng"), DataFile("two-sections.pcapng"),
            DataFile("two-sections.pcapng.gz"), DataFile("times-nsec.pcap"), DataFile("times-usec.pcap.gz"),
            DataFile("ipv4-fragments.pcap"), DataFile("inner-ipv4-fragments.pcap"), DataFile("sip-tcp.pcap"),
            // Real calls: IPv4 fragments of the SIP messages, outside a tunnel and inside it, reversed;
            // SIP over TCP with a message spread over segments.
            CapturesFile("real/sip-fragmented.pcap"), CapturesFile("real/sip-tcp.pcap"),
            CapturesFile("tunnel/tunnel-mtu480-outer-fragmented-reversed.pcap"),
            CapturesFile("tunnel/tunnel-answered-fragmented-reversed.pcap"),
            CapturesFile("tunnel/tunnel-answered-outer-fragmented.pcap")};
}

// The run must come from the same capture. Frames in `unlike` are not compared, but they still
// count as rows and their fragments are still noted for later frames.
void ExpectFrameByFrameAgreement(const std::string& path, const CDecodeRun& run, std::uint64_t frames,
                                 const std::set<std::uint64_t>& unlike)
{
    const std::vector<CTsharkRow> rows = RunTshark(path);
    // Also catches a tshark that did not run, which would otherwise pass with no row to compare.
    ASSERT_EQ(rows.size(), frames) << "tshark read " << path;
    // tshark names an inner fragment by the frame that completed the outer datagram carrying it; that
    // datagram's own fragments are in that frame's row, so each frame's list takes in those of the earlier
    // frames it names.
    std::map<std::uint64_t, std::vector<std::uint64_t>> datagramFrames;
    for (const CTsharkRow& row : rows) {
        const std::uint64_t frame = FrameNumber(row);
        std::vector<std::uint64_t> joined = DatagramFrames(row);
        // Walks a fresh list, because `joined` grows inside the loop and its iterators would
        // become invalid. Suppose frame 2 completed a datagram from 1 and 2, and frame 4 names 2,
        // 3 and 4: the entry of 2 adds 1, giving 1, 2, 3, 4. This needs the rows in capture order,
        // so that the earlier entry is already there.
        for (const std::uint64_t named : DatagramFrames(row)) {
            const auto earlier = datagramFrames.find(named);
            if (named != frame && earlier != datagramFrames.end())
                joined.insert(joined.end(), earlier->second.begin(), earlier->second.end());
        }
        std::sort(joined.begin(), joined.end());
        joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
        // Stored before the check for frames to skip, since a later frame may still refer to this
        // one.
        datagramFrames[frame] = joined;
        if (unlike.count(frame) != 0)
            continue;
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Half a PPP frame has no inner packet to read, so only its outer layers are compared.
        ExpectAgreement(row, run.OfFrame(frame), !IsPppFragment(row), joined);
    }
}

// Neither half lets tshark show the inner packet, so the reference is a packet built from both.
// The capture must hold exactly one split frame, with its halves in neighbouring frames.
void ExpectSplitFrameAgreement(const std::string& example, const CDecodeRun& run)
{
    std::vector<std::uint64_t> fragments;
    for (const CTsharkRow& row : RunTshark(example))
        if (IsPppFragment(row))
            fragments.push_back(FrameNumber(row));
    ASSERT_EQ(fragments.size(), 2U);
    ASSERT_EQ(fragments[1], fragments[0] + 1);

    const std::vector<Bytes> frames = ReadFrames(example);
    // The process number keeps tests running at the same time from writing to the same file.
    const std::string joinedPath = testing::TempDir() + "/decode-joined-frame-" + std::to_string(getpid()) + ".pcap";
    // Frame numbers start at 1 and the vector at 0, hence the subtraction.
    WritePcap(joinedPath, Joined(frames.at(fragments[0] - 1), frames.at(fragments[1] - 1)));
    const std::vector<CTsharkRow> joined = RunTshark(joinedPath);
    // Removed before the checks, as a failing ASSERT leaves the function and would leave the file
    // behind.
    std::remove(joinedPath.c_str());
    ASSERT_EQ(joined.size(), 1U);
    ASSERT_FALSE(IsPppFragment(joined[0]));
    // One address for the outer packet and one for the inner; with fewer, the comparison below
    // would have no inner packet to go by.
    ASSERT_EQ(Field(joined[0], "ip.src").size(), 2U) << "tshark finds the inner packet in the joined frame";

    const std::vector<const CTestMessage*> first = run.OfFrame(fragments[0]);
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0]->Text(DecodeAttributeName(EDecodeAttribute::kSipCallId)), std::nullopt)
        << "the first half delivers no packet";
    // The decoder delivers the whole packet with the frame that completes it, so the joined row is
    // held against the messages of the second half.
    ExpectAgreement(joined[0], run.OfFrame(fragments[1]), true, DatagramFrames(joined[0]));
}
