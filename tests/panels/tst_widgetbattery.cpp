// The battery panel against the stand-in engine and a device folder of its
// own: the stored state replayed when the guest starts, every user change
// stored at once and sent, the discharging floor of 1, the activation switch,
// the guest-status watcher's charging pulses and the level tip.
#include <QValidator>
#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSlider>

#include "app/SignalStation.h"
#include "engine/BatteryModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "panels/WidgetBattery.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "tests/support/WidgetDrawing.h"
#include "uikit/TipsWidget.h"

namespace {

// A device folder with the given stored battery values (an empty text
// leaves the key out), a module of its own and the panel.
struct Bench {
    // Both keys are written before the module and the panel are built, so whatever these read at
    // construction or later comes from the prepared folder. The device member is declared first
    // and therefore exists before this body runs.
    Bench(EmulatorClient* client, VirtualDeviceCapabilities* caps, const QString& level,
          const QString& state)
    {
        if (!level.isEmpty()) {
            device.Ui()->SetValue(QStringLiteral("/Battery/charge.level"), level);
        }
        if (!state.isEmpty()) {
            device.Ui()->SetValue(QStringLiteral("/Battery/charge.state"), state);
        }
        // The panel gets a plain pointer to the module, so the module has to be built first and
        // must outlive the panel.
        module = std::make_unique<BatteryModule>(client, caps);
        panel = std::make_unique<WidgetBattery>(module.get(), nullptr);
        // The children are found by object name. A renamed child gives a null pointer here, and
        // the tests use these pointers unchecked, so a rename in the panel has to be followed
        // here.
        slider = panel->findChild<QSlider*>(QStringLiteral("levelSlider"));
        edit = panel->findChild<QLineEdit*>(QStringLiteral("levelLineEdit"));
        charger = panel->findChild<QPushButton*>(QStringLiteral("chargingDischargingButton"));
        activation = panel->findChild<QPushButton*>(QStringLiteral("activateWidgetButton"));
    }

    // What reached the disk, read apart from the process-wide settings.
    QVariant Stored(const QString& key) const
    {
        return QSettings(device.Folder() + QStringLiteral("/marlek-settings.cfg"),
                         QSettings::IniFormat)
            .value(key);
    }
    // The panel names its state label after the state, so the name tells which one is shown. The
    // result is the name, a space and the text, and it is empty if neither label exists. A test
    // for the prefix "LabelCharging" cannot match "LabelDisCharging", as the two differ at the
    // sixth letter.
    QString StateText() const
    {
        auto* label = panel->findChild<QLabel*>(QStringLiteral("LabelCharging"));
        if (!label) {
            label = panel->findChild<QLabel*>(QStringLiteral("LabelDisCharging"));
        }
        return label ? label->objectName() + QLatin1Char(' ') + label->text() : QString();
    }

    // The order of these members matters: they are destroyed from the bottom up, so the panel goes
    // before the module it points to, and the folder goes last. The four plain pointers below
    // belong to the panel.
    TestSupport::DeviceFolder device;
    std::unique_ptr<BatteryModule> module;
    std::unique_ptr<WidgetBattery> panel;
    QSlider* slider = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* charger = nullptr;
    QPushButton* activation = nullptr;
};

}  // namespace

