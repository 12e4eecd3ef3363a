#include "CListenerPTTSessionTracker.h"

// Message handling is not built yet: messages pass through untouched.
void CListenerPTTSessionTracker::OnMessage(IQelDataState*) {}
std::uint8_t CListenerPTTSessionTracker::ResolveDirection(IQelDataState*) { return kDirectionUndetermined; }
void CListenerPTTSessionTracker::TrackSipSession(IQelDataState*) {}
