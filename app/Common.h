// Names shared by every subsystem: the environment variable of the device home,
// the keys of the local command channel and the device's log files.
#pragma once

#include <QStringList>

constexpr char OVM_HOME_ENV[] = "OrvaneOS_OVM_HOME";

constexpr char KEY_TYPE[] = "type";
constexpr char KEY_RESULT[] = "result";
constexpr char KEY_DATA[] = "data";

inline const QStringList LOG_FILE_NAMES = {
    QStringLiteral("Emulator.log"), QStringLiteral("Emulator.log.0"), QStringLiteral("system.log"),
    QStringLiteral("qemu.log")};
