// The content of a gzip stream (RFC 1952), decompressed as it is read: one or
// more members one after another, as gzip writes and reads them.
#pragma once

#include <memory>
#include <vector>

#include "capture/CByteInput.h"

class CGzipInput final : public CByteInput {
public:
    // Reads `compressed`, which must outlive this input.
    explicit CGzipInput(CByteInput& compressed);
    ~CGzipInput() override;

protected:
    std::size_t ReadSome(std::uint8_t* buffer, std::size_t size) override;

private:
    struct CInflater; // zlib's stream state
    // More compressed bytes; false at their end (an error when a member is left open).
    bool Refill();

    CByteInput& m_compressed;
    std::unique_ptr<CInflater> m_pInflater;
    std::vector<std::uint8_t> m_vecCompressed;
    bool m_bInMember = false; // a member begun and not yet ended
    bool m_bEnded = false;    // no more content: the compressed input ended, or failed
};
