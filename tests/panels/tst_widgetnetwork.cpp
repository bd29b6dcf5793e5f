// The network panel against the stand-in engine and a device folder of its
// own: a choice stores and sends both indices, the guest start only shows the
// stored ones, and a panel switched off sends nothing.
#include <QTest>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

#include "app/SignalStation.h"
#include "engine/NetworkModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "panels/WidgetNetwork.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"

namespace {

// The user picks an entry: the combo's index moves and activated fires, also
// for the entry already shown.
void Choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    // setCurrentIndex on its own never emits activated, which Qt reserves for user interaction, so
    // the signal is raised by hand.
    emit box->activated(index);
}

}  // namespace

// Each test gets a fresh device folder, module and panel from init, while the engine and the
// capabilities live as long as the class and are only reset. State a test leaves in those two must
// therefore be undone in init.
class TestWidgetNetwork : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(engine.IsReady());
        QVERIFY(TestSupport::UseProgramLook());
    }
    void init()
    {
        // Set again for each test because beforeTheGuestIsUpOnlyStores leaves it false, which
        // would keep later tests from sending.
        caps.SetNetworkCapable(true);
        engine.Clear();
        device = std::make_unique<TestSupport::DeviceFolder>();
        QVERIFY(device->IsValid());
        module = std::make_unique<NetworkModule>(engine.Client(), &caps);
        panel = std::make_unique<WidgetNetwork>(module.get(), nullptr);
        type = panel->findChild<QComboBox*>(QStringLiteral("networkModeComboBox"));
        strength = panel->findChild<QComboBox*>(QStringLiteral("networkStrengthComboBox"));
        // The tests use both pointers unchecked; a failure here makes Qt Test skip the test
        // function.
        QVERIFY(type && strength);
    }
    void cleanup()
    {
        // The panel goes first because it was given a raw pointer to the module. Its combo boxes
        // go with it, so type and strength are stale until the next init.
        panel.reset();
        module.reset();
        device.reset();
    }

    void entriesAreTheEngineCodes()
    {
        QCOMPARE(type->count(), 8);  // the engine's 5G is not offered
        QCOMPARE(strength->count(), 5);
        QCOMPARE(type->itemData(0).toString(), QStringLiteral("GSM"));
        QCOMPARE(type->itemData(7).toString(), QStringLiteral("FULL"));
        QCOMPARE(strength->itemData(4).toString(), QStringLiteral("GREAT"));
        // Until the guest has started: the first entries.
        QCOMPARE(type->currentIndex(), 0);
        QCOMPARE(strength->currentIndex(), 0);
        QVERIFY(panel->isActive());
    }

    void choiceStoresAndSendsBoth_data()
    {
        QTest::addColumn<bool>("onType");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("sentType");
        QTest::addColumn<int>("sentStrength");
        // Every row starts from type 5 and strength 2, set in the test. Here only the type moves
        // to 6, and the untouched strength 2 must still be stored and sent with it.
        QTest::newRow("type LTE") << true << 6 << 6 << 2;
        QTest::newRow("strength great") << false << 4 << 5 << 4;
        // Index 5 is already current, so no index change is signalled and only activated can
        // trigger the request.
        QTest::newRow("type re-selected") << true << 5 << 5 << 2;
        QTest::newRow("strength none") << false << 0 << 5 << 0;
        QTest::newRow("type full") << true << 7 << 7 << 2;
    }
    void choiceStoresAndSendsBoth()
    {
        QFETCH(bool, onType);
        QFETCH(int, index);
        QFETCH(int, sentType);
        QFETCH(int, sentStrength);
        // These two changes come from code, not from a user, and must not send: the single request
        // expected below belongs to Choose alone.
        type->setCurrentIndex(5);
        strength->setCurrentIndex(2);
        Choose(onType ? type : strength, index);
        QCOMPARE(Stored("Network/type"), sentType);
        QCOMPARE(Stored("Network/strength"), sentStrength);
        module->Stop();
        const QList<QJsonObject> requests = engine.Requests("setNetwork");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first(), (QJsonObject{{"type", sentType}, {"strength", sentStrength}}));
    }

    void beforeTheGuestIsUpOnlyStores()
    {
        caps.SetNetworkCapable(false);
        Choose(type, 3);
        QCOMPARE(Stored("Network/type"), 3);
        module->Stop();
        QCOMPARE(engine.CallCount(), 0);
    }

    void guestStartShowsTheStoredChoice_data()
    {
        QTest::addColumn<QVariant>("storedType");
        QTest::addColumn<QVariant>("storedStrength");
        QTest::addColumn<int>("shownType");
        QTest::addColumn<int>("shownStrength");
        // Invalid variants mean that nothing is written to the device, so the panel has to supply
        // 7 and 3 itself.
        QTest::newRow("fresh device: full and good") << QVariant() << QVariant() << 7 << 3;
        QTest::newRow("stored") << QVariant(4) << QVariant(1) << 4 << 1;
        // The type list ends at 7, so 8 is one past it, and -1 lies below the strength list. Both
        // give the same result as a fresh device.
        QTest::newRow("out of range") << QVariant(8) << QVariant(-1) << 7 << 3;
        // Text that is no number converts to 0, which is a valid index, so the first entries are
        // expected here and not 7 and 3.
        QTest::newRow("not a number") << QVariant("LTE") << QVariant("x") << 0 << 0;
    }
    void guestStartShowsTheStoredChoice()
    {
        QFETCH(QVariant, storedType);
        QFETCH(QVariant, storedStrength);
        QFETCH(int, shownType);
        QFETCH(int, shownStrength);
        // Only the type is tested, so a data row must give both values or neither.
        if (storedType.isValid()) {
            QVERIFY(device->Ui()->SetValue(QStringLiteral("/Network/type"), storedType));
            QVERIFY(device->Ui()->SetValue(QStringLiteral("/Network/strength"), storedStrength));
        }
        // No event loop runs before the comparisons, so the panel must have updated by the time
        // emit returns.
        emit SignalStation::GetInstance()->OsStartIsOk();
        QCOMPARE(type->currentIndex(), shownType);
        QCOMPARE(strength->currentIndex(), shownStrength);
        module->Stop();
        // The capability is on since init, so zero calls shows that displaying stored values does
        // not count as a choice.
        QCOMPARE(engine.CallCount(), 0);
    }

    void switchedOffDisablesAndSendsNothing()
    {
        panel->show();
        auto* activation = panel->findChild<QPushButton*>(QStringLiteral("activateWidgetButton"));
        activation->click();
        QVERIFY(!panel->isActive());
        QVERIFY(!type->isEnabled());
        QVERIFY(!strength->isEnabled());
        // The button has to stay usable, or the panel could not be switched on again.
        QVERIFY(activation->isEnabled());
        activation->click();
        QVERIFY(type->isEnabled());
        QVERIFY(strength->isEnabled());
        module->Stop();
        QCOMPARE(engine.CallCount(), 0);
    }

    void retranslationKeepsTheEntries()
    {
        auto* header = panel->findChild<QLabel*>(QStringLiteral("ActivationLabel"));
        const QString entry = type->itemText(7);
        TestSupport::Translation chinese(QStringLiteral("cn"));
        QVERIFY(chinese.IsLoaded());
        panel->RetranslateUi();
        QCOMPARE(header->text(),
                 QCoreApplication::translate("WidgetNetwork", "network.widget.activation.title"));
        // translate returns the key itself when it finds no translation, so the comparison above
        // would also pass with nothing translated. This check rules that out.
        QVERIFY(header->text() != QStringLiteral("network.widget.activation.title"));
        QStringList labels;
        for (QLabel* label :
             panel->findChild<QWidget*>(QStringLiteral("content"))->findChildren<QLabel*>()) {
            labels << label->text();
        }
        QCOMPARE(
            labels,
            QStringList({QCoreApplication::translate("WidgetNetwork", "widget.network.type"),
                         QCoreApplication::translate("WidgetNetwork", "widget.network.status")}));
        QCOMPARE(type->itemText(7), entry);
    }

private:
    int Stored(const QString& key) const
    {
        QSettings file(device->Folder() + QStringLiteral("/marlek-settings.cfg"),
                       QSettings::IniFormat);
        // -100 is no valid index, so a missing key cannot be mistaken for a stored choice.
        return file.value(key, -100).toInt();
    }

    // Members are destroyed in reverse order, so the panel and module go before the capabilities
    // and engine they were built on, even without cleanup.
    TestSupport::ModuleEngine engine;
    VirtualDeviceCapabilities caps;
    std::unique_ptr<TestSupport::DeviceFolder> device;
    std::unique_ptr<NetworkModule> module;
    std::unique_ptr<WidgetNetwork> panel;
    // Both boxes are children of the panel, which owns them; init looks them up anew for each
    // test.
    QComboBox* type = nullptr;
    QComboBox* strength = nullptr;
};

QTEST_MAIN(TestWidgetNetwork)
#include "tst_widgetnetwork.moc"
