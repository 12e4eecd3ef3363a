// The I/O floor of capture replay: read every frame of a capture with libpcap
// and touch its bytes, nothing else.
#include <pcap/pcap.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

// Reads the capture frame by frame, adds up the captured bytes and prints the totals as one JSON
// object. Opening the file is outside the timed span.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CAPTURE\n", argv[0]);
        return 2;
    }
    char error[PCAP_ERRBUF_SIZE];
    pcap_t* capture = pcap_open_offline(argv[1], error);
    if (capture == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t frames = 0;
    std::uint64_t checksum = 0;
    pcap_pkthdr* header;
    const u_char* bytes;
    int rc;
    // Both the end of the file and a read error end the loop; rc is kept so that the exit status
    // can tell them apart.
    while ((rc = pcap_next_ex(capture, &header, &bytes)) == 1) {
        ++frames;
        // caplen counts the bytes stored, which can be fewer than the frame had on the wire.
        for (bpf_u_int32 i = 0; i < header->caplen; ++i)
            checksum += bytes[i];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pcap_close(capture);
    // Printing the checksum also keeps the summing loop from being optimized away.
    std::printf("{\"frames\": %llu, \"seconds\": %.6f, \"checksum\": %llu}\n", static_cast<unsigned long long>(frames),
                seconds, static_cast<unsigned long long>(checksum));
    return rc == PCAP_ERROR ? 1 : 0;
}
