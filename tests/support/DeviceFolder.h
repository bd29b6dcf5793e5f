// A device home in a temporary folder holding one device folder with its
// config.ini and marlek-settings.cfg, made the process's device and loaded
// into the process-wide configuration. For tests that link the application
// and need a device's settings but no engine. The device gets a name of its
// own: its window-record key is a machine-wide name.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <atomic>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/FoundationConfig.h"
#include "app/UiConfig.h"
#include "engine/SubWindMemory.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

class DeviceFolder {
public:
    // A device of that type with a 1080x2340 portrait display, in that theme
    // and language.
    explicit DeviceFolder(const QString& theme = QStringLiteral("light"),
                          const QString& language = QStringLiteral("en"),
                          const QString& deviceType = QStringLiteral("phone"))
        : DeviceFolder(QStringLiteral("deviceType=%1\nhw.lcd.width=1080\nhw.lcd.height=2340\n"
                                      "hw.layout=portrait\n")
                           .arg(deviceType)
                           .toUtf8(),
                       QStringLiteral("[Settting]\nlanguage.name=%1\ntheme.name=%2\n")
                           .arg(language, theme)
                           .toUtf8())
    {}

    DeviceFolder(const QByteArray& config, const QByteArray& settings) : name_(UniqueName())
    {
        QStandardPaths::setTestModeEnabled(true);
        SetOvmHome(dir_.path());
        g_ovmName = name_;
        valid_ = dir_.isValid() && QDir().mkpath(Folder()) &&
                 Write(QStringLiteral("config.ini"), config) &&
                 Write(QStringLiteral("marlek-settings.cfg"), settings) &&
                 ConfigManager::GetInstance()->Load();
    }

    bool IsValid() const { return valid_; }
    QString Name() const { return name_; }
    QString Home() const { return dir_.path(); }
    QString Folder() const { return dir_.path() + QLatin1Char('/') + name_; }
    UiConfig* Ui() const { return ConfigManager::GetInstance()->GetUiConfig(); }
    // The window record's shared-memory key.
    QString Key() const { return QLatin1String(SubWindMemory::kKeyPrefix) + name_; }

    // A file of the device folder, its folders made as needed.
    bool Write(const QString& relative, const QByteArray& content) const
    {
        return WriteFile(Folder() + QLatin1Char('/') + relative, content);
    }

    // "hw.layout" as a fresh reader of config.ini finds it.
    QString StoredLayout() const
    {
        FoundationConfig config(Folder() + QStringLiteral("/config.ini"));
        config.Load();
        return config.GetLayout();
    }

private:
    static QString UniqueName()
    {
        static std::atomic_int serial{0};
        return QStringLiteral("Dev%1_%2").arg(QCoreApplication::applicationPid()).arg(serial++);
    }

    QTemporaryDir dir_;
    QString name_;
    bool valid_ = false;
};

}  // namespace TestSupport