// Every test builds a bench of its own, while the engine and the capabilities are shared by all of
// them. A test's list of sent calls is therefore only its own because init() empties the engine's
// record.
class TestWidgetBattery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(engine.IsReady());
        // This folder lives only until the function returns; the benches bring their own later.
        TestSupport::DeviceFolder device;
        QVERIFY(TestSupport::UseProgramLook());
    }
    void init()
    {
        // The capability is set before a bench exists, because the module is handed a pointer to
        // this shared object when it is built.
        caps.SetBatteryCapable(true);
        engine.Clear();
    }

    // The stored 40 and Charging differ from what a new panel shows, so reading them too early
    // would be seen: the slider would leave 0, the edit would get a text or the charger would be
    // checked.
    void constructionSendsAndShowsNothing()
    {
        Bench bench(engine.Client(), &caps, QStringLiteral("40"), QStringLiteral("Charging"));
        QVERIFY(bench.panel->isActive());
        QVERIFY(bench.activation->isChecked());
        QCOMPARE(bench.slider->value(), 0);
        QVERIFY(bench.edit->text().isEmpty());
        QVERIFY(!bench.charger->isChecked());
        QCOMPARE(bench.panel->objectName(), QStringLiteral("BatteryWidget"));
        QCOMPARE(Sent(bench), QStringList());
    }

    void guestStartReplaysTheStoredState_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("charging");
        QTest::newRow("charging at 50") << "50"
                                        << "Charging" << 50 << true;
        QTest::newRow("discharging at 37") << "37"
                                           << "Discharging" << 37 << false;
        QTest::newRow("empty and discharging shows 1") << "0"
                                                       << "Discharging" << 1 << false;
        QTest::newRow("empty and charging stays 0") << "0"
                                                    << "Charging" << 0 << true;
        // With both keys missing the panel falls back to a full, discharging battery.
        QTest::newRow("fresh device") << ""
                                      << "" << 100 << false;
        QTest::newRow("stored level out of range") << "150"
                                                   << "Charging" << 100 << true;
        // The state is compared with its case: "charging" is not "Charging" and counts as
        // discharging, while the valid level 20 beside it is kept.
        QTest::newRow("unknown state") << "20"
                                       << "charging" << 20 << false;
    }
    void guestStartReplaysTheStoredState()
    {
        QFETCH(QString, level);
        QFETCH(QString, state);
        QFETCH(int, shown);
        QFETCH(bool, charging);
        Bench bench(engine.Client(), &caps, level, state);
        // The signal comes from the process-wide station, not from the bench. The checks follow
        // without turning the event loop, so they rely on the panel handling it within the emit.
        emit SignalStation::GetInstance()->OsStartIsOk();
        QCOMPARE(bench.slider->value(), shown);
        QCOMPARE(bench.edit->text(), QString::number(shown));
        QCOMPARE(bench.charger->isChecked(), charging);
        QVERIFY(bench.StateText().startsWith(charging ? "LabelCharging" : "LabelDisCharging"));
        // Only the last record is compared, because the number before it varies: the slider's move
        // to the stored level can send one of its own ahead of the replay.
        const QStringList sent = Sent(bench);
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.last(), Record(charging, shown));
    }

    // A drag follows the handle; a discharging battery stops at 1.
    void dragStoresAndSends_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("level");
        // This is the row where handle and level part: the handle is pulled to 0, but the level
        // shown, stored and sent is 1.
        QTest::newRow("discharging to 0") << "Discharging" << 0 << 1;
        QTest::newRow("charging to 0") << "Charging" << 0 << 0;
        QTest::newRow("discharging to 73") << "Discharging" << 73 << 73;
        QTest::newRow("charging to the top") << "Charging" << 100 << 100;
    }
    void dragStoresAndSends()
    {
        QFETCH(QString, state);
        QFETCH(int, to);
        QFETCH(int, level);
        Bench bench(engine.Client(), &caps, QStringLiteral("50"), state);
        const bool charging = state == "Charging";
        emit SignalStation::GetInstance()->OsStartIsOk();
        bench.panel->show();
        // Qt emits sliderMoved only while the slider is down, so this makes the next position
        // change count as a drag rather than a change made by the program.
        bench.slider->setSliderDown(true);
        bench.slider->setSliderPosition(to);
        QCOMPARE(bench.slider->value(), level);
        QCOMPARE(bench.edit->text(), QString::number(level));
        // Read while the handle is still held: the level has to be on disk during the drag, not
        // only after the release.
        QCOMPARE(bench.Stored("Battery/charge.level").toInt(), level);
        // On release Qt applies a handle position that differs from the value. A handle left at 0
        // under a value of 1 would come through as another change here, so the value is compared a
        // second time.
        bench.slider->setSliderDown(false);
        QCOMPARE(bench.slider->value(), level);
        QCOMPARE(Sent(bench).last(), Record(charging, level));
    }

    // The slider path sends a level once; the other paths always send.
    void theSliderPathSendsALevelOnce()
    {
        Bench bench(engine.Client(), &caps, QStringLiteral("60"), QStringLiteral("Discharging"));
        emit SignalStation::GetInstance()
            ->OsStartIsOk();  // value handler sends 60, then the replay
        bench.slider->setValue(30);
        bench.slider->setValue(60);
        bench.slider->setValue(0);  // shown and sent as 1
        bench.slider->setValue(1);  // sent already
        // The full list shows which steps send. The start gives 60 twice, once from the slider and
        // once from the replay. Going to 30 and back to 60 sends both, since only the level sent
        // last is held back. The step to 0 gives a single record of 1, and the final 1 adds none.
        QCOMPARE(Sent(bench), QStringList({Record(false, 60), Record(false, 60), Record(false, 30),
                                           Record(false, 60), Record(false, 1)}));
    }

    void editingStoresInRange()
    {
        Bench bench(engine.Client(), &caps, QStringLiteral("50"), QStringLiteral("Discharging"));
        emit SignalStation::GetInstance()->OsStartIsOk();
        bench.edit->setText(QStringLiteral("42"));
        // Emitting the signal by hand runs the panel's handler directly, with no focus or Return
        // key involved. In normal typing the edit would hold the signal back while its validator
        // rejects the text.
        emit bench.edit->editingFinished();
        QCOMPARE(bench.slider->value(), 42);
        QCOMPARE(bench.Stored("Battery/charge.level").toInt(), 42);

        // Nothing that reaches the handler without the validator's word
        // changes the stored level.
        for (const char* text : {"", "abc", "150", "-3"}) {
            bench.edit->setText(QString::fromLatin1(text));
            emit bench.edit->editingFinished();
            // The level stays at 42 for text that is no number ("" and "abc") as well as for
            // numbers above and below the range (150 and -3). None of them is clamped, unlike a
            // stored 150, which the replay turns into 100.
            QCOMPARE(bench.Stored("Battery/charge.level").toInt(), 42);
            QCOMPARE(bench.slider->value(), 42);
        }
        QCOMPARE(Sent(bench).last(), Record(false, 42));
    }

    // The charging switch swaps the accepted range: a discharging battery
    // cannot be typed empty.
    void validatorFollowsTheChargingSwitch_data()
    {
        QTest::addColumn<bool>("charging");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("charging 0") << true << "0" << true;
        QTest::newRow("charging 100") << true << "100" << true;
        QTest::newRow("charging 101") << true << "101" << false;
        // A leading zero is refused although 05 would read as 5, a level in range.
        QTest::newRow("charging 05") << true << "05" << false;
        QTest::newRow("discharging 0") << false << "0" << false;
        QTest::newRow("discharging 1") << false << "1" << true;
        QTest::newRow("discharging 99") << false << "99" << true;
        QTest::newRow("discharging 100") << false << "100" << true;
        QTest::newRow("discharging 200") << false << "200" << false;
    }
    void validatorFollowsTheChargingSwitch()
    {
        QFETCH(bool, charging);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // Stored the other way round, then switched by the user.
        Bench bench(engine.Client(), &caps, QStringLiteral("50"),
                    charging ? "Discharging" : "Charging");
        emit SignalStation::GetInstance()->OsStartIsOk();
        // The click has to come after the start, which first puts the stored, opposite state on
        // the button. For the row "charging 0" the button goes from unchecked to checked, and only
        // then is the validator asked.
        bench.charger->click();
        QCOMPARE(bench.charger->isChecked(), charging);
        QCOMPARE(bench.Stored("Battery/charge.state").toString(),
                 QString(charging ? "Charging" : "Discharging"));
        // validate() takes the text and the position by reference, so both have to be variables.
        // Comparing with Acceptable puts Intermediate and Invalid together as not accepted, so a
        // row does not say which of the two it gets.
        int position = 0;
        QCOMPARE(bench.edit->validator()->validate(text, position) == QValidator::Acceptable,
                 accepted);
    }

    void chargingSwitchTakesTheTypedLevelFirst()
    {
        Bench bench(engine.Client(), &caps, QStringLiteral("50"), QStringLiteral("Discharging"));
        emit SignalStation::GetInstance()->OsStartIsOk();
        bench.panel->show();
        QApplication::setActiveWindow(bench.panel.get());
        bench.edit->setFocus();
        // Activating a window may take effect only later, so the focus is waited for; the keys
        // typed below are meant for an edit that is being used.
        QTRY_VERIFY(bench.edit->hasFocus());
        // With the old 50 selected the first key replaces it; otherwise the new digits would be
        // added to the old ones.
        bench.edit->selectAll();
        QTest::keyClicks(bench.edit, QStringLiteral("35"));
        // click() moves no focus by itself, so no focus change has announced the typed 35 when the
        // button's handler starts. The handler has to take it before switching, or 50 would be
        // stored and sent with the new state.
        bench.charger->click();
        QCOMPARE(bench.slider->value(), 35);
        QCOMPARE(bench.Stored("Battery/charge.level").toInt(), 35);
        QCOMPARE(bench.Stored("Battery/charge.state").toString(), QStringLiteral("Charging"));
        QCOMPARE(Sent(bench).last(), Record(true, 35));
    }

    // An emptied edit is no level: the switch keeps the one shown before.
    void chargingSwitchIgnoresAnEmptiedEdit()
    {
        Bench bench(engine.Client(), &caps, QStringLiteral("64"), QStringLiteral("Discharging"));
        emit SignalStation::GetInstance()->OsStartIsOk();
        bench.panel->show();
        QApplication::setActiveWindow(bench.panel.get());
        bench.edit->setFocus();
        QTRY_VERIFY(bench.edit->hasFocus());
        bench.edit->clear();
        // Converting an empty text gives 0, which a charging battery accepts, so an emptied edit
        // taken as a number would show up as 0 instead of 64.
        bench.charger->click();
        QCOMPARE(bench.slider->value(), 64);
        QCOMPARE(bench.Stored("Battery/charge.level").toInt(), 64);
        QCOMPARE(Sent(bench).last(), Record(true, 64));
    }

    // Off: the guest sees no charger and the switch is unchecked; on again:
    // the user's choice comes back and is sent, then once more with the level.
    void activationSwitchHidesTheChargerWhileOff()
    {
        Bench bench(engine.Client(), &caps, QStringLiteral("80"), QStringLiteral("Charging"));
        emit SignalStation::GetInstance()->OsStartIsOk();
        bench.panel->show();

        bench.activation->click();
        QVERIFY(!bench.panel->isActive());
        QVERIFY(!bench.charger->isChecked());
        QVERIFY(!bench.charger->isEnabled());
        QVERIFY(!bench.slider->isEnabled());
        QVERIFY(bench.StateText().startsWith("LabelDisCharging"));
        // Switching off unchecks the button but leaves the stored state alone. The panel depends
        // on that to find the user's choice when it is switched on again.
        QCOMPARE(bench.Stored("Battery/charge.state").toString(), QStringLiteral("Charging"));

        // A theme change while off draws the picture faded on an enabled label.
        auto* icon = bench.panel->findChild<QLabel*>(QStringLiteral("labelStateIcon"));
        bench.panel->OnSkinChanged();
        QVERIFY(icon->isEnabled());
        QVERIFY(TestSupport::MaxAlpha(icon->pixmap(Qt::ReturnByValue)) <= 128);
        // Showing the panel again disables the icon once more, so the enabled state left by the
        // theme change lasts only until then.
        bench.panel->hide();
        bench.panel->show();
        QVERIFY(!icon->isEnabled());

        bench.activation->click();
        QVERIFY(bench.panel->isActive());
        QVERIFY(bench.charger->isChecked());
        QVERIFY(bench.charger->isEnabled());
        QVERIFY(bench.StateText().startsWith("LabelCharging"));
        QVERIFY(TestSupport::MaxAlpha(icon->pixmap(Qt::ReturnByValue)) > 200);
        // The replay first: the slider's move to 80 sends with the status held
        // until then, the replay itself with the stored one.
        QCOMPARE(Sent(bench), QStringList({Record(false, 80), Record(true, 80), Record(false, 80),
                                           Record(true, 80), Record(true, 80)}));
    }

    // The watcher's pulses after a quick boot end with the stored state: each
    // one is shown and sent, nothing is stored.
    void chargingPulsesAreShownAndSent()
    {
        Bench bench(engine.Client(), &caps, QStringLiteral("0"), QStringLiteral("Charging"));
        emit SignalStation::GetInstance()->OsStartIsOk();
        for (bool pulse : {true, false, true, false}) {
            emit SignalStation::GetInstance()->PublishChargingState(pulse);
            QCOMPARE(bench.charger->isChecked(), pulse);
            QVERIFY(bench.StateText().startsWith(pulse ? "LabelCharging" : "LabelDisCharging"));
        }
        emit SignalStation::GetInstance()->PublishChargingState(true);
        QVERIFY(bench.charger->isChecked());
        // The first discharging pulse lifted the empty battery to 1.
        QCOMPARE(bench.slider->value(), 1);
        // After the replay (charging at 0): the lift to 1 goes out through the
        // slider too, with the pulse's status.
        QCOMPARE(Sent(bench),
                 QStringList({Record(true, 0), Record(true, 0), Record(false, 1), Record(false, 1),
                              Record(true, 1), Record(false, 1), Record(true, 1)}));
        QCOMPARE(bench.Stored("Battery/charge.state").toString(), QStringLiteral("Charging"));
    }

    void levelTipStaysOverTheSliderAndGoesOnRelease()
    {
        Bench bench(engine.Client(), &caps, QStringLiteral("50"), QStringLiteral("Charging"));
        emit SignalStation::GetInstance()->OsStartIsOk();
        bench.panel->show();
        // The global positions taken below are meaningful only once the window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(bench.panel.get()));
        auto* tip = bench.panel->findChild<TipsWidget*>();
        QVERIFY(tip);
        QVERIFY(!tip->isVisible());

        const QPoint sliderLeft = bench.slider->mapToGlobal(QPoint(0, 0));
        const int right = sliderLeft.x() + bench.slider->width();
        // The cursor is put far to the right, far to the left and just inside the slider's left
        // end. In all three cases the tip's arrow must stay within the slider's width.
        for (const QPoint& cursor : {QPoint(right + 500, 10), QPoint(sliderLeft.x() - 500, 10),
                                     QPoint(sliderLeft.x() + 10, 10)}) {
            QCursor::setPos(cursor);
            QCOMPARE(QCursor::pos(), cursor);
            bench.slider->setSliderDown(true);
            // Setting the position the slider already has does nothing, so each round needs a new
            // one: 50 goes to 20, then to 21, then back to 20.
            bench.slider->setSliderPosition(bench.slider->sliderPosition() == 20 ? 21 : 20);
            QVERIFY(tip->isVisible());
            // The arrow is taken to be 30 pixels from the tip's left edge, so it is this point and
            // not the edge that is compared with the slider.
            const int arrowX = tip->pos().x() + 30;
            QVERIFY2(arrowX >= sliderLeft.x() && arrowX <= right,
                     qPrintable(QString::number(arrowX)));
            bench.slider->setSliderDown(false);
        }
        QVERIFY(tip->isVisible());
        // Ending the drag with setSliderDown(false) leaves the tip up; it is the mouse release
        // event reaching the slider that hides it. sendEvent() delivers at once, so the result can
        // be checked on the next line.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(bench.slider, &release);
        QVERIFY(!tip->isVisible());
    }

    void retranslationRereadsTheTexts()
    {
        Bench bench(engine.Client(), &caps, QStringLiteral("50"), QStringLiteral("Charging"));
        emit SignalStation::GetInstance()->OsStartIsOk();
        auto* gauge = bench.panel->findChild<QLabel*>(QStringLiteral("labelGauge"));
        auto* header = bench.panel->findChild<QLabel*>(QStringLiteral("ActivationLabel"));
        // The old texts are kept for comparison: if the translation held no entry, both sides of
        // the comparison with translate() would be the same untranslated text, and only the
        // difference from before shows a real change.
        const QString gaugeBefore = gauge->text();
        const QString stateBefore = bench.StateText();
        TestSupport::Translation chinese(QStringLiteral("cn"));
        QVERIFY(chinese.IsLoaded());
        bench.panel->RetranslateUi();
        QCOMPARE(gauge->text(), QCoreApplication::translate("WidgetBattery", "Charging level"));
        QVERIFY(gauge->text() != gaugeBefore);
        QCOMPARE(header->text(),
                 QCoreApplication::translate("WidgetBattery", "battery.widget.activation.title"));
        QVERIFY(bench.StateText() != stateBefore);
        QVERIFY(
            bench.StateText().endsWith(QCoreApplication::translate("WidgetBattery", "charging")));
    }

private:
    // Expected and received calls both pass through this text form, such as "charging 50", so
    // whole sequences can be compared as string lists and a failure prints readably.
    static QString Record(bool charging, int level)
    {
        return QStringLiteral("%1 %2").arg(charging ? "charging" : "discharging").arg(level);
    }
    // Every setBattery call so far, as the engine read it.
    QStringList SentNow() const
    {
        QStringList sent;
        for (const QJsonObject& request : engine.Requests(QStringLiteral("setBattery"))) {
            // Both fields must be 1 to count as charging; any other pair, or a missing field,
            // which reads as 0, counts as discharging.
            const bool charging =
                request.value("charger").toInt() == 1 && request.value("status").toInt() == 1;
            sent << Record(charging, request.value("chargeLevel").toInt());
        }
        return sent;
    }
    // Drains the bench's module first, so every call asked for has arrived.
    QStringList Sent(Bench& bench) const
    {
        // The module is stopped for good as far as the bench goes, so a test asks for the sent
        // calls after its last action.
        bench.module->Stop();
        return SentNow();
    }
    TestSupport::ModuleEngine engine;
    VirtualDeviceCapabilities caps;
};

QTEST_MAIN(TestWidgetBattery)
#include "tst_widgetbattery.moc"
