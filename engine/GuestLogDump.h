// Rewrites "system.log" of the device folder from the guest's log, fetched from
// the engine: one line per guest log entry. Blocks the calling thread for the
// fetch and the write; any thread, and two dumps never interleave.
#pragma once

#include <QString>

class EmulatorClient;
struct LogcatEntryClient;

// True when the guest log was fetched through client and "system.log" now
// holds it; false (the file left as it was) when the engine could not be
// asked or the file could not be written.
bool DumpSystemLog(EmulatorClient* client);

// "2024-03-05 07:08:09-pid:1234-tid:1250-level:4-boot completed": local time
// to the second, then the entry's numbers and its message.
QString FormatSystemLogLine(const LogcatEntryClient& entry);
