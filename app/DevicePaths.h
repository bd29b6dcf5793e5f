// Where the system keeps everything on disk: device home, device folder, SDK,
// application folder, and the files tested inside them. Free functions, safe on
// any thread; the two process-wide values are set on the GUI thread during
// start-up before any worker starts, and only read afterwards.
#pragma once

#include <QProcessEnvironment>
#include <QString>

extern QString g_ovmName;          // current device name, from "-ovm" or "stop"
extern QString g_ovmHomeOverride;  // device home from "-path"; empty when not given

// A device name is one path component inside the home: never "." or "..", and
// no separator of either kind.
bool IsSafeDeviceName(const QString& name);

QString GetAppDir();
QString GetOvmHome();
QString GetDeviceDir();
// The device home of another start of this program, given its "-path"
// (empty when not given) and the environment it was started with, as its own
// GetOvmHome gives it: "-path", else its OrvaneOS_OVM_HOME, else the default
// home of its environment. As written: relative to that start's folder when
// relative, and not resolved through links.
QString OvmHomeOfStart(const QString& pathOption, const QProcessEnvironment& env);
void SetOvmHome(const QString& path);
QString GetSdkDir();
bool IsSdkDir(const QString& path);
bool HasGlError();
bool HasDefaultBootSnapshot();
QString GetQemuLogPath();
bool DeviceFilesExist();
QString FindDeviceFile(const QString& name, const QString& dir = QString());
bool HasAdbKey();
QString ReadValueFromFile(const QString& file, const QString& key);
bool HasEnoughSpace(const QString& path, qint64 bytes);
QString GetRunningPidFile(int pid);
bool IsSameDir(const QString& a, const QString& b);
void CleanDeviceDir();
