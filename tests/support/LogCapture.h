// Every log line of every thread while it lives, with its type. Captures nest:
// the innermost one collects, and the one around it collects again once the
// inner one is gone.
#pragma once

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTest>

#include "tests/support/TestSupport.h"

namespace TestSupport {

class LogCapture {
public:
    LogCapture()
    {
        QMutexLocker lock(&Mutex());
        outer_ = Instance();
        Instance() = this;
        previous_ = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture()
    {
        QMutexLocker lock(&Mutex());
        qInstallMessageHandler(previous_);
        Instance() = outer_;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<QPair<QtMsgType, QString>> Lines() const
    {
        QMutexLocker lock(&Mutex());
        return lines_;
    }
    // The lines as "[Warning] text".
    QStringList Texts() const
    {
        static const char* tags[] = {"Debug", "Warning", "Critical", "Fatal", "Info"};
        QStringList texts;
        for (const auto& line : Lines()) {
            texts << QStringLiteral("[%1] %2").arg(QLatin1String(tags[line.first]), line.second);
        }
        return texts;
    }
    // The lines of that type that are exactly text.
    int Count(QtMsgType type, const QString& text) const
    {
        int count = 0;
        for (const auto& line : Lines()) {
            count += line.first == type && line.second == text ? 1 : 0;
        }
        return count;
    }
    // The lines of any type that contain part.
    int Count(const QString& part) const
    {
        int count = 0;
        for (const auto& line : Lines()) {
            count += line.second.contains(part) ? 1 : 0;
        }
        return count;
    }
    bool IsEmpty() const { return Lines().isEmpty(); }
    void Clear()
    {
        QMutexLocker lock(&Mutex());
        lines_.clear();
    }
    bool WaitFor(QtMsgType type, const QString& text) const
    {
        return QTest::qWaitFor([&] { return Count(type, text) > 0; }, TestSupport::kComesWithinMs);
    }
    QString Dump() const
    {
        QStringList all;
        for (const auto& line : Lines()) {
            all << QStringLiteral("%1: %2").arg(line.first).arg(line.second);
        }
        return all.join(QLatin1Char('\n'));
    }

private:
    // Guards the instance pointers and the lines: a line may come from any thread.
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static LogCapture*& Instance()
    {
        static LogCapture* instance = nullptr;
        return instance;
    }
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&Mutex());
        if (LogCapture* self = Instance()) {
            self->lines_ << qMakePair(type, message);
        }
    }

    QtMessageHandler previous_ = nullptr;
    LogCapture* outer_ = nullptr;
    QList<QPair<QtMsgType, QString>> lines_;
};

}  // namespace TestSupport
