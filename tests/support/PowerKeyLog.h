// Shared by the crown dial and crown panel tests: the key events that reached
// the stand-in engine, in order, up to a marker rotary event sent after
// everything the test did, so that nothing still on its way is missed.
#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QTest>

#include "engine/PushButtonModule.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

constexpr int kPowerKeyMarker = 7777;

// "down <key>" and "up <key>" for key presses and releases, "rotary <step>"
// for turns, closed by "marker"; {"no marker"} when the marker never arrived.
inline QStringList PowerKeyEvents(ModuleEngine& engine)
{
    PushButtonModule::GetInstance()->OnPowerButtonChanged(kPowerKeyMarker);
    const auto markerSeen = [&engine] {
        for (const QJsonObject& r : engine.Requests("sendKey")) {
            if (r.value("eventType").toInt() == 3 &&
                r.value("keyCode").toInt() == kPowerKeyMarker) {
                return true;
            }
        }
        return false;
    };
    if (!QTest::qWaitFor(markerSeen, TestSupport::kComesWithinMs)) {
        return {"no marker"};
    }
    QStringList events;
    for (const QJsonObject& r : engine.Requests("sendKey")) {
        const int type = r.value("eventType").toInt();
        const int code = r.value("keyCode").toInt();
        if (type == 3) {
            events << (code == kPowerKeyMarker ? QStringLiteral("marker")
                                               : QStringLiteral("rotary %1").arg(code));
        } else {
            events << QStringLiteral("%1 %2").arg(type == 0 ? "down" : "up",
                                                  r.value("key").toString());
        }
    }
    return events;
}

}  // namespace TestSupport
