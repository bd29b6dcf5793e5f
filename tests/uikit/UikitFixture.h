// Shared by the UI-kit tests: a device folder of their own for the settings the
// theme, the skin and the dialogs read, the built translations, and closing a
// modal box from inside its own event loop.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/UiConfig.h"

namespace UikitFixture {

// A device home in a temporary folder holding one device; the process-wide
// configuration is loaded from it.
class Device {
public:
    explicit Device(const QString& theme = QStringLiteral("light"),
                    const QString& language = QStringLiteral("en"),
                    const QString& deviceType = QStringLiteral("phone"))
    {
        QStandardPaths::setTestModeEnabled(true);
        const QString folder = dir_.path() + QStringLiteral("/Dev1");
        QDir().mkpath(folder);
        Write(folder + QStringLiteral("/config.ini"),
              QStringLiteral("deviceType=%1\nhw.lcd.width=1080\nhw.lcd.height=2340\n"
                             "hw.layout=portrait\n")
                  .arg(deviceType)
                  .toUtf8());
        Write(folder + QStringLiteral("/marlek-settings.cfg"),
              QStringLiteral("[Settting]\nlanguage.name=%1\ntheme.name=%2\n")
                  .arg(language, theme)
                  .toUtf8());
        SetOvmHome(dir_.path());
        g_ovmName = QStringLiteral("Dev1");
        loaded_ = ConfigManager::GetInstance()->Load();
    }

    bool IsValid() const { return dir_.isValid() && loaded_; }
    QString Home() const { return dir_.path(); }
    QString Folder() const { return dir_.path() + QStringLiteral("/Dev1"); }
    UiConfig* Ui() const { return ConfigManager::GetInstance()->GetUiConfig(); }

    static bool Write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

private:
    QTemporaryDir dir_;
    bool loaded_ = false;
};

// The built translation of a language ("en" or "cn"), installed while the
// object lives.
class Translation {
public:
    explicit Translation(const QString& language)
    {
        loaded_ = translator_.load(QStringLiteral("emulator_") + language,
                                   QStringLiteral(EMU_APP_DIR "/translations"));
        if (loaded_) {
            QCoreApplication::installTranslator(&translator_);
        }
    }
    ~Translation() { QCoreApplication::removeTranslator(&translator_); }
    bool IsLoaded() const { return loaded_; }

private:
    QTranslator translator_;
    bool loaded_ = false;
};

// Runs the action on the active modal widget as soon as one is open, from the
// event loop that widget runs; gives up after the time limit. Deleting the
// returned timer cancels the wait.
inline QPointer<QTimer> OnModal(const std::function<void(QWidget*)>& action, int timeoutMs = 5000)
{
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, started, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal || started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (modal) {
                action(modal);
            }
        }
    });
    timer->start(10);
    return timer;
}

}  // namespace UikitFixture
