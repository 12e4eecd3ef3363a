// A stdio stream over a byte input, for libpcap, which reads classic pcap only
// from a FILE*: so a decompressed capture and the bytes looked at to tell its
// format reach it as well as a plain file. Uses glibc's fopencookie, which the
// Linux builds that read captures have.
#pragma once

#include <cstdio>

#include "capture/CByteInput.h"

// A read-only stream of `input`, which must outlive it; closing it leaves the
// input open. Null when the stream cannot be made (errno tells why).
std::FILE* OpenInputStream(CByteInput& input);
