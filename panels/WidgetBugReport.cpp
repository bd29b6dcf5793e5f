/*
 * Collects what a bug report needs and hands it to the archiver. Showing the panel resets it: the
 * steps are cleared, a placeholder is drawn and a screenshot is requested, and both pictures pass
 * through ScreenshotUpdated. SaveBugReport copies the fields into the shared report, starts the
 * archive and disables Save; OnArchiveGenerated or OnArchiveFailed then tells the user and enables
 * Save again. The context values are read once, at construction, and a language change only
 * rebuilds their text.
 */
#include "panels/WidgetBugReport.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSysInfo>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/BugReportArchiver.h"
#include "app/ConfigManager.h"
#include "app/FoundationConfig.h"
#include "engine/BugReportModule.h"
#include "panels/controls/DesktopUrl.h"
#include "uikit/MsgBox.h"

namespace {
constexpr int kStepsWidth = 400;
constexpr int kStepsHeight = 193;
constexpr int kContextHeight = 178;
}  // namespace

WidgetBugReport::WidgetBugReport(BugReportModule* bugReportModule, DesktopUrl::Opener opener,
                                 BugReportArchiver::LogDumper dumpGuestLog, QWidget* parent)
    : PanelWidget(false, parent),
      report(std::make_unique<BugReport>()),
      module(bugReportModule),
      openUrl(std::move(opener)),
      archiver(std::make_unique<BugReportArchiver>(std::move(dumpGuestLog)))
{
    setObjectName(QStringLiteral("BugReportWidget"));

    screenshotPreview = new QLabel;
    screenshotPreview->setObjectName(QStringLiteral("screenshotPreview"));
    // The fixed size keeps the layout still when pictures of other proportions replace each other.
    screenshotPreview->setFixedSize(kPreviewWidth, kPreviewHeight);

    reproductionStepsEdit = new QTextEdit;
    reproductionStepsEdit->setObjectName(QStringLiteral("reproductionStepsEdit"));
    reproductionStepsEdit->setFixedSize(kStepsWidth, kStepsHeight);

    contextView = new QTextEdit;
    contextView->setObjectName(QStringLiteral("contextView"));
    contextView->setReadOnly(true);
    contextView->setFixedSize(kStepsWidth, kContextHeight);

    includeLogsBox = new QCheckBox;
    includeLogsBox->setObjectName(QStringLiteral("includeLogsBox"));
    includeScreenshotBox = new QCheckBox;
    includeScreenshotBox->setObjectName(QStringLiteral("includeScreenshotBox"));

    saveButton = new QPushButton;
    saveButton->setObjectName(QStringLiteral("saveButton"));
    // Save takes no keyboard focus, by click or by Tab, so the cursor stays in the steps edit when
    // it is clicked.
    saveButton->setFocusPolicy(Qt::NoFocus);
    sendButton = new QPushButton;
    sendButton->setObjectName(QStringLiteral("sendButton"));
    sendButton->setDefault(true);

    stepsLabel = new QLabel;
    stepsLabel->setObjectName(QStringLiteral("stepsLabel"));
    contextLabel = new QLabel;
    contextLabel->setObjectName(QStringLiteral("contextLabel"));
    // Must follow the creation of the boxes, buttons and labels, since ApplyTexts writes to them
    // without a null check.
    ApplyTexts();

    auto* boxColumn = new QVBoxLayout;
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(8);
    boxColumn->addWidget(includeLogsBox);
    boxColumn->addWidget(includeScreenshotBox);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    buttonRow->addWidget(sendButton);
    buttonRow->addStretch();
    buttonRow->addWidget(saveButton);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(14);
    rightColumn->addWidget(stepsLabel);
    rightColumn->addWidget(reproductionStepsEdit);
    rightColumn->addWidget(contextLabel);
    rightColumn->addWidget(contextView);
    rightColumn->addLayout(boxColumn);
    rightColumn->addSpacing(7);
    rightColumn->addLayout(buttonRow);

    auto* mainRow = new QHBoxLayout;
    mainRow->setContentsMargins(16, 16, 16, 16);
    mainRow->setSpacing(16);
    mainRow->addWidget(screenshotPreview);
    mainRow->addLayout(rightColumn);
    SetContentLayout(mainRow);

    InitContextInformation();
    sendButton->setFocus();

    connect(saveButton, &QPushButton::clicked, this, &WidgetBugReport::SaveBugReport);
    connect(sendButton, &QPushButton::clicked, this, &WidgetBugReport::SendBugReport);
    // Without a module the panel still works, but the placeholder is never replaced.
    if (module) {
        connect(module, &BugReportModule::ScreenshotUpdated, this,
                &WidgetBugReport::ScreenshotUpdated);
    }
    connect(archiver.get(), &BugReportArchiver::ArchiveBugreportSuccess, this,
            &WidgetBugReport::OnArchiveGenerated);
    connect(archiver.get(), &BugReportArchiver::ArchiveBugreportFailed, this,
            &WidgetBugReport::OnArchiveFailed);
}

