// SIP session identification: the application-session IDs of SIP carried over
// UDP, and the ID of a new push-to-talk task for an accepted set-up.
#include <cstring>

#include "CListenerPTTSessionTracker.h"
#include "PttDataAccess.h"
#include "QelHostFunctions.h"

namespace {

// A push-to-talk set-up is an INVITE; it is accepted by a 200 (RFC 3261).
constexpr std::uint32_t kSipStatusOk = 200;

// Every hexadecimal digit of a generated ID is kept.
constexpr std::int32_t kSessionIdDigits = 16;

bool IsAcceptedPttSetup(IQelDataState& state, QelReadAccess statusAccess)
{
    const std::optional<std::uint32_t> method =
        ReadAs<std::uint32_t>(state, kPttSipRequestMethodType, &IQelDataState::GetValue2);
    if (!method || *method != kSipMethodInvite)
        return false;
    const std::optional<std::uint32_t> status = ReadAs<std::uint32_t>(state, kPttSipResponseStatusCode, statusAccess);
    return status && *status == kSipStatusOk;
}

// The session ID advanced by the (signed) CSeq number; the sum wraps modulo 2^64.
std::int64_t NewTaskId(std::int64_t sessionId, std::int32_t cseq)
{
    const std::uint64_t sum =
        static_cast<std::uint64_t>(sessionId) + static_cast<std::uint64_t>(static_cast<std::int64_t>(cseq));
    return static_cast<std::int64_t>(sum);
}

void RecordNewTask(IQelDataState& state, std::int64_t sessionId)
{
    const std::optional<std::int32_t> cseq = ReadAs<std::int32_t>(state, kPttSipCseq, &IQelDataState::GetValue2);
    if (cseq)
        WriteI64(state, kPttCdmaPttNewTaskSessionId, NewTaskId(sessionId, *cseq));
}

std::optional<std::int64_t> DeriveSessionId(IQelDataState& state)
{
    const std::optional<std::int64_t> udpSession = ReadAs<std::int64_t>(state, kPttGprsUdpSession);
    if (!udpSession)
        return std::nullopt;
    // The text is borrowed from this record, so the record outlives the generator call.
    const QelRetVal callIdRecord = ReadRecord(state, kPttSipCallId);
    if (!callIdRecord.IsPresent())
        return std::nullopt;
    const char* callId = static_cast<const char*>(callIdRecord);
    const auto length = static_cast<std::int32_t>(std::strlen(callId));
    return KydIP_GenerateDataSessionID(*udpSession, callId, length, kSessionIdDigits);
}

// The session IDs are written before the set-up is tested; only an uplink set-up starts a task.
void TrackDerivedSession(IQelDataState& state)
{
    const std::optional<std::int64_t> sessionId = DeriveSessionId(state);
    if (!sessionId)
        return;
    WriteI64(state, kPttApplayServSessId, *sessionId);
    WriteI64(state, kPttSipSessionId, *sessionId);
    if (!IsAcceptedPttSetup(state, &IQelDataState::GetValue))
        return;
    const std::optional<std::uint32_t> direction = ReadAs<std::uint32_t>(state, kPttIpDir);
    if (!direction || *direction != kDirectionUplink)
        return;
    RecordNewTask(state, *sessionId);
}

// Nothing is written before the set-up has passed, and the direction does not matter.
void TrackHeldSession(IQelDataState& state)
{
    if (!IsAcceptedPttSetup(state, &IQelDataState::GetValue2))
        return;
    const std::optional<std::int64_t> sessionId =
        ReadAs<std::int64_t>(state, kPttSipSessionId, &IQelDataState::GetValue2);
    if (!sessionId)
        return;
    WriteI64(state, kPttApplayServSessId, *sessionId);
    RecordNewTask(state, *sessionId);
}

} // namespace

void CListenerPTTSessionTracker::TrackSipSession(IQelDataState* state)
{
    const std::optional<std::int32_t> protocol = ReadAs<std::int32_t>(*state, kPttGprsIpProtocol);
    if (!protocol || *protocol != kIpProtocolUdp)
        return;
    const std::optional<std::int16_t> indication = ReadAs<std::int16_t>(*state, kPttInternetProtIndication);
    if (!indication)
        return;
    WriteI16(*state, kPttApplayServSessProt, *indication);
    if (*indication == kIndicationSip)
        TrackDerivedSession(*state);
    else if (*indication == kIndicationPttSignalling)
        TrackHeldSession(*state);
}
