// The message box: which standard button a flag set gives, the button row's
// order, default and focus, the results of each role, the rows of text, the
// help link and the fixed size.
#include <QTest>

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "tests/support/DeviceFolder.h"
#include "tests/support/OnModal.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "uikit/MsgBox.h"

namespace {

// Gives the captions from left to right, whatever order the buttons were created in. x() is
// relative to the parent and is set by the layout, so the order means something only for buttons
// in one row of a box that has been shown.
QStringList ButtonTexts(const MsgBox& box)
{
    QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList texts;
    for (QPushButton* button : buttons) {
        texts << button->text();
    }
    return texts;
}

// Gives the raw label texts from top to bottom. The positions are mapped to the window because y()
// counts from a label's own parent, and labels in different parents could not be compared by it.
QStringList Rows(const MsgBox& box)
{
    QList<QLabel*> rows = box.findChildren<QLabel*>(QStringLiteral("LabelWarningMsg"));
    std::sort(rows.begin(), rows.end(), [](QLabel* a, QLabel* b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    QStringList texts;
    for (QLabel* row : rows) {
        texts << row->text();
    }
    return texts;
}

// Catches the addresses the box asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Takes over file addresses for the whole process, so no real program is started by the test.
    // Qt calls the receiver by the name "Open", so that method has to stay a slot taking one QUrl.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // The handler table is global, so the entry is removed together with the object it points to.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

}  // namespace

class TestMsgBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void flagsGiveOneStandardButton_data();
    void flagsGiveOneStandardButton();
    void twoButtonsSitAtTheEnds();
    void rolesDecideTheResult_data();
    void rolesDecideTheResult();
    void rowsSkipEmptyTexts_data();
    void rowsSkipEmptyTexts();
    void helpOpensTheProjectHelpAndAccepts();
    void sizeIsFixed();
    void textFormatBeforeWarningTextDoesNothing();
    void warningTextVariant();

private:
    std::unique_ptr<TestSupport::DeviceFolder> device;
    std::unique_ptr<TestSupport::Translation> translation;
};

void TestMsgBox::initTestCase()
{
    device = std::make_unique<TestSupport::DeviceFolder>();
    QVERIFY(device->IsValid());
    translation = std::make_unique<TestSupport::Translation>(QStringLiteral("en"));
    QVERIFY(translation->IsLoaded());
    QVERIFY(TestSupport::UseProgramLook());
}

// A set of several flags still gives one button, so the rows pin down which flag wins: OK, Help
// and Close each come before Cancel. Save and Yes together give no button at all.
void TestMsgBox::flagsGiveOneStandardButton_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("OK") << int(QMessageBox::Ok) << QStringList{"OK"};
    QTest::newRow("OK and Cancel")
        << int(QMessageBox::Ok | QMessageBox::Cancel) << QStringList{"OK"};
    QTest::newRow("Help first") << int(QMessageBox::Cancel | QMessageBox::Help)
                                << QStringList{"Help"};
    QTest::newRow("Close before Cancel")
        << int(QMessageBox::Cancel | QMessageBox::Close) << QStringList{"Close"};
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QStringList{"Cancel"};
    QTest::newRow("no known flag") << int(QMessageBox::Save | QMessageBox::Yes) << QStringList{};
    QTest::newRow("none") << int(QMessageBox::NoButton) << QStringList{};
}

void TestMsgBox::flagsGiveOneStandardButton()
{
    QFETCH(int, flags);
    QFETCH(QStringList, texts);
    MsgBox box(flags, nullptr);
    box.SetText(QStringLiteral("text"));
    // Shown before the captions are read, because ButtonTexts sorts by laid-out positions.
    box.show();
    QCOMPARE(ButtonTexts(box), texts);
    // A flag without a standard button returns null. The loop below then also covers the state
    // after this refused call.
    QCOMPARE(box.AddStandardButton(QMessageBox::Save), nullptr);
    for (QPushButton* button : box.findChildren<QPushButton*>()) {
        QCOMPARE(button->objectName(), QStringLiteral("MessageBoxButton"));
        // A single button is nobody's default.
        QVERIFY(!button->isDefault());
    }
}

