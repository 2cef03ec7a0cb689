#pragma once
// Writes refused again and again (a full disk, a folder gone) are logged once per file: the
// first refusal, then the count of the later ones when the file is written again or at the
// end of the run (engine/core/json_file.cpp counts them).

namespace engine::native {

// Logs the counts still open (at the end of a run) and starts them afresh.
void report_refused_writes();

}  // namespace engine::native
