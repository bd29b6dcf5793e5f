// Shared by the UI-kit tests: a device folder of their own for the settings the
// theme, the skin and the dialogs read, the built translations, and closing a
// modal box from inside its own event loop.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/UiConfig.h"
#include "tests/support/DeviceFolder.h"

namespace UikitFixture {

// A device home in a temporary folder holding one device; the process-wide
// configuration is loaded from it.
class Device {
public:
    explicit Device(const QString& theme = QStringLiteral("light"),
                    const QString& language = QStringLiteral("en"),
                    const QString& deviceType = QStringLiteral("phone"))
        : folder_(QStringLiteral("Dev1"),
                  QStringLiteral("deviceType=%1\nhw.lcd.width=1080\nhw.lcd.height=2340\n"
                                 "hw.layout=portrait\n")
                      .arg(deviceType)
                      .toUtf8(),
                  QStringLiteral("[Settting]\nlanguage.name=%1\ntheme.name=%2\n")
                      .arg(language, theme)
                      .toUtf8())
    {
    }

    bool IsValid() const { return folder_.IsValid(); }
    QString Home() const { return folder_.Home(); }
    QString Folder() const { return folder_.Folder(); }
    UiConfig* Ui() const { return folder_.Ui(); }

    static bool Write(const QString& path, const QByteArray& content)
    {
        return TestSupport::WriteFile(path, content);
    }

private:
    TestSupport::DeviceFolder folder_;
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