void TestMsgBox::twoButtonsSitAtTheEnds()
{
    MsgBox box(nullptr);
    QPushButton* x = box.AddButton(QStringLiteral("X"), QMessageBox::AcceptRole);
    QPushButton* y = box.AddButton(QStringLiteral("Y"), QMessageBox::RejectRole);
    // Adding a button that is already in the box returns the same button, and the count below
    // stays at 2. The reject role given here does not replace the first one: Return on X still
    // ends exec() with 1 further down.
    QCOMPARE(box.AddButton(x, QMessageBox::RejectRole), x);
    box.SetText(QStringLiteral("Which one?"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.findChildren<QPushButton*>().size(), 2);
    QCOMPARE(ButtonTexts(box), (QStringList{"X", "Y"}));
    QVERIFY(x->isDefault());
    QVERIFY(!y->isDefault());
    // Only the first button can take the focus, so the keyboard has one clear target.
    QCOMPARE(x->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(y->focusPolicy(), Qt::NoFocus);
    // The ends of the row: the left button at the row's start, the right at its end.
    auto* row = x->parentWidget();
    // The row's quarters leave room for margins. In a row 460 pixels wide, X must begin before 115
    // and Y must end after 345, which two buttons grouped in the middle would fail.
    QVERIFY(x->geometry().left() < row->width() / 4);
    QVERIFY(y->geometry().right() > row->width() * 3 / 4);

    // Return answers with the first button.
    box.hide();
    // exec() makes the box modal, and Qt applies a change of modality only when a window is shown
    // anew, hence the hide() before it. The key press is armed first because exec() does not
    // return until the box closes.
    TestSupport::OnModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    QCOMPARE(box.exec(), 1);
    QCOMPARE(box.GetClickedButton(), x);
}

// Just the accept role gives 1 here; a role that is neither accept nor reject counts as a
// rejection.
void TestMsgBox::rolesDecideTheResult_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("result");
    QTest::newRow("accept") << int(QMessageBox::AcceptRole) << 1;
    QTest::newRow("reject") << int(QMessageBox::RejectRole) << 0;
    QTest::newRow("other role rejects") << int(QMessageBox::ActionRole) << 0;
}

void TestMsgBox::rolesDecideTheResult()
{
    QFETCH(int, role);
    QFETCH(int, result);
    MsgBox box(nullptr);
    // The first button accepts in every row, so a result of 0 can come only from the role of the
    // second button, the one clicked.
    box.AddButton(QStringLiteral("First"), QMessageBox::AcceptRole);
    QPushButton* second =
        box.AddButton(QStringLiteral("Second"), static_cast<QMessageBox::ButtonRole>(role));
    box.SetText(QStringLiteral("text"));
    TestSupport::OnModal([second](QWidget*) { second->click(); });
    QCOMPARE(box.exec(), result);
    QCOMPARE(box.GetClickedButton(), second);

    // Closed by Escape: rejected, no button.
    MsgBox other(QMessageBox::Ok, nullptr);
    other.SetText(QStringLiteral("text"));
    TestSupport::OnModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QCOMPARE(other.exec(), 0);
    // A null button tells a closed box from one answered with a rejecting button, since the result
    // is 0 for both.
    QCOMPARE(other.GetClickedButton(), nullptr);
}

// An empty text leaves no gap: "A", "", "B" gives two rows, not three. A break tag does not split
// a text into two rows; it stays inside the one label.
void TestMsgBox::rowsSkipEmptyTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("A, empty, B") << QStringList{"A", "", "B"} << QStringList{"A", "B"};
    QTest::newRow("only empty") << QStringList{""} << QStringList{};
    QTest::newRow("line break") << QStringList{"one<br/>two"} << QStringList{"one<br/>two"};
}

