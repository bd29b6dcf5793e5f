// The stand-in engine's command line, exactly what the front end passes:
//   -writable-system -ovm NAME [-gpu MODE] [-no-snapshot] [-debug VALUE] [-grpc PORT]
// Any other word is kept in unknownWords and otherwise ignored.
#pragma once

#include <QString>
#include <QStringList>

struct EngineOptions {
    bool writableSystem = false;
    QString ovmName;
    QString gpu;
    bool noSnapshot = false;
    bool hasDebug = false;
    QString debug;
    int grpcPort = 0;
    QStringList unknownWords;

    // arguments without the program name. False with a reason when the device
    // name or the port is missing or unusable.
    static bool Parse(const QStringList& arguments, EngineOptions* options, QString* error);
};
