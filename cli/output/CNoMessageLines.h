// A writer that prints no message line: for --calls, whose table comes at the end instead.
#pragma once

#include "run/IResultWriter.h"

class CNoMessageLines final : public IResultWriter {
public:
    void WriteMessage(std::uint64_t, const CDataState&, const std::vector<CListenerWrites>&) override {}
};
