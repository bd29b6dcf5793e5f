/*
 * Splits a second count into hours, minutes and seconds, and scales a byte count by 1024, to build
 * short texts. Unit words are looked up at each call, so a translator installed later takes effect
 * on the next call.
 */
#include "app/FormatUtils.h"

#include <QCoreApplication>
#include <QStringList>

namespace FormatUtils {

QString FormatClockTime(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int secs = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
}

QString FormatDuration(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int secs = seconds % 60;
    QStringList parts;
    if (hours > 0) {
        parts << QCoreApplication::translate("FormatUtils", "%n hour(s)", "", hours);
    }
    if (minutes > 0) {
        parts << QCoreApplication::translate("FormatUtils", "%n minute(s)", "", minutes);
    }
    // Seconds appear only below ten minutes: 65 gives 1 minute and 5 seconds, 605 only 10 minutes.
    // The last test keeps the text from being empty, so 0 gives 0 seconds.
    if (hours == 0 && ((minutes < 10 && secs > 0) || minutes == 0)) {
        parts << QCoreApplication::translate("FormatUtils", "%n second(s)", "", secs);
    }
    return parts.join(QLatin1Char(' '));
}

QString FormatFileSize(qint64 bytes)
{
    if (bytes < 0) {
        bytes = 0;
    }
    if (bytes < 1024) {
        return QString::number(bytes) + QLatin1Char(' ') +
               QCoreApplication::translate("FormatUtils", "file-size.bytes");
    }
    static const char* const kUnits[] = {"file-size.KB", "file-size.MB", "file-size.GB",
                                         "file-size.TB"};
    double value = static_cast<double>(bytes);
    const char* unit = nullptr;
    // At least 1024 bytes arrive here, so the first pass sets unit and it is never null below.
    // 1536 becomes 1.5 with the KB key, and the next pass stops. Past the last unit the number
    // just grows.
    for (const char* next : kUnits) {
        if (value < 1024) {
            break;
        }
        unit = next;
        value /= 1024;
    }
    return QString::number(value, 'f', 2) + QLatin1Char(' ') +
           QCoreApplication::translate("FormatUtils", unit);
}

int CountDigits(int value)
{
    int digits = 0;
    // Division truncates toward zero, so negative values end too: -120 goes to -12, -1, 0 and
    // gives 3.
    while (value != 0) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace FormatUtils
