// Carried values under Call-IDs chosen to collide: 100,000 Call-IDs made so that
// the unseeded word-at-a-time hash this index once used gives every one of them
// the same 32-bit tag (each is a random printable word followed by the word that
// inverts that hash onto the tag), against 100,000 ordinary Call-IDs of the same
// length, in the same run. Prints both times and their ratio; exits 1 when the
// crafted ones take more than twice as long.
//   callid_collision_bench [CALL_IDS] [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CCarriedValues.h"
#include "QelRetValAccess.h"

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
constexpr std::int32_t kCallId = 1;
constexpr std::int32_t kCarried = 2;

std::uint64_t Inverse(std::uint64_t odd)
{
    std::uint64_t inverse = odd; // Newton's iteration doubles the correct low bits each step
    for (int step = 0; step < 5; ++step)
        inverse *= 2 - odd * inverse;
    return inverse;
}

std::uint64_t Word(const char* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

bool Printable(std::uint64_t word)
{
    for (int byte = 0; byte < 8; ++byte) {
        const auto c = static_cast<unsigned char>(word >> (8 * byte));
        if (c < 0x21 || c > 0x7e || c == '"' || c == '\\')
            return false;
    }
    return true;
}

// 16-character Call-IDs whose old hash all have the low 32 bits `tag`. The old hash of
// words w1, w2: h0 = 16K; h1 = ((h0 ^ w1) K) ^ (h0 >> 29); h2 = ((h1 ^ w2) K) ^ (h1 >> 29);
// g = h2 K; result g ^ (g >> 32). Each step inverts, so w2 follows from w1 and the result.
std::vector<std::string> Crafted(std::size_t count, std::uint32_t tag, std::mt19937_64& random)
{
    const std::uint64_t inverse = Inverse(kMultiplier);
    const std::uint64_t h0 = 16 * kMultiplier;
    std::vector<std::string> ids;
    std::string text(16, ' ');
    while (ids.size() < count) {
        for (int i = 0; i < 8; ++i)
            text[static_cast<std::size_t>(i)] = static_cast<char>('a' + random() % 26);
        const std::uint64_t h1 = ((h0 ^ Word(text.data())) * kMultiplier) ^ (h0 >> 29);
        for (int attempt = 0; attempt < 4096; ++attempt) {
            const std::uint64_t result = (random() << 32) | tag;
            const std::uint64_t g = result ^ (result >> 32);
            const std::uint64_t h2 = g * inverse;
            const std::uint64_t w2 = ((h2 ^ (h1 >> 29)) * inverse) ^ h1;
            if (!Printable(w2))
                continue;
            std::memcpy(&text[8], &w2, sizeof w2);
            ids.push_back(text);
            break;
        }
    }
    return ids;
}

std::vector<std::string> Ordinary(std::size_t count, std::mt19937_64& random)
{
    std::vector<std::string> ids(count, std::string(16, ' '));
    for (std::string& id : ids)
        for (char& c : id)
            c = static_cast<char>('!' + 1 + random() % 90);
    return ids;
}

// Seconds to carry one value under each Call-ID, as a replay does for each message.
double Carry(const std::vector<std::string>& ids)
{
    CCarriedValues carried(kCallId, {kCarried});
    CDataState state;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& id : ids) {
        state.Clear();
        state.Put(kCallId, 0, QelRetValAccess::MakeText(id.c_str()));
        state.PutNumeric(kCarried, 0, kQelTypeUInt8, 1);
        carried.SelectFor(state);
        carried.KeepFrom(state);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    std::mt19937_64 random(20261222);
    const std::vector<std::string> crafted = Crafted(count, 0x5eed0000U, random);
    const std::vector<std::string> ordinary = Ordinary(count, random);
    double bestCrafted = 1e300;
    double bestOrdinary = 1e300;
    for (int run = 0; run < runs; ++run) {
        bestOrdinary = std::min(bestOrdinary, Carry(ordinary));
        bestCrafted = std::min(bestCrafted, Carry(crafted));
    }
    const double ratio = bestCrafted / bestOrdinary;
    std::printf("%zu ordinary Call-IDs: %.4f s\n%zu crafted Call-IDs: %.4f s\ncrafted/ordinary: %.2f\n", count,
                bestOrdinary, count, bestCrafted, ratio);
    return ratio <= 2.0 ? 0 : 1;
}
