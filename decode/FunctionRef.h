// A non-owning reference to a callable, for callbacks that must not allocate:
// valid only while the referenced callable lives (normally one call).
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

template <class Signature> class CFunctionRef;

template <class R, class... Args> class CFunctionRef<R(Args...)> {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CFunctionRef> &&
                                                std::is_invocable_r_v<R, F&, Args...>>>
    CFunctionRef(F&& callable) noexcept
        : m_pObject(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          m_pCall(&Invoke<std::remove_reference_t<F>>)
    {
    }

    R operator()(Args... args) const { return m_pCall(m_pObject, std::forward<Args>(args)...); }

private:
    template <class F> static R Invoke(void* object, Args... args)
    {
        return (*static_cast<F*>(object))(std::forward<Args>(args)...);
    }

    void* m_pObject;
    R (*m_pCall)(void*, Args...);
};
