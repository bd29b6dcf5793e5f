// VirtualDeviceCapabilities: every action name stands for its flag, the shared
// flags switch both of their names, and nothing else is capable.
#include <QTest>

#include <functional>

#include "engine/VirtualDeviceCapabilities.h"

using Setter = std::function<void(VirtualDeviceCapabilities&, bool)>;
using Getter = std::function<bool(const VirtualDeviceCapabilities&)>;
// QTest stores and fetches columns by meta-type, so both std::function aliases are declared before
// addColumn and QFETCH use them. A row can then carry its own setter and getter, and one test body
// serves every flag.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

class TestVirtualDeviceCapabilities : public QObject {
    Q_OBJECT

private slots:
    void switchesItsActions_data();
    void switchesItsActions();
    void knowsNoOtherName();
};

namespace {
// Holds 19 names for 17 flags, since Rotate and Sound have two each. A name left out here escapes
// the check that other flags leave it off.
const QStringList kAllNames = {
    "action-rotate-left", "action-rotate-right",  "action-battery",       "action-gps",
    "action-network",     "action-remotecontrol", "action-sound-up",      "action-sound-down",
    "action-power",       "action-back",          "action-home",          "action-overview",
    "action-bug-report",  "action-screenshot",    "action-virtualsensor", "action-record",
    "action-snapshot",    "action-pushbutton",    "action-zoom"};
}

void TestVirtualDeviceCapabilities::switchesItsActions_data()
{
    QTest::addColumn<Setter>("set");
    QTest::addColumn<Getter>("get");
    QTest::addColumn<QStringList>("names");
// Flag is both the row's title and part of the method names: ROW(Gps, "action-gps") calls
// SetGpsCapable and IsGpsCapable, so a misspelt flag does not compile. The variadic tail lets one
// flag list several names.
#define ROW(Flag, ...)                                                                     \
    QTest::newRow(#Flag) << Setter([](VirtualDeviceCapabilities& c, bool on) {             \
        c.Set##Flag##Capable(on);                                                          \
    }) << Getter([](const VirtualDeviceCapabilities& c) { return c.Is##Flag##Capable(); }) \
                         << QStringList{__VA_ARGS__}
    ROW(Rotate, "action-rotate-left", "action-rotate-right");
    ROW(Battery, "action-battery");
    ROW(Gps, "action-gps");
    ROW(Network, "action-network");
    ROW(RemoteControl, "action-remotecontrol");
    ROW(Sound, "action-sound-up", "action-sound-down");
    ROW(Power, "action-power");
    ROW(Back, "action-back");
    ROW(Home, "action-home");
    ROW(Overview, "action-overview");
    ROW(BugReport, "action-bug-report");
    ROW(Screenshot, "action-screenshot");
    ROW(VirtualSensor, "action-virtualsensor");
    ROW(Record, "action-record");
    ROW(Snapshot, "action-snapshot");
    ROW(PushButton, "action-pushbutton");
    ROW(Zoom, "action-zoom");
#undef ROW
}

void TestVirtualDeviceCapabilities::switchesItsActions()
{
    QFETCH(Setter, set);
    QFETCH(Getter, get);
    QFETCH(QStringList, names);
    VirtualDeviceCapabilities capabilities;
    // A new object must start with everything off, otherwise the checks below could pass without
    // the setter having worked.
    for (const QString& name : kAllNames) {
        QVERIFY2(!capabilities.IsCapable(name), qPrintable(name));
    }
    QVERIFY(!get(capabilities));

    set(capabilities, true);
    set(capabilities, true);
    // The flag was set twice, so a setter that toggled instead of assigning would read false here.
    QVERIFY(get(capabilities));
    // Goes through the full list, not just the row's names: with Sound on, two names must answer
    // true and the other 17 false.
    for (const QString& name : kAllNames) {
        QCOMPARE(capabilities.IsCapable(name), names.contains(name));
    }
    set(capabilities, false);
    QVERIFY(!get(capabilities));
    for (const QString& name : names) {
        QVERIFY(!capabilities.IsCapable(name));
    }
}

void TestVirtualDeviceCapabilities::knowsNoOtherName()
{
    VirtualDeviceCapabilities capabilities;
    // Two flags are on so that a loose match would show: "Action-Zoom" differs from a capable name
    // only in case, and "action-rotate" is only the beginning of two.
    capabilities.SetRotateCapable(true);
    capabilities.SetZoomCapable(true);
    for (const char* name :
         {"", "action-settings", "action-help", "Action-Zoom", "action-rotate"}) {
        QVERIFY2(!capabilities.IsCapable(name), name);
    }
}

QTEST_GUILESS_MAIN(TestVirtualDeviceCapabilities)
#include "tst_virtualdevicecapabilities.moc"
