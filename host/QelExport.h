// Symbol visibility of the host's libraries as the module sees them.
#pragma once

#if defined(_WIN32)
#if defined(QEL_RUNTIME_BUILD)
#define QEL_HOST_API __declspec(dllexport)
#else
#define QEL_HOST_API __declspec(dllimport)
#endif
#else
#define QEL_HOST_API __attribute__((visibility("default")))
#endif
