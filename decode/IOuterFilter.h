// Which frames a decoder decodes, judged by their outer IPv4 header alone, before
// any reassembly: a run that shares a capture with other runs (each taking a part
// of its tunnels) leaves the others' frames undecoded.
#pragma once

#include "ipv4/Ipv4.h"

class IOuterFilter {
public:
    // `outer` is the frame's outermost IPv4 header (a fragment's own), null when the frame has none usable.
    virtual bool Keeps(const CIpv4Packet* outer) = 0;

protected:
    ~IOuterFilter() = default;
};