// The archiver waits for an archive still being written before it goes.
WidgetBugReport::~WidgetBugReport() = default;

void WidgetBugReport::ApplyTexts()
{
    includeLogsBox->setText(tr("bugreport.widget.includelogs"));
    includeScreenshotBox->setText(tr("bugreport.widget.includescreenshot"));
    saveButton->setText(tr("bugreport.widget.save"));
    sendButton->setText(tr("bugreport.widget.send"));
    stepsLabel->setText(tr("bugreport.widget.reproductionsteps"));
    contextLabel->setText(tr("bugreport.widget.contextinformation"));
}

void WidgetBugReport::InitContextInformation()
{
    // The values stay in the report, so UpdateContextText can be repeated without asking the
    // system again. Without a foundation config both guest fields are empty strings.
    report->hostOsName = QSysInfo::productType();
    report->hostOsVersion = QSysInfo::productVersion();
    report->emulatorVersion = QString::fromLatin1(kEmulatorVersion);
    const FoundationConfig* foundation = ConfigManager::GetInstance()->GetFoundationConfig();
    report->guestOsVersion = foundation ? foundation->GetOvVersion() : QString();
    report->hardwareProfileName =
        foundation ? QString::number(foundation->GetOvApiVersion()) : QString();
    UpdateContextText();
}

void WidgetBugReport::UpdateContextText()
{
    // The markers are filled in ascending order: %0 takes the host system's name and %4 the
    // hardware profile name. An untranslated key carries the same five markers, so the values
    // appear even without a translation.
    const QString pattern = tr("bugreport.widget.contextinformation.%0.%1.%2.%3.%4");
    // A rich-text pattern must not take the values as markup.
    const bool rich = Qt::mightBeRichText(pattern);
    // Escaping depends on the pattern: in a rich one a value "a<b" becomes "a&lt;b" and is
    // displayed as "a<b", while a plain one would show the escape itself.
    auto value = [rich](const QString& text) { return rich ? text.toHtmlEscaped() : text; };
    // One substitution for all five: a "%1" inside a value stays as it is.
    const QString text = pattern.arg(value(report->hostOsName), value(report->hostOsVersion),
                                     value(report->emulatorVersion), value(report->guestOsVersion),
                                     value(report->hardwareProfileName));
    if (rich) {
        contextView->setHtml(text);
    } else {
        contextView->setPlainText(text);
    }
}

// Each show starts a new report, so steps typed before the panel was hidden are lost.
void WidgetBugReport::showEvent(QShowEvent* event)
{
    PanelWidget::showEvent(event);
    Reset();
}

