// Calls into listeners: whatever a listener throws becomes a CListenerFailure
// that names the listener and the operation.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "IQelDataStateListener.h"

// Reset and GetRequirements take an argument that carries nothing for listeners.
constexpr std::int32_t kUnusedListenerArgument = 0;

class CListenerFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <typename Call> void CallListener(const IQelDataStateListener& listener, const char* operation, Call&& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        throw CListenerFailure(listener.GetFactoryInfo().m_strName + " " + operation + " failed: " + error.what());
    } catch (...) {
        throw CListenerFailure(listener.GetFactoryInfo().m_strName + " " + operation + " failed");
    }
}
