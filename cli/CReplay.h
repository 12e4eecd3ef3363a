// Replays recordings through the registered listeners, one analysis per input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CDataState.h"
#include "CLineReader.h"
#include "CRecordParser.h"
#include "IResultWriter.h"

class CAnalysis;
class CArrayAttributes;
class CCarriedValues;
class CListenerFactory;
class COutputSink;
class CRunProgress;
class CSchema;

class CReplay {
public:
    CReplay(const CListenerFactory& factory, CSchema& schema, CArrayAttributes& arrays, IResultWriter& writer,
            COutputSink& sink, CRunProgress& progress, bool skipBad);

    // Replays one input ("-" for standard input). Returns kExitOk to go on with
    // the next input, else the exit status, after reporting what went wrong.
    int ReplayInput(const std::string& path);

private:
    // Handles one line; false ends the input (`status` says why).
    bool HandleLine(std::string_view line, CAnalysis& analysis, CCarriedValues& carried, int& status);
    void HandleMessage(CAnalysis& analysis, CCarriedValues& carried);
    void InitializeWithEmptyState(CAnalysis& analysis);
    // Reports on standard error after the results so far are written out.
    void Report(std::string_view where, std::string_view what);
    // Reports a bad line; true when the run goes on past it.
    bool BadLine(std::string_view what);

    const CListenerFactory& m_factory;
    IResultWriter& m_writer;
    COutputSink& m_sink;
    CRunProgress& m_progress;
    bool m_bSkipBad;
    std::int32_t m_callIdAttribute;

    CLineReader m_reader;
    CRecordParser m_parser;
    CDataState m_state;      // every record of the run, cleared between records
    CDataState m_emptyState; // for an analysis that does not begin with an initialize record
    std::vector<CListenerWrites> m_vecWrites;
    std::string m_strError;
    std::string m_strInputName;
    bool m_bInitialized = false;
};
