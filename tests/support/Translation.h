// The built translation of a language ("en" or "cn"), installed while the
// object lives.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

namespace TestSupport {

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

}  // namespace TestSupport
