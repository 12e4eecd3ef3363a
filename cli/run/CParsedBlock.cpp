#include "run/CParsedBlock.h"

#include <algorithm>

#include "run/CWorkerPool.h"

namespace {

// Steps per thread: a few, so that a thread given slow lines holds up the others little.
constexpr std::size_t kTasksPerThread = 4;

} // namespace

CParsedBlock::CParsedBlock(const CRecordParser& leader, const CArrayAttributes& arrays, CWorkerPool& pool)
    : m_pool(pool), m_vecErrors(pool.Threads())
{
    for (unsigned worker = 0; worker < pool.Threads(); ++worker)
        m_vecParsers.push_back(std::make_unique<CRecordParser>(leader, arrays));
    m_vecLines.reserve(kMostLines);
}

CParsedBlock::~CParsedBlock() = default;

void CParsedBlock::Add(std::string_view text, std::uint64_t number)
{
    if (m_size == m_vecLines.size())
        m_vecLines.push_back(std::make_unique<CLine>());
    CLine& line = *m_vecLines[m_size++];
    line.m_text = text;
    line.m_number = number;
    line.m_bParsed = false;
}

void CParsedBlock::Parse()
{
    const std::size_t tasks = std::min(m_size, std::size_t{m_pool.Threads()} * kTasksPerThread);
    if (tasks == 0)
        return;
    m_perTask = (m_size + tasks - 1) / tasks;
    // Capturing `this` alone keeps the task within std::function's own storage: no allocation.
    m_pool.Run(tasks, [this](std::size_t task, unsigned worker) {
        const std::size_t begin = task * m_perTask;
        ParseRange(begin, std::min(m_size, begin + m_perTask), worker);
    });
}

void CParsedBlock::ParseRange(std::size_t begin, std::size_t end, unsigned worker)
{
    CRecordParser& parser = *m_vecParsers[worker];
    for (std::size_t index = begin; index < end; ++index) {
        CLine& line = *m_vecLines[index];
        line.m_bParsed = parser.Parse(line.m_text, line.m_state, line.m_kind, m_vecErrors[worker]);
        line.m_time = line.m_bParsed ? parser.Time() : std::string_view();
    }
}
