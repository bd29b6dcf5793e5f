// A device home in a temporary folder holding one device folder with its
// config.ini and marlek-settings.cfg, made the process's device and loaded
// into the process-wide configuration. For tests that link the application.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/UiConfig.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

class DeviceFolder {
public:
    DeviceFolder(const QString& name, const QByteArray& config, const QByteArray& settings)
        : name_(name)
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

    // A file of the device folder, its folders made as needed.
    bool Write(const QString& relative, const QByteArray& content) const
    {
        return WriteFile(Folder() + QLatin1Char('/') + relative, content);
    }

private:
    QTemporaryDir dir_;
    QString name_;
    bool valid_ = false;
};

}  // namespace TestSupport
