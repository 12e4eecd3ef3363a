// --list: one JSON line per registered listener, in factory order, with its
// factory name, flags and the three requirement sets as attribute names.
#pragma once

class CListenerFactory;
class COutputSink;
class CSchema;

void ListListeners(const CListenerFactory& factory, const CSchema& schema, COutputSink& sink);
