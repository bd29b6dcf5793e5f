// Short user-facing texts for clock times, durations and file sizes. Pure
// functions, safe on any thread; words come from the "FormatUtils" context.
#pragma once

#include <QString>

namespace FormatUtils {
QString FormatClockTime(int seconds);
QString FormatDuration(int seconds);
QString FormatFileSize(qint64 bytes);
int CountDigits(int value);
}  // namespace FormatUtils
