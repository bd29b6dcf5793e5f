// Every port that a start of a device would search for its engine, listened
// on by this process while the object lives: the start finds none free and
// waits in its box, before its command channel is up.
#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <memory>
#include <vector>

#include "tests/support/TestSupport.h"

namespace TestSupport {

class EveryPortHeld {
public:
    // The ports a start tries, from the first of its device's block on.
    static constexpr int kSearched = 100;

    explicit EveryPortHeld(const SampleDevice& device)
    {
        // QTcpServer reuses the address: an earlier test's engine may have
        // left connections of these ports behind.
        for (int port = device.FirstPort(); port < device.FirstPort() + kSearched; ++port) {
            servers_.push_back(std::make_unique<QTcpServer>());
            if (!servers_.back()->listen(QHostAddress::LocalHost, quint16(port))) {
                error_ =
                    QStringLiteral("port %1: %2").arg(port).arg(servers_.back()->errorString());
                return;
            }
        }
    }

    bool IsHeld() const { return error_.isEmpty(); }
    // Why not.
    QString Error() const { return error_; }

private:
    std::vector<std::unique_ptr<QTcpServer>> servers_;
    QString error_;
};

}  // namespace TestSupport