void TestMsgBox::rowsSkipEmptyTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, rows);
    MsgBox box(QMessageBox::Ok, nullptr);
    box.SetTexts(texts);
    // The box has not been shown at this point, so the rows and their width of 460 are there as
    // soon as SetTexts returns.
    QCOMPARE(Rows(box), rows);
    for (QLabel* row : box.findChildren<QLabel*>(QStringLiteral("LabelWarningMsg"))) {
        QCOMPARE(row->width(), 460);
        QVERIFY(row->alignment() & Qt::AlignLeft);
        QVERIFY(row->wordWrap());
    }
    // The button row follows the rows even without any.
    QVERIFY(box.findChild<QPushButton*>(QStringLiteral("MessageBoxButton")));

    MsgBox single(QMessageBox::Ok, nullptr);
    single.SetText(texts.value(0));
    // The expected rows are derived from the first text alone. For "A", "", "B" the single box
    // gets "A", and mid(0, 1) keeps just that row; for "" it is mid(0, 0), an empty list.
    QCOMPARE(Rows(single), rows.mid(0, texts.value(0).isEmpty() ? 0 : 1));
}

void TestMsgBox::helpOpensTheProjectHelpAndAccepts()
{
    // Has to exist before exec(), since the address is opened while the box handles the click.
    UrlCatcher catcher;
    MsgBox box(QMessageBox::Help, nullptr);
    box.SetText(QStringLiteral("Need help?"));
    TestSupport::OnModal([](QWidget* modal) {
        modal->findChild<QPushButton*>(QStringLiteral("MessageBoxButton"))->click();
    });
    // One click does both things: it opens the address once and closes the box as accepted.
    QCOMPARE(box.exec(), 1);
    QCOMPARE(catcher.opened.size(), 1);
    // Parsed in tolerant mode from the translated text, so the test follows the translation rather
    // than a fixed address.
    const QUrl expected(QCoreApplication::translate("MsgBox", "help.website"), QUrl::TolerantMode);
    QCOMPARE(catcher.opened.first(), expected);
}

void TestMsgBox::sizeIsFixed()
{
    MsgBox box(QMessageBox::Ok, nullptr);
    box.SetTexts(
        {QStringLiteral("A rather long message that wraps over more than one line of the box, "
                        "since its label is only 460 pixels wide."),
         QStringLiteral("Second row.")});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Read after the window is exposed, when the wrapped first row has its final height. Equal
    // minimum and maximum sizes leave the user nothing to resize.
    const QSize size = box.size();
    QCOMPARE(box.minimumSize(), size);
    QCOMPARE(box.maximumSize(), size);
    // Rows (460), the content margins (2 x 32) and the shadow room (2 x 32).
    QCOMPARE(size.width(), 460 + 64 + 64);
}

void TestMsgBox::textFormatBeforeWarningTextDoesNothing()
{
    MsgBox box(QMessageBox::Ok, nullptr);
    box.SetTextFormat(Qt::PlainText);  // no label yet: nothing happens
    // Creates the label that SetTextFormat works on. The format asked for earlier had nothing to
    // act on, so the call is repeated afterwards, and the tags then remain literal text.
    box.SetWarningText(QStringLiteral("<b>kept</b>"));
    box.SetTextFormat(Qt::PlainText);
    auto* label = box.findChild<QLabel*>(QStringLiteral("LabelWarningMsg"));
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("<b>kept</b>"));
}

void TestMsgBox::warningTextVariant()
{
    MsgBox box(QMessageBox::Ok, nullptr);
    box.SetWarningText(QStringLiteral("Short"));
    auto* label = box.findChild<QLabel*>(QStringLiteral("LabelWarningMsg"));
    // The width is checked as a lower bound here, unlike the exact 460 of the rows made by
    // SetTexts. "Short" needs far less, so the bound cannot come from the text.
    QVERIFY(label->minimumWidth() >= 460);
    QCOMPARE(box.findChildren<QLabel*>(QStringLiteral("LabelWarningMsg")).size(), 1);
}

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
