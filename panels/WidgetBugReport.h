// The bug-report panel: a fresh screenshot of the guest, the steps to
// reproduce, the context of the report, and Save, which has the archiver
// write the zip (details, and by choice the logs and the screenshot) and then
// offers to show it in the file manager; Send opens the bug-report website.
// GUI thread; the screenshot and the archive's result arrive queued.
#pragma once

#include <QImage>

#include <memory>

#include "app/BugReport.h"
#include "app/BugReportArchiver.h"
#include "panels/PanelWidget.h"
#include "panels/controls/DesktopUrl.h"

class BugReportModule;
class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

class WidgetBugReport : public PanelWidget {
    Q_OBJECT

public:
    static constexpr char kEmulatorVersion[] = "3.0.1.3";
    static constexpr int kPreviewWidth = 268;
    static constexpr int kPreviewHeight = 578;
    static constexpr int kPlaceholderWidth = 760;
    static constexpr int kPlaceholderHeight = 1573;
    static constexpr int kPlaceholderPixelSize = 36;
    static constexpr char kPlaceholderText[] = "Loading Screen Shot Image.......";

    // The report's folder and the bug-report site open through openUrl; the
    // guest log is rewritten through dumpGuestLog before the logs are taken.
    WidgetBugReport(BugReportModule* module, DesktopUrl::Opener openUrl,
                    BugReportArchiver::LogDumper dumpGuestLog, QWidget* parent);
    ~WidgetBugReport() override;

    void RetranslateUi();
    // Clears the steps, checks both boxes, shows the placeholder and asks the
    // module for a new screenshot.
    void Reset() override;

public slots:
    void ScreenshotUpdated(QImage screenshot);
    void SaveBugReport();
    void SendBugReport();
    void OnArchiveGenerated();
    // The archive could not be written: says so and lets the user try again.
    void OnArchiveFailed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitContextInformation();
    void UpdateContextText();
    void ShowLoadingPlaceholder();
    void ApplyTexts();

    QLabel* screenshotPreview = nullptr;
    QTextEdit* reproductionStepsEdit = nullptr;
    QTextEdit* contextView = nullptr;
    QCheckBox* includeLogsBox = nullptr;
    QCheckBox* includeScreenshotBox = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* sendButton = nullptr;
    QLabel* stepsLabel = nullptr;
    QLabel* contextLabel = nullptr;
    std::unique_ptr<BugReport> report;
    BugReportModule* module = nullptr;  // not owned
    const DesktopUrl::Opener openUrl;
    std::unique_ptr<BugReportArchiver> archiver;
};