void WidgetBugReport::Reset()
{
    reproductionStepsEdit->clear();
    includeLogsBox->setChecked(true);
    includeScreenshotBox->setChecked(true);
    // The placeholder comes before the request, so it cannot overwrite the screenshot that the
    // request brings.
    ShowLoadingPlaceholder();
    if (module) {
        module->UpdateScreenshot();
    }
}

void WidgetBugReport::ShowLoadingPlaceholder()
{
    QImage placeholder(kPlaceholderWidth, kPlaceholderHeight, QImage::Format_RGBA8888);
    placeholder.fill(Qt::black);
    {
        // The inner block ends the painter before the image is passed on; an image should not be
        // copied while it is still being painted.
        QPainter painter(&placeholder);
        QFont font = painter.font();
        // A size in pixels keeps the text in proportion to the image whatever the screen's
        // resolution.
        font.setPixelSize(kPlaceholderPixelSize);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(placeholder.rect(), Qt::AlignCenter, QLatin1String(kPlaceholderText));
    }
    // Taking the same path as a real screenshot gives the placeholder the same scaling.
    ScreenshotUpdated(placeholder);
}

void WidgetBugReport::ScreenshotUpdated(QImage screenshot)
{
    // The picture fits inside the preview without distortion. For the 760 by 1573 placeholder,
    // full height would need a width of 279, more than 268, so the width decides and the result is
    // about 268 by 554. A null image stays null and leaves the preview blank.
    const QImage scaled = screenshot.scaled(kPreviewWidth, kPreviewHeight, Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation);
    // The report keeps this reduced picture, not the full-size one.
    report->screenshot = scaled;
    screenshotPreview->setPixmap(QPixmap::fromImage(scaled));
}

void WidgetBugReport::SaveBugReport()
{
    // Only plain text is taken; the formatting of pasted text is dropped.
    report->reproductionSteps = reproductionStepsEdit->toPlainText();
    report->includeLogs = includeLogsBox->isChecked();
    report->includeScreenshot = includeScreenshotBox->isChecked();
    // The archiver takes its own copy here: later screenshots change nothing.
    archiver->ArchiveBugReport(report.get());
    // The archiver's result arrives queued, so neither handler can run before this line. One of
    // them must enable the button again, otherwise no second save is possible.
    saveButton->setEnabled(false);
}

void WidgetBugReport::OnArchiveGenerated()
{
    // Copied before the box runs its own event loop, so the message and the file manager refer to
    // the same file.
    const QString path = archiver->GetArchivePath();
    MsgBox box(nullptr);
    // The titles are looked up in the QObject translation context, the other texts in this class's
    // own.
    box.SetTitle(QObject::tr("Info"));
    box.SetText(tr("bug_report_save_info.%1").arg(path));
    QPushButton* open = box.AddButton(tr("bugreport.widget.openfiletext"), QMessageBox::AcceptRole);
    box.AddButton(tr("bugreport.widget.close"), QMessageBox::RejectRole);
    box.exec();
    // Any other way of closing the box reveals nothing.
    if (box.GetClickedButton() == open) {
        DesktopUrl::RevealFile(openUrl, path);
    }
    // Reached only after the box is closed, so no new save can start from the panel while the
    // message is open.
    saveButton->setEnabled(true);
}

void WidgetBugReport::OnArchiveFailed()
{
    MsgBox box(nullptr);
    box.SetTitle(QObject::tr("Error"));
    box.SetText(tr("bug_report_save_failed"));
    box.AddButton(tr("bugreport.widget.close"), QMessageBox::RejectRole);
    box.exec();
    saveButton->setEnabled(true);
}

// Opens the site only; neither the typed steps nor an archive is passed along. The address is
// itself a translated text, so a language can have its own page.
void WidgetBugReport::SendBugReport()
{
    openUrl(DesktopUrl::FromText(tr("bugreport.widget.website")));
}

// Typed steps, box states and the screenshot survive a language change.
void WidgetBugReport::RetranslateUi()
{
    ApplyTexts();
    UpdateContextText();
}
