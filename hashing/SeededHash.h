// Hashes of keys that outside input chooses (attribute names and Call-IDs of a
// recording, tunnel keys and addresses of a capture): XXH3 under a secret drawn
// at random once per process, so that no input can be prepared whose keys all
// land together in one of our tables. Nothing written out depends on a hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <type_traits>

#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

class CSeededHash {
public:
    static std::uint64_t Bytes(const void* bytes, std::size_t size)
    {
        return XXH3_64bits_withSecret(bytes, size, Secret(), kSecretBytes);
    }
    static std::uint64_t Text(std::string_view text) { return Bytes(text.data(), text.size()); }

    // As the hash of unordered containers: texts, and integers by their bytes.
    std::size_t operator()(std::string_view text) const { return static_cast<std::size_t>(Text(text)); }
    template <typename TInteger, typename = std::enable_if_t<std::is_integral_v<TInteger>>>
    std::size_t operator()(TInteger key) const
    {
        return static_cast<std::size_t>(Bytes(&key, sizeof key));
    }

private:
    static constexpr std::size_t kSecretBytes = XXH3_SECRET_DEFAULT_SIZE;
    struct CSecret {
        alignas(64) unsigned char m_bytes[kSecretBytes];
    };

    // Drawn on first use. Every binary (module, runtime, qelhost) draws its own, which is as good.
    static const unsigned char* Secret()
    {
        static const CSecret secret = Draw();
        return secret.m_bytes;
    }
    static CSecret Draw()
    {
        CSecret secret{};
        std::random_device device;
        for (std::size_t at = 0; at < kSecretBytes; at += sizeof(std::uint32_t)) {
            const std::uint32_t word = device();
            std::memcpy(secret.m_bytes + at, &word, sizeof word);
        }
        return secret;
    }
};
