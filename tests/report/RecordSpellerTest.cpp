// Message and task records held a block at a time and spelt elsewhere come out as the lines
// spelt one by one, in both forms, across more blocks than are in flight and past empty ones;
// once warm, holding and spelling them allocates nothing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CHeldRecords.h"
#include "CRecordSpeller.h"
#include "HeapCounter.h"
#include "SipRecords.h"

namespace {

// Takes spelt lines, a file's header before its first, as a report folder would write them.
class CSpeltFiles final : public IReportSink {
public:
    explicit CSpeltFiles(EReportFormat format) : m_format(format)
    {
        for (std::string& text : m_texts)
            text.reserve(1 << 20);
    }
    IRecordFields& BeginRecord(EReportFile) override { throw std::logic_error("records come spelt"); }
    void EndRecord() override {}
    std::unique_ptr<CRecordLine> SpeltLine() const override { return MakeRecordLine(m_format); }
    void WriteSpelt(EReportFile file, const CRecordLine& spelt) override
    {
        std::string& text = m_texts[static_cast<std::size_t>(file)];
        if (text.empty())
            text.append(spelt.Header());
        text.append(spelt.Held());
    }
    std::string& Of(EReportFile file) { return m_texts[static_cast<std::size_t>(file)]; }

private:
    EReportFormat m_format;
    std::array<std::string, kReportFileCount> m_texts;
};

const std::string kFile = "calls.pcap";

CSipMessageRecord Message(std::uint64_t n)
{
    CSipMessageRecord record;
    record.m_time = n % 7 == 0 ? TReportTime() : TReportTime(1700000000000000 + static_cast<std::int64_t>(n) * 999);
    record.m_pFile = &kFile;
    record.m_frame = n;
    record.m_dialogue = n / 3;
    record.m_method = n % 5 == 0 ? std::string_view() : std::string_view("INVITE");
    if (n % 2 == 0)
        record.m_status = 100 + static_cast<std::uint32_t>(n % 400);
    record.m_cseq = static_cast<std::uint32_t>(n);
    record.m_direction = n % 3 == 0 ? "uplink" : "downlink";
    if (n % 4 != 0)
        record.m_tunnel = static_cast<std::uint32_t>(n * 77);
    record.m_session = -static_cast<std::int64_t>(n / 3) * 1000003;
    if (n % 6 == 0)
        record.m_task = static_cast<std::int64_t>(n);
    return record;
}

// A task of every sixth message, its Call-ID a text the CSV form quotes, held apart from it.
CTaskRecord Task(std::uint64_t n, std::string& callId)
{
    callId = "call-" + std::to_string(n) + (n % 12 == 0 ? "@\"x\",y" : "@host");
    CTaskRecord record;
    record.m_time = TReportTime(1700000000000000 + static_cast<std::int64_t>(n));
    record.m_pFile = &kFile;
    record.m_frame = n;
    record.m_task = static_cast<std::int64_t>(n) - 50;
    record.m_callId = callId;
    record.m_dialogue = n / 3;
    record.m_cseq = static_cast<std::uint32_t>(n);
    record.m_direction = "uplink";
    record.m_path = n % 12 == 0 ? nullptr : "indication-7";
    return record;
}

// Blocks of these many messages: one larger than the rest, an empty one, more blocks than slots.
const std::vector<std::uint64_t> kBlocks = {5, 300, 0, 1, 64, 17, 0, 250, 3, 128};

// Holds every block's records through the speller; `expected` gets each file's lines spelt one by one.
void HoldBlocks(CRecordSpeller& speller, std::uint64_t& n, std::array<CRecordLine*, 2> expected)
{
    std::string callId;
    for (const std::uint64_t size : kBlocks) {
        CHeldRecords& held = speller.Next();
        for (std::uint64_t i = 0; i < size; ++i, ++n) {
            const CSipMessageRecord message = Message(n);
            held.Add(message);
            if (expected[0] != nullptr)
                SpellRecord(*expected[0], [&](auto& fields) { RecordFields(fields, message); });
            if (n % 6 == 0) {
                const CTaskRecord task = Task(n, callId);
                held.Add(task);
                callId.assign(callId.size(), '?'); // the held copy is what is spelt
                if (expected[1] != nullptr)
                    SpellRecord(*expected[1], [&](auto& fields) { RecordFields(fields, Task(n, callId)); });
            }
        }
        speller.Post();
    }
}

TEST(RecordSpellerTest, HeldRecordsGiveTheLinesSpeltOneByOne)
{
    for (const EReportFormat format : {EReportFormat::kJsonLines, EReportFormat::kCsv}) {
        CSpeltFiles files(format);
        auto speller = CRecordSpeller::Make(files, [](const std::function<void()>& job) { job(); });
        ASSERT_NE(speller, nullptr);
        const std::unique_ptr<CRecordLine> messages = MakeRecordLine(format);
        const std::unique_ptr<CRecordLine> tasks = MakeRecordLine(format);
        std::uint64_t n = 1;
        HoldBlocks(*speller, n, {messages.get(), tasks.get()});
        speller->WriteAll();
        EXPECT_EQ(files.Of(EReportFile::kMessages), std::string(messages->Header()) + std::string(messages->Held()));
        EXPECT_EQ(files.Of(EReportFile::kTasks), std::string(tasks->Header()) + std::string(tasks->Held()));
        EXPECT_NE(files.Of(EReportFile::kTasks).find("call-12@"), std::string::npos);
    }
}

TEST(RecordSpellerTest, NoAllocationOnceWarm)
{
    CSpeltFiles files(EReportFormat::kJsonLines);
    auto speller = CRecordSpeller::Make(files, [](const std::function<void()>& job) { job(); });
    ASSERT_NE(speller, nullptr);
    std::uint64_t n = 1;
    // Twice round every slot with the same blocks warms each; the Call-IDs of the later tasks fit
    // the test's own string.
    for (int round = 0; round < 2; ++round)
        HoldBlocks(*speller, n, {nullptr, nullptr});
    files.Of(EReportFile::kMessages).clear();
    files.Of(EReportFile::kTasks).clear();
    const CHeapCounter counter;
    HoldBlocks(*speller, n, {nullptr, nullptr});
    speller->WriteAll();
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_FALSE(files.Of(EReportFile::kMessages).empty());
}

} // namespace
