// The platform chosen before the application object exists: a window needs a
// display or a named platform, a windowless run gets one that needs none, and
// on xcb Qt's OpenGL integration is left out unless the user chose one.
#include <QTest>

#include "platform/Platform.h"

namespace {
// A null value: the variable is not set at all.
void SetVariable(const char* name, const QByteArray& value)
{
    // The test is for null and not for empty: QByteArray("") is empty but not null, so it sets the
    // variable to an empty value.
    if (value.isNull()) {
        qunsetenv(name);
    } else {
        qputenv(name, value);
    }
}

// The counterpart of SetVariable(): an unset variable comes back as null, so a saved value can be
// put back exactly as it was.
QByteArray Variable(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
}

// The order matters: saved_ is filled along this list, and cleanup() matches the two by index.
const char* const kVariables[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY",
                                  "QT_XCB_GL_INTEGRATION"};
}  // namespace

class TestGuiPlatform : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char* name : kVariables) {
            saved_.append(Variable(name));
        }
    }

    // Runs after every data row, also one that failed halfway, so no row leaves its variables to
    // the next.
    void cleanup()
    {
        for (int i = 0; i < saved_.size(); ++i) {
            SetVariable(kVariables[i], saved_.at(i));
        }
    }

    // The first four columns are the environment before the call, where unset, a null array, means
    // the variable is missing. The last two are the platform and the integration expected
    // afterwards.
    void platformAndGlIntegration_data()
    {
        const QByteArray unset;
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("glBefore");
        QTest::addColumn<bool>("windowless");
        QTest::addColumn<bool>("canShow");
        QTest::addColumn<QByteArray>("platformAfter");
        QTest::addColumn<QByteArray>("glAfter");

        QTest::newRow("X display, Qt's default platform")
            << unset << QByteArray(":7") << unset << unset << false << true << unset
            << QByteArray("none");
        QTest::newRow("xcb named") << QByteArray("xcb") << QByteArray(":7") << unset << unset
                                   << false << true << QByteArray("xcb") << QByteArray("none");
        QTest::newRow("xcb with options")
            << QByteArray("xcb:nograb") << QByteArray(":7") << unset << unset << false << true
            << QByteArray("xcb:nograb") << QByteArray("none");
        // xcb is merely second in the list, but Qt may fall back to it, so the integration is set
        // to "none" here too.
        QTest::newRow("xcb as the fallback")
            << QByteArray("wayland;xcb") << QByteArray(":7") << QByteArray("wayland-0") << unset
            << false << true << QByteArray("wayland;xcb") << QByteArray("none");
        QTest::newRow("sub-command on a display") << unset << QByteArray(":7") << unset << unset
                                                  << true << true << unset << QByteArray("none");
        QTest::newRow("the user's integration")
            << unset << QByteArray(":7") << unset << QByteArray("xcb_glx") << false << true << unset
            << QByteArray("xcb_glx");
        // An empty value counts as the user's choice and must not be replaced by "none".
        QTest::newRow("the user's empty value, Qt's own choice")
            << unset << QByteArray(":7") << unset << QByteArray("") << false << true << unset
            << QByteArray("");
        QTest::newRow("wayland") << QByteArray("wayland") << unset << QByteArray("wayland-0")
                                 << unset << false << true << QByteArray("wayland") << unset;
        QTest::newRow("offscreen named") << QByteArray("offscreen") << unset << unset << unset
                                         << false << true << QByteArray("offscreen") << unset;
        QTest::newRow("sub-command without a display")
            << unset << unset << unset << unset << true << true << QByteArray("offscreen") << unset;
        // A window cannot be shown here: the call returns false and leaves both variables unset,
        // unlike the windowless row above, which gets "offscreen".
        QTest::newRow("window without a display")
            << unset << unset << unset << unset << false << false << unset << unset;
    }

    void platformAndGlIntegration()
    {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, glBefore);
        QFETCH(bool, windowless);
        QFETCH(bool, canShow);
        QFETCH(QByteArray, platformAfter);
        QFETCH(QByteArray, glAfter);
        // All four are set or removed, so the session the test runs in has no influence on the
        // result.
        SetVariable("QT_QPA_PLATFORM", platform);
        SetVariable("DISPLAY", display);
        SetVariable("WAYLAND_DISPLAY", wayland);
        SetVariable("QT_XCB_GL_INTEGRATION", glBefore);

        QCOMPARE(Platform::PrepareGuiPlatform(windowless), canShow);
        QCOMPARE(Variable("QT_QPA_PLATFORM"), platformAfter);
        QCOMPARE(Variable("QT_XCB_GL_INTEGRATION"), glAfter);
        // QCOMPARE treats a null and an empty QByteArray as equal, so this line is what tells an
        // unset variable from one set to nothing.
        QCOMPARE(Variable("QT_XCB_GL_INTEGRATION").isNull(), glAfter.isNull());
    }

private:
    QList<QByteArray> saved_;
};

// No application object is made, since the platform has to be chosen before one exists.
QTEST_APPLESS_MAIN(TestGuiPlatform)
#include "tst_guiplatform.moc"
