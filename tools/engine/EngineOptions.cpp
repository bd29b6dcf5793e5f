/*
 * Turns the argument list into an EngineOptions in one pass over the words, then checks the device
 * name and the port, so a failure reports the first missing or unusable one in that order.
 */
#include "tools/engine/EngineOptions.h"

#include "app/DevicePaths.h"

bool EngineOptions::Parse(const QStringList& arguments, EngineOptions* options, QString* error)
{
    *options = EngineOptions();
    bool hasPort = false;
    QString portText;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        // A value option in last place has no value and lands in unknownWords: a lone "-grpc" at
        // the end leaves hasPort false and is reported as a missing port.
        const bool hasValue = i + 1 < arguments.size();
        if (word == QLatin1String("-writable-system")) {
            options->writableSystem = true;
        } else if (word == QLatin1String("-no-snapshot")) {
            options->noSnapshot = true;
        } else if (word == QLatin1String("-ovm") && hasValue) {
            options->ovmName = arguments.at(++i);
        } else if (word == QLatin1String("-gpu") && hasValue) {
            options->gpu = arguments.at(++i);
        } else if (word == QLatin1String("-debug") && hasValue) {
            options->hasDebug = true;
            options->debug = arguments.at(++i);
        } else if (word == QLatin1String("-grpc") && hasValue) {
            hasPort = true;
            portText = arguments.at(++i);
        } else {
            options->unknownWords << word;
        }
    }
    if (options->ovmName.isEmpty()) {
        *error = QStringLiteral("no device name (-ovm NAME)");
        return false;
    }
    if (!IsSafeDeviceName(options->ovmName)) {
        *error = QStringLiteral("device name %1 is not a folder name").arg(options->ovmName);
        return false;
    }
    if (!hasPort) {
        *error = QStringLiteral("no control port (-grpc PORT)");
        return false;
    }
    bool ok = false;
    const int port = portText.toInt(&ok);
    // toInt clears ok for text such as "80x" or an empty word; 0 and 65536 do parse, so the range
    // is checked too.
    if (!ok || port < 1 || port > 65535) {
        *error = QStringLiteral("control port %1 is not a port number").arg(portText);
        return false;
    }
    options->grpcPort = port;
    return true;
}
