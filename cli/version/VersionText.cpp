#include "version/VersionText.h"

#include <simdjson.h>

#include "QelBuildInfo.h"

std::string VersionText()
{
    std::string text = "qelhost " QEL_VERSION;
    if (*QEL_GIT_COMMIT != '\0')
        text += " (commit " QEL_GIT_COMMIT ")";
    // simdjson's version as its header states it; libpcap's headers state none, so its
    // development package's is recorded when the build is configured.
    text += "\nbuilt with libpcap " QEL_PCAP_BUILD_VERSION ", simdjson " +
            std::to_string(simdjson::SIMDJSON_VERSION_MAJOR) + "." + std::to_string(simdjson::SIMDJSON_VERSION_MINOR) +
            "." + std::to_string(simdjson::SIMDJSON_VERSION_REVISION);
    text += "\nsanitizers: " QEL_SANITIZERS;
    return text;
}
