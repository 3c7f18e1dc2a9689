// The text of runs.json: the layout the writer gives it, and its records read back one at a time.
// (BuildRunsText, RunJsonLine, WriteSequenceStep, ReadSequenceStep and step equality are declared
// with the store, run_store.h.)
#pragma once
#include "files/json.h"
#include "files/run_store.h"

namespace tavrin::files {

// A run's members as the writer gives them (the caller checked their kinds), its figures as the file
// writes them (1e999 as infinite: the caller holds them to their range); its identity is what the
// file holds, empty when it holds none.
RunRecord ReadRunRecord(const JsonValue& item);

}  // namespace tavrin::files
