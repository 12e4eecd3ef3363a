#include "DecodeOutcome.h"

namespace {

struct COutcomeRow {
    const char* m_name;
    EDecodeOutcome m_inner;
};

constexpr COutcomeRow kOutcomes[kDecodeOutcomeCount] = {
#define QEL_DECODE_OUTCOME_ROW(name, text, inner) {text, EDecodeOutcome::k##inner},
    QEL_DECODE_OUTCOMES(QEL_DECODE_OUTCOME_ROW)
#undef QEL_DECODE_OUTCOME_ROW
};

} // namespace

const char* DecodeOutcomeName(EDecodeOutcome outcome)
{
    const auto index = static_cast<std::size_t>(outcome);
    return index < kDecodeOutcomeCount ? kOutcomes[index].m_name : "unknown";
}

EDecodeOutcome InnerOutcome(EDecodeOutcome outcome)
{
    const auto index = static_cast<std::size_t>(outcome);
    return index < kDecodeOutcomeCount ? kOutcomes[index].m_inner : outcome;
}
