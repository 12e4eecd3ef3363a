/*
 * Names outcomes through a table expanded from the same rows as the enum, so the two cannot fall
 * out of step.
 */
#include "DecodeOutcome.h"

namespace {

constexpr const char* kOutcomeNames[kDecodeOutcomeCount] = {
#define QEL_DECODE_OUTCOME_NAME(name, text, inner) text,
    QEL_DECODE_OUTCOMES(QEL_DECODE_OUTCOME_NAME)
#undef QEL_DECODE_OUTCOME_NAME
};

} // namespace

const char* DecodeOutcomeName(EDecodeOutcome outcome)
{
    const auto index = static_cast<std::size_t>(outcome);
    return index < kDecodeOutcomeCount ? kOutcomeNames[index] : "unknown";
}
